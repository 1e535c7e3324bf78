// PNG files in and out without libpng, for targets that have none: images
// are written with uncompressed (stored) deflate blocks, and read back when
// their data is stored the same way; compressed data is refused with a
// message. Same interface and same pixels as the libpng build.
#include <cstdio>
#include <cstring>

#include "png_io.h"

namespace {

const uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// Table-driven CRC-32, as PNG chunks use it. The table is filled on the first call, one entry per
// byte value. Passing an earlier result as `crc` continues it over more bytes, since the inversion
// at the end is undone at the start.
uint32_t Crc32(const uint8_t* bytes, size_t count, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& bytes) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : bytes) {
    // Reducing at each step keeps both sums below 65521, so neither can overflow and each fits its
    // 16-bit half. The single byte 97 gives a = 98 and b = 98, hence 0x00620062.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  // Highest byte first, the order PNG and the zlib checksum use: 258 becomes 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t GetU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

void PutChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  // Marked after the length is written, because a chunk's CRC covers its type and data but not its
  // length.
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  PutU32(out, Crc32(out->data() + start, out->size() - start));
}

// A zlib stream of stored blocks (no compression).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still yields the final block that a deflate stream
  // needs.
  do {
    // A stored block's length has 16 bits. 70000 bytes become a block of 65535 and a last one of
    // 4465, whose header bytes are 01 71 11 8E EE: the flag, the length low byte first, then its
    // complement.
    const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length & 0xFF));
    out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  // The checksum is of the uncompressed bytes, not of the block headers.
  PutU32(&out, Adler32(raw));
  return out;
}

// The data of a zlib stream made of stored blocks; false for anything else.
bool UnstoreZlib(const std::vector<uint8_t>& stream, std::vector<uint8_t>* raw,
                 std::string* error) {
  // Two header bytes and four of checksum are the least a stream can have. The low four bits must
  // name deflate, and the first two bytes as one number must divide by 31: 0x7801 is 30721, or 31
  // x 991.
  if (stream.size() < 6 || (stream[0] & 0x0F) != 8 || ((stream[0] << 8) | stream[1]) % 31 != 0) {
    *error = "image data is not a zlib stream";
    return false;
  }
  size_t at = 2;
  for (bool last = false; !last;) {
    if (at + 5 > stream.size()) {
      *error = "image data ends early";
      return false;
    }
    const uint8_t header = stream[at];
    last = header & 1;
    // Bit 0 marks the last block and the bits above it give the block type, zero for stored.
    // Stored blocks end on a whole byte, so each header starts at a fresh one.
    if ((header >> 1) != 0) {
      *error = "compressed image data needs a build with libpng";
      return false;
    }
    const size_t length = stream[at + 1] | stream[at + 2] << 8;
    const size_t check = stream[at + 3] | stream[at + 4] << 8;
    at += 5;
    // Length and complement must agree before the length is used, and the block must lie within
    // the stream, or the insert below would read past its end.
    if ((length ^ 0xFFFF) != check || at + length > stream.size()) {
      *error = "image data block is damaged";
      return false;
    }
    raw->insert(raw->end(), stream.begin() + at, stream.begin() + at + length);
    at += length;
  }
  // The four checksum bytes must follow the last block directly; bytes after them are not looked
  // at.
  if (at + 4 > stream.size() || GetU32(stream.data() + at) != Adler32(*raw)) {
    *error = "image data checksum does not match";
    return false;
  }
  return true;
}

