// The transfer table's owner: a zero-filled block from the Windows local
// heap, which the filter's table comes from, released with LocalFree.
#pragma once

#include <cstddef>

#include "common/owned_array.h"
#include "platform/win.h"

template <typename T>
void FreeLocalBlock(T* items) {
  LocalFree(items);
}

template <typename T>
class LocalBlock : public HeapHolder<T, FreeLocalBlock<T>> {
 public:
  // Releases what it held and holds `count` items set to 0. False, holding
  // nothing, when refused.
  bool Allocate(size_t count) {
    this->Take(nullptr);
    return this->Take(static_cast<T*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, count * sizeof(T))));
  }
  T& operator[](size_t index) const { return this->Get()[index]; }
};
