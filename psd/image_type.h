// The host image type for a document's colour mode and depth.
#pragma once

#include "host/bmm.h"
#include "psd/document_header.h"

// Sets info->type: 3 for 8-bit grayscale, 2 for 8-bit indexed, 6 for 8-bit RGB,
// 0 (not supported) for every other combination. The channel count plays no part.
void ImageTypeForHeader(BitmapInfo* info, DocumentHeader header);