// Picks whichever neighbour lies nearest to a + b - c. With a = 10, b = 20, c = 12 the estimate is
// 18, the distances are 8, 2 and 6, and b is returned. Ties go to a, then b, an order PNG fixes,
// so changing it would alter pixels.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the row filters in place; `pixelBytes` is the filter's step.
bool Unfilter(std::vector<uint8_t>* raw, size_t rowBytes, int height, size_t pixelBytes) {
  // Each row carries one filter byte in front: 3 RGB pixels of 8 bits by 2 rows must make (9 + 1)
  // x 2 = 20 bytes. This check keeps all the row pointers below within the data.
  if (raw->size() != (rowBytes + 1) * static_cast<size_t>(height)) return false;
  const uint8_t* previous = nullptr;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw->data() + y * (rowBytes + 1);
    const uint8_t filter = row[0];
    uint8_t* line = row + 1;
    for (size_t i = 0; i < rowBytes; ++i) {
      // a is the same byte of the pixel to the left, b the one above, c the one above left;
      // outside the picture they count as 0. All must be already restored values, hence the order
      // left to right and top to bottom.
      const int a = i >= pixelBytes ? line[i - pixelBytes] : 0;
      const int b = previous ? previous[i] : 0;
      const int c = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
      int add = 0;
      switch (filter) {
        case 0: break;
        case 1: add = a; break;
        case 2: add = b; break;
        // The sum is made as int, so 200 and 100 average to 150 instead of wrapping first.
        case 3: add = (a + b) / 2; break;
        case 4: add = Paeth(a, b, c); break;
        default: return false;
      }
      // The addition wraps at 256, as the filters are defined: 250 plus 10 gives 4.
      line[i] = static_cast<uint8_t>(line[i] + add);
    }
    previous = line;
  }
  return true;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes->insert(bytes->end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

// Collects the chunks it needs, checks the layout, then unpacks the blocks, undoes the filters and
// spreads the bytes into samples. The raster is not touched until the image data has passed all
// its checks.
bool Decode(const std::vector<uint8_t>& file, Raster* raster, std::string* error) {
  if (!HasPngSignature(file.data(), file.size())) {
    *error = "not a PNG file";
    return false;
  }
  uint32_t width = 0, height = 0;
  // A colour type of -1 lasts until an IHDR is read, so a file without one fails the header test
  // below.
  int depth = 0, colorType = -1, interlace = 0;
  std::vector<uint8_t> palette, alphaOfEntry, stream;
  // A chunk has 12 bytes besides its data: length, type and CRC. Requiring them here also keeps
  // the subtraction in the next test from wrapping.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = GetU32(file.data() + at);
    // A chunk that runs past the end stops the walk; what was gathered so far is judged by the
    // later checks.
    if (length > file.size() - at - 12) break;
    const uint8_t* type = file.data() + at + 4;
    const uint8_t* data = type + 4;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      width = GetU32(data);
      height = GetU32(data + 4);
      depth = data[8];
      colorType = data[9];
      interlace = data[12];
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      palette.assign(data, data + length);
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      alphaOfEntry.assign(data, data + length);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // Image data may be split over several IDAT chunks at any byte, so they are joined before
      // the zlib stream is read.
      stream.insert(stream.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    at += 12 + length;
  }
  // Indexed by colour type; 0 marks types 1 and 5, which PNG does not have. The range test comes
  // first in the condition below, so the index stays in bounds.
  const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
  if (colorType < 0 || colorType > 6 || channelsOf[colorType] == 0 || width == 0 || height == 0 ||
      width > 65535 || height > 65535) {
    *error = "unreadable PNG header";
    return false;
  }
  if ((depth != 8 && depth != 16) || (colorType == 3 && depth != 8) || interlace != 0) {
    *error = "PNG layout needs a build with libpng (bit depth " + std::to_string(depth) +
             (interlace ? ", interlaced)" : ")");
    return false;
  }
  std::vector<uint8_t> raw;
  if (!UnstoreZlib(stream, &raw, error)) return false;
  const int channels = channelsOf[colorType];
  const size_t sampleBytes = depth / 8;
  const size_t rowBytes = static_cast<size_t>(width) * channels * sampleBytes;
  if (!Unfilter(&raw, rowBytes, static_cast<int>(height), channels * sampleBytes)) {
    *error = "PNG image data has the wrong size or filter";
    return false;
  }
  const bool indexed = colorType == 3;
  const bool keyed = indexed && !alphaOfEntry.empty();
  // A palette picture has one index per pixel in the file but comes out as RGB, or as RGBA when
  // the palette has transparency.
  const int outChannels = indexed ? (keyed ? 4 : 3) : channels;
  if (!raster->Allocate(static_cast<int>(width), static_cast<int>(height), outChannels, depth)) {
    *error = "out of memory";
    return false;
  }
  // The indexes are expanded to colours, so a palette left from earlier use of the raster would
  // make it look indexed.
  raster->palette.clear();
  for (uint32_t y = 0; y < height; ++y) {
    // The last + 1 steps over the row's filter byte, which Unfilter leaves in place.
    const uint8_t* line = raw.data() + y * (rowBytes + 1) + 1;
    uint16_t* out = raster->Row(static_cast<int>(y));
    for (size_t i = 0; i < static_cast<size_t>(width) * channels; ++i) {
      if (!indexed) {
        out[i] = depth == 16 ? static_cast<uint16_t>(line[2 * i] << 8 | line[2 * i + 1]) : line[i];
        continue;
      }
      // An index past the palette's end gives black. For an indexed picture i counts pixels, so
      // pixel 5 with alpha starts at sample 20.
      const size_t entry = line[i];
      for (int k = 0; k < 3; ++k)
        out[i * outChannels + k] = 3 * entry + k < palette.size() ? palette[3 * entry + k] : 0;
      // The transparency list may be shorter than the palette; entries beyond it are opaque.
      if (keyed) out[i * outChannels + 3] = entry < alphaOfEntry.size() ? alphaOfEntry[entry] : 255;
    }
  }
  return true;
}

}  // namespace

