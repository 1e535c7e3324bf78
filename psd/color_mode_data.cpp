// The two sections between the header and the layers: the colour mode data
// (the palette of an indexed document) and the image resources (skipped).
#include "common/owned_array.h"
#include "psd/byte_order.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"

namespace {

const uint32_t kPaletteBytes = 768;  // three planes of 256 bytes: reds, greens, blues
const int kPaletteEntries = 256;

}  // namespace

int PsdReader::ReadColorModeData(BitmapStorage* storage, FILE* file) {
  uint32_t length = 0;
  if (!ReadBigEndian(file, &length)) return 0;
  if (length == 0 || header.mode != kModeIndexed) {
    SeekRelative(file, length);
    return 1;
  }
  // An indexed document's palette is exactly 768 bytes; a shorter section
  // cannot hold it, and whatever follows the palette in a longer one is
  // passed over so the image resources are read from their own start.
  if (length < kPaletteBytes) return 0;

  OwnedArray<PaletteColor> entries;
  if (!entries.Allocate(kPaletteEntries)) return 0;
  uint8_t planes[3][kPaletteEntries];
  for (int plane = 0; plane < 3; ++plane)
    if (!ReadBytes(file, planes[plane], kPaletteEntries)) return 0;
  // Each byte goes to the high half of its 16-bit channel: 255 becomes 65280.
  for (int i = 0; i < kPaletteEntries; ++i) {
    entries[i].r = static_cast<uint16_t>(planes[0][i] << 8);
    entries[i].g = static_cast<uint16_t>(planes[1][i] << 8);
    entries[i].b = static_cast<uint16_t>(planes[2][i] << 8);
  }
  storage->SetPaletteColors(0, kPaletteEntries, entries.Get());
  if (length > kPaletteBytes) SeekRelative(file, length - kPaletteBytes);
  return 1;
}

int PsdReader::SkipImageResources(FILE* file) {
  uint32_t length = 0;
  if (!ReadBigEndian(file, &length)) return 0;
  SeekRelative(file, length);
  return 1;
}
