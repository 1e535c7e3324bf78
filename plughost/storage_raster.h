// Moving pixels between the stand-in host's storages and plughost's rasters.
// Running out of memory, the stand-in's included, throws std::bad_alloc.
#pragma once

#include <string>

#include "host/bmm.h"
#include "png_io.h"
#include "reader_session.h"

// A loaded document as an 8-bit raster: gray for type 3, RGB for type 6 and
// palette indexes with a 256-entry palette for type 2, each channel the high
// byte of the 16-bit value the storage answers. False with a message.
bool DocumentRaster(BitmapStorage* storage, Raster* raster, std::string* error);

// A new 16-bit-per-channel RGBA storage holding `raster` (gray, gray+alpha,
// RGB or RGBA of 8 or 16 bits): 8-bit samples are widened by 257, gray is
// copied into red, green and blue, and a missing alpha is 65535.
StoragePtr RgbaStorageFromRaster(const Raster& raster, std::string* error);

// A new 16-bit RGBA storage with the 16-bit values that `storage` answers
// for every pixel (a loaded document: 8-bit samples come back times 256).
StoragePtr RgbaStorageFromStorage(BitmapStorage* storage, std::string* error);

// The 16-bit raster of an RGBA storage: `channels` 1 (gray, taken from red),
// 2 (gray, alpha), 3 (RGB) or 4 (RGBA). False with a message.
bool RasterFromRgbaStorage(BitmapStorage* storage, int channels, Raster* raster,
                           std::string* error);

// True when red, green and blue are equal in every pixel of the storage.
bool StorageIsGray(BitmapStorage* storage);