bool HasPngSignature(const uint8_t* bytes, size_t count) {
  return count >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

bool ReadPng(const std::string& path, Raster* raster, std::string* error) {
  std::vector<uint8_t> file;
  if (!ReadWhole(path, &file)) {
    *error = "cannot open " + path;
    return false;
  }
  std::string why;
  if (!Decode(file, raster, &why)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

// Builds the whole PNG in memory and hands it over in one write, so nothing reaches `file` before
// the picture is complete. The caller keeps the file open and closes it.
bool WritePng(FILE* file, const std::string& name, const Raster& raster,
              const PngWriteOptions& options, std::string* error) {
  if (raster.width <= 0 || raster.height <= 0) {
    *error = "cannot write an empty image (" + std::to_string(raster.width) + "x" +
             std::to_string(raster.height) + ") as PNG";
    return false;
  }
  int colorType = 0;
  // The palette is tested before the channel count, because an indexed raster has one channel and
  // would otherwise be labelled gray.
  if (!raster.palette.empty()) colorType = 3;
  else if (raster.channels == 2) colorType = 4;
  else if (raster.channels == 3) colorType = 2;
  else if (raster.channels == 4) colorType = 6;

  std::vector<uint8_t> png(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutU32(&header, static_cast<uint32_t>(raster.width));
  PutU32(&header, static_cast<uint32_t>(raster.height));
  // The three zeros are the compression method, the filter method and no interlacing.
  header.insert(header.end(), {static_cast<uint8_t>(raster.bitDepth),
                               static_cast<uint8_t>(colorType), 0, 0, 0});
  PutChunk(&png, "IHDR", header);
  if (!raster.palette.empty()) PutChunk(&png, "PLTE", raster.palette);

  const size_t rowSamples = static_cast<size_t>(raster.width) * raster.channels;
  std::vector<uint8_t> raw;
  // Reserves the exact size, one filter byte per row included: two RGB pixels of 16 bits take 2 x
  // 3 x 2 + 1 = 13 bytes a row.
  raw.reserve((rowSamples * (raster.bitDepth == 16 ? 2 : 1) + 1) * raster.height);
  for (int y = 0; y < raster.height; ++y) {
    raw.push_back(0);  // no filter
    const uint16_t* row = raster.Row(y);
    for (size_t i = 0; i < rowSamples; ++i) {
      // The high byte goes first, and only for 16 bits; at 8 bits the low byte alone is the
      // sample.
      if (raster.bitDepth == 16) raw.push_back(static_cast<uint8_t>(row[i] >> 8));
      raw.push_back(static_cast<uint8_t>(row[i] & 0xFF));
    }
    // Reports rows gathered in memory; the write itself comes after the last call.
    if (options.onRow) options.onRow(y + 1, raster.height);
  }
  PutChunk(&png, "IDAT", StoredZlib(raw));
  PutChunk(&png, "IEND", {});

  if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
    *error = name + ": write failed";
    return false;
  }
  return true;
}
