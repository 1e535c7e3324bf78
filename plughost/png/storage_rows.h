// Moving pixels between the stand-in host's storages and PNG images, a row
// at a time (png_io.h), so that beside a storage only a few rows are held.
// Running out of memory, the stand-in's included, throws std::bad_alloc.
#pragma once

#include <string>

#include "host/bmm.h"
#include "modules/storage_ptr.h"
#include "png/png_io.h"

// A loaded document as an 8-bit image: gray for type 3, RGB for type 6 and
// palette indexes with a 256-entry palette for type 2, each channel the high
// byte of the 16-bit value the storage answers. Sets `shape` and `rows`,
// whose reason for refusing a row goes to `error`, which must outlive it.
// False with a message.
bool DocumentRows(BitmapStorage* storage, PngShape* shape, PngRowSource* rows,
                  std::string* error);

// Rows into a new 16-bit-per-channel RGBA storage, made by `begin` and put in
// `storage`, from an image of gray, gray+alpha, RGB or RGBA of 8 or 16 bits:
// 8-bit samples are widened by 257, gray is copied into red, green and
// blue, and a missing alpha is 65535. The sink's reason for refusing goes to
// `error`; `storage` and `error` must outlive it.
PngRowSink RgbaStorageSink(StoragePtr* storage, std::string* error);

// A new 16-bit RGBA storage with the 16-bit values that `storage` answers
// for every pixel (a loaded document: 8-bit samples come back times 256).
StoragePtr RgbaStorageFromStorage(BitmapStorage* storage, std::string* error);

// The 16-bit image of an RGBA storage: `channels` 1 (gray, taken from red),
// 2 (gray, alpha), 3 (RGB) or 4 (RGBA). Sets `shape` and `rows`, whose
// reason for refusing a row goes to `error`, which must outlive it.
void RgbaStorageRows(BitmapStorage* storage, int channels, PngShape* shape, PngRowSource* rows,
                     std::string* error);

// True when red, green and blue are equal in every pixel of the storage.
bool StorageIsGray(BitmapStorage* storage);
