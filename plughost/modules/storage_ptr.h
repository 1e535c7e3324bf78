// A storage of the stand-in bitmap manager, owned by plughost.
#pragma once

#include <memory>

#include "host/bmm.h"

// Deletes a storage through its deleting destruction, as the host does.
struct StorageDeleter {
  void operator()(BitmapStorage* storage) const { delete storage; }
};
typedef std::unique_ptr<BitmapStorage, StorageDeleter> StoragePtr;
