// The documents the parity step derives from every document it has: cuts at
// chosen places of each section, byte mutations at a fixed seed, headers
// asking for sizes at the host's limits, and the "norm" copy of a document
// with dissolve layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parity {

typedef std::vector<uint8_t> Bytes;

// Where the sections of a version-1 document start, as far as its lengths
// can be read; an offset past the end is left at the file's size.
struct Sections {
  uint64_t colorModeData = 0;  // the first byte after its length word
  uint64_t colorModeLength = 0;
  uint64_t layerSection = 0;   // its length word
  uint64_t layerLength = 0;
  uint64_t imageData = 0;      // the compression word
};
Sections FindSections(const Bytes& document);

struct Cut {
  std::string where;  // "header", "color-mode", ... for the file name
  uint64_t size;      // bytes kept
};
// The lengths to cut the document to: inside the header, the colour mode
// length and data, the layer section's length and records, the image data,
// and one byte short of the end; each below the document's size, once.
std::vector<Cut> Cuts(const Bytes& document);

// The document with 1 to 4 bytes changed, chosen by `seed` alone (the same
// seed gives the same change on every run and machine).
Bytes Mutated(const Bytes& document, uint32_t seed);

struct Size {
  uint32_t rows, columns;
  const char* why;
};
// Heights and widths for the header: the 16-bit limit, storage byte counts
// just under and over 2 GiB and 4 GiB for 1 and 3 bytes a pixel, products
// that wrap 32 bits to little, and extents that are negative as int32.
const std::vector<Size>& LimitSizes();
// Layer rectangles whose rows x columns wrap 32 bits, or come near it: a
// layer's channel bytes computed in 32 bits would be small enough for the
// file to seem to hold them.
const std::vector<Size>& LayerLimitSizes();
// The document with its header's height and width replaced (nothing else).
Bytes WithSize(const Bytes& document, uint32_t rows, uint32_t columns);
// The bytes of storage and planes the header asks for, rows x columns x
// (channels + 3), as UINT64_MAX when that does not fit; 0 for a file too
// short to hold the header's sizes. The signature and version are not read.
uint64_t HeaderNeed(const Bytes& document);

// Writes "norm" in place of every "diss" in the document and answers how
// many it replaced. The reader takes a record's blend key whatever its
// signature says, so every "diss" is replaced; one in pixel data by chance
// changes only what both builds then load alike.
int ReplaceDissolveKeys(Bytes* document);

}  // namespace parity
