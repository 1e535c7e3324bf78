// How the stand-in fills a BitmapInfo: shared by BitmapInfo's own members and
// the C entry points that programs of another C++ ABI call instead of them
// (foreign_entries.cpp).
#pragma once

#include "host/bmm.h"

// Every field cleared, the path empty.
void ClearImageDescription(BitmapInfo* info);

// The path copied in, cut to what the field holds; null empties it.
void CopyImagePath(BitmapInfo* info, const char* path);
