// PNG files in and out through zlib alone, for targets that have no libpng
// (the Windows programs). Reading takes every colour type, bit depth and the
// interlaced layout, and gives the rows the libpng build gives: palettes
// expanded to RGB, gray below 8 bits widened to 8, a tRNS chunk turned into
// an alpha channel. Writing takes the same levels and row filters as the
// libpng build. Same interface as the libpng build.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "documents/big_endian.h"
#include "png/png_io.h"
#include "system/checked_file.h"
#include "system/system_io.h"

namespace {

const uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

uint32_t BigEndian4(const uint8_t* at) { return BigEndian(at, 4); }

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t length) {
  PutU32(out, static_cast<uint32_t>(length));
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + length);
  PutU32(out, static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(length + 4))));
}

// ---- reading -------------------------------------------------------------

struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = -1, interlace = 0;
  int channels = 0;  // samples a pixel as stored
};

// Samples a pixel of the colour type as stored; 0 for no colour type.
int StoredChannels(int colorType) {
  const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
  return colorType >= 0 && colorType <= 6 ? channelsOf[colorType] : 0;
}

bool ValidHeader(const Header& h) {
  if (StoredChannels(h.colorType) == 0) return false;
  if (h.width == 0 || h.height == 0 || h.width > 65535 || h.height > 65535) return false;
  if (h.interlace != 0 && h.interlace != 1) return false;
  switch (h.colorType) {
    case 0: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
    case 3: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
    default: return h.depth == 8 || h.depth == 16;
  }
}

// One of the seven passes of the interlaced layout.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
const Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint32_t PassWidth(const Header& h, const Pass& p) {
  return h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
}
uint32_t PassHeight(const Header& h, const Pass& p) {
  return h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
}
size_t RowBytes(const Header& h, uint32_t width) {
  return (static_cast<size_t>(width) * h.channels * h.depth + 7) / 8;
}

// What PNG's row filter `filter` predicts for byte `i` of `line` from the
// bytes to its left and above (already unfiltered when reading).
int Predictor(int filter, const uint8_t* line, const uint8_t* previous, size_t i, size_t pixelBytes) {
  const int a = i >= pixelBytes ? line[i - pixelBytes] : 0;
  const int b = previous ? previous[i] : 0;
  const int c = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
  switch (filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
      const int p = a + b - c;
      const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
      if (pa <= pb && pa <= pc) return a;
      return pb <= pc ? b : c;
    }
    default: return 0;
  }
}

// Undoes the row filter of one row (its filter byte first) in place, given
// the row above unfiltered (null for a pass's first); false for an unknown filter.
bool UnfilterRow(uint8_t* row, const uint8_t* previous, size_t rowBytes, size_t pixelBytes) {
  const uint8_t filter = row[0];
  uint8_t* line = row + 1;
  if (filter > 4) return false;
  for (size_t i = 0; i < rowBytes; ++i)
    line[i] = static_cast<uint8_t>(line[i] + Predictor(filter, line, previous, i, pixelBytes));
  return true;
}

// Undoes the row filters of one pass in place; false for an unknown filter.
bool Unfilter(uint8_t* rows, size_t rowBytes, uint32_t height, size_t pixelBytes) {
  const uint8_t* previous = nullptr;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = rows + y * (rowBytes + 1);
    if (!UnfilterRow(row, previous, rowBytes, pixelBytes)) return false;
    previous = row + 1;
  }
  return true;
}

// Sample `index` of a row of samples `depth` bits wide.
uint32_t SampleAt(const uint8_t* line, size_t index, int depth) {
  if (depth == 16) return static_cast<uint32_t>(line[2 * index] << 8 | line[2 * index + 1]);
  if (depth == 8) return line[index];
  const size_t bit = index * depth;
  return (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// The file being read, in pieces where they are needed, so that nothing of
// it is held whole: its chunks are checked in one pass, then the image data
// is read from where that pass found it, as it is inflated.
class PngFile {
 public:
  explicit PngFile(FILE* file) : file_(file), reads_(file) {}

  // False when the size can't be told (the file can't seek).
  bool Measure() {
    if (!SeekStream(file_, 0, SEEK_END)) return false;
    const long long size = StreamPosition(file_);
    if (size < 0) return false;
    size_ = static_cast<uint64_t>(size);
    return true;
  }
  uint64_t Size() const { return size_; }
  // `count` bytes from `at`, within Size(); false, for good, once a read fails.
  bool ReadAt(uint64_t at, void* out, size_t count) { return reads_.ReadAt(at, out, count); }
  bool Failed() const { return reads_.Failed(); }
  // What went wrong, as the message says it.
  std::string Failure() const { return "cannot be read (" + reads_.Failure() + ")"; }

 private:
  FILE* file_;
  CheckedFile reads_;
  uint64_t size_ = 0;
};

// Where each IDAT chunk's data lies in the file.
struct Span {
  uint64_t at;
  uint32_t length;
};

struct Chunks {
  Header header;
  std::vector<uint8_t> palette, transparency;
  std::vector<Span> stream;
};

// The checksum of a chunk's type and `length` bytes of data from `at`.
uint32_t ChunkChecksum(PngFile* file, const uint8_t* type, uint64_t at, uint32_t length) {
  uLong crc = crc32(0, type, 4);
  uint8_t block[65536];
  for (uint32_t done = 0; done < length;) {
    const uInt count = static_cast<uInt>(std::min<uint32_t>(length - done, sizeof block));
    if (!file->ReadAt(at + done, block, count)) return 0;
    crc = crc32(crc, block, count);
    done += count;
  }
  return static_cast<uint32_t>(crc);
}

bool ReadChunks(PngFile* file, Chunks* chunks, std::string* error) {
  bool sawHeader = false, sawEnd = false;
  const uint64_t size = file->Size();
  for (uint64_t at = 8; at + 12 <= size && !sawEnd && !file->Failed();) {
    uint8_t head[8];
    if (!file->ReadAt(at, head, sizeof head)) break;
    const uint32_t length = BigEndian4(head);
    if (length > size - at - 12) break;
    const uint8_t* type = head + 4;
    const uint64_t data = at + 8;
    const bool critical = (type[0] & 0x20) == 0;
    const bool known = std::memcmp(type, "tRNS", 4) == 0;
    // The chunks kept are read once, and their checksum taken in memory.
    const bool wanted = std::memcmp(type, "IHDR", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0 || known;
    std::vector<uint8_t> bytes(wanted ? length : 0);  // bounded by the file
    if (wanted && !file->ReadAt(data, bytes.data(), length)) break;
    if (critical || known) {
      const uint32_t computed =
          wanted ? static_cast<uint32_t>(crc32(crc32(0, type, 4), bytes.data(), static_cast<uInt>(length)))
                 : ChunkChecksum(file, type, data, length);
      uint8_t stored[4];
      if (!file->ReadAt(data + length, stored, sizeof stored)) break;
      if (computed != BigEndian4(stored)) {
        *error = std::string("the ") + std::string(reinterpret_cast<const char*>(type), 4) +
                 " chunk is damaged (checksum)";
        return false;
      }
    }
    Header& h = chunks->header;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      h.width = BigEndian4(bytes.data());
      h.height = BigEndian4(bytes.data() + 4);
      h.depth = bytes[8];
      h.colorType = bytes[9];
      h.interlace = bytes[12];
      sawHeader = bytes[10] == 0 && bytes[11] == 0;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      chunks->palette.swap(bytes);
    } else if (known) {
      chunks->transparency.swap(bytes);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (length > 0) chunks->stream.push_back(Span{data, length});
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
    }
    at += 12 + uint64_t(length);
  }
  if (file->Failed()) {
    *error = file->Failure();
    return false;
  }
  if (!sawHeader || !ValidHeader(chunks->header)) {
    *error = "unreadable PNG header";
    return false;
  }
  chunks->header.channels = StoredChannels(chunks->header.colorType);
  if (chunks->header.colorType == 3 && chunks->palette.empty()) {
    *error = "palette image without a palette";
    return false;
  }
  return true;
}

// The image data inflated piece by piece as it is read from the chunks.
// Each piece comes out exactly as a single inflation of the whole stream
// into a buffer of the expected size would give it, errors included.
class Inflater {
 public:
  Inflater(PngFile* file, const std::vector<Span>& spans) : file_(file), spans_(spans), in_(1 << 16) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The next `count` bytes into `out`; false with a message.
  bool Next(uint8_t* out, size_t count, std::string* error) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(count);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !Refill()) {
        *error = file_->Failure();
        return false;
      }
      const uInt before = z_.avail_out;
      const int result = inflate(&z_, Z_NO_FLUSH);
      if (result == Z_MEM_ERROR) throw std::bad_alloc();
      if (result == Z_DATA_ERROR) {
        *error = "image data is damaged";
        return false;
      }
      const bool stalled = z_.avail_out == before && z_.avail_in == 0 && span_ == spans_.size();
      if (z_.avail_out > 0 && (result == Z_STREAM_END || result == Z_NEED_DICT || stalled)) {
        *error = "image data ends early";
        return false;
      }
    }
    return true;
  }

 private:
  // The next block of the chunks' data; with none left, nothing. False
  // when the file can't be read.
  bool Refill() {
    if (span_ == spans_.size()) return true;
    const Span& span = spans_[span_];
    const uint32_t count = std::min<uint32_t>(span.length - done_, static_cast<uint32_t>(in_.size()));
    if (!file_->ReadAt(span.at + done_, in_.data(), count)) return false;
    z_.next_in = in_.data();
    z_.avail_in = count;
    done_ += count;
    if (done_ == span.length) {
      ++span_;
      done_ = 0;
    }
    return true;
  }

  PngFile* file_;
  const std::vector<Span>& spans_;
  size_t span_ = 0;     // the span being read
  uint32_t done_ = 0;   // its bytes read so far
  std::vector<uint8_t> in_;
  z_stream z_;
};

// What one stored pixel becomes in a row read: samples at 8 or 16 bits,
// palette entries looked up, the tRNS key or table turned into alpha.
class PixelExpander {
 public:
  PixelExpander(const Chunks& chunks, int outChannels)
      : h_(chunks.header), palette_(chunks.palette), alpha_(chunks.transparency),
        outChannels_(outChannels), maxOut_(h_.depth == 16 ? 65535u : 255u) {}

  void Expand(const uint8_t* line, size_t x, uint16_t* out) const {
    if (h_.colorType == 3) {
      const size_t entry = SampleAt(line, x, h_.depth);
      for (int k = 0; k < 3; ++k) out[k] = 3 * entry + k < palette_.size() ? palette_[3 * entry + k] : 0;
      if (outChannels_ == 4) out[3] = entry < alpha_.size() ? alpha_[entry] : 255;
      return;
    }
    bool keyed = !alpha_.empty() && (h_.colorType == 0 || h_.colorType == 2);
    for (int k = 0; k < h_.channels; ++k) {
      const uint32_t value = SampleAt(line, x * h_.channels + k, h_.depth);
      if (keyed && value != KeySample(k)) keyed = false;
      // Gray below 8 bits is widened by repeating its bits, as 1 -> 255.
      out[k] = static_cast<uint16_t>(h_.depth < 8 ? value * (255u / ((1u << h_.depth) - 1)) : value);
    }
    if (outChannels_ > h_.channels) out[h_.channels] = static_cast<uint16_t>(keyed ? 0 : maxOut_);
  }

 private:
  uint32_t KeySample(int k) const {
    const size_t at = 2 * static_cast<size_t>(k);
    return at + 1 < alpha_.size() ? static_cast<uint32_t>(alpha_[at] << 8 | alpha_[at + 1]) : ~0u;
  }
  const Header& h_;
  const std::vector<uint8_t>& palette_;
  const std::vector<uint8_t>& alpha_;
  const int outChannels_;
  const uint32_t maxOut_;
};

// The rows of an interlaced image, which are complete only after the last
// pass: the image data is inflated whole and the pixels gathered whole, then
// handed on. False with a message in `error`, or refused by the sink.
bool DecodeInterlaced(const Chunks& chunks, const PngShape& shape, Inflater* inflater,
                      const PngRowSink& sink, std::string* error) {
  const Header& h = chunks.header;
  size_t expected = 0;
  for (const Pass& pass : kAdam7) {
    const uint32_t w = PassWidth(h, pass), rows = PassHeight(h, pass);
    if (w > 0 && rows > 0) expected += (RowBytes(h, w) + 1) * rows;
  }
  std::vector<uint8_t> raw(expected);
  if (!inflater->Next(raw.data(), expected, error)) return false;
  std::vector<uint16_t> pixels(shape.RowSamples() * shape.height);
  const PixelExpander expander(chunks, shape.channels);
  const size_t pixelBytes = (static_cast<size_t>(h.channels) * h.depth + 7) / 8;
  uint8_t* at = raw.data();
  for (const Pass& pass : kAdam7) {
    const uint32_t w = PassWidth(h, pass), rows = PassHeight(h, pass);
    if (w == 0 || rows == 0) continue;
    const size_t rowBytes = RowBytes(h, w);
    if (!Unfilter(at, rowBytes, rows, pixelBytes)) {
      *error = "PNG image data has an unknown row filter";
      return false;
    }
    for (uint32_t j = 0; j < rows; ++j) {
      const uint8_t* line = at + j * (rowBytes + 1) + 1;
      uint16_t* out = pixels.data() + (pass.y0 + j * pass.dy) * shape.RowSamples();
      for (uint32_t i = 0; i < w; ++i)
        expander.Expand(line, i, out + static_cast<size_t>(pass.x0 + i * pass.dx) * shape.channels);
    }
    at += (rowBytes + 1) * rows;
  }
  for (int y = 0; y < shape.height; ++y)
    if (!sink.row(y, pixels.data() + y * shape.RowSamples())) return false;
  return true;
}

// The rows of any other image, each handed on as soon as it is inflated.
// An unknown row filter is reported only once the rest of the data has
// inflated without fault, as when the whole image is inflated first.
bool DecodeRows(const Chunks& chunks, const PngShape& shape, Inflater* inflater,
                const PngRowSink& sink, std::string* error) {
  const Header& h = chunks.header;
  const size_t rowBytes = RowBytes(h, h.width);
  const size_t pixelBytes = (static_cast<size_t>(h.channels) * h.depth + 7) / 8;
  std::vector<uint8_t> row(rowBytes + 1), previous(rowBytes + 1);
  std::vector<uint16_t> pixels(shape.RowSamples());
  const PixelExpander expander(chunks, shape.channels);
  bool unknownFilter = false;
  for (int y = 0; y < shape.height; ++y) {
    if (!inflater->Next(row.data(), row.size(), error)) return false;
    if (unknownFilter) continue;
    if (!UnfilterRow(row.data(), y > 0 ? previous.data() + 1 : nullptr, rowBytes, pixelBytes)) {
      unknownFilter = true;
      continue;
    }
    for (uint32_t i = 0; i < h.width; ++i)
      expander.Expand(row.data() + 1, i, pixels.data() + static_cast<size_t>(i) * shape.channels);
    if (!sink.row(y, pixels.data())) return false;
    row.swap(previous);
  }
  if (unknownFilter) *error = "PNG image data has an unknown row filter";
  return !unknownFilter;
}

// False with a message in `why`, or with `why` empty when the sink refused.
bool Decode(PngFile* file, const PngRowSink& sink, std::string* why) {
  uint8_t signature[8];
  if (file->Size() < 8 || !file->ReadAt(0, signature, 8) || !HasPngSignature(signature, 8)) {
    *why = "not a PNG file";
    return false;
  }
  Chunks chunks;
  if (!ReadChunks(file, &chunks, why)) return false;
  const Header& h = chunks.header;
  const bool withAlpha = !chunks.transparency.empty() && (h.colorType == 0 || h.colorType == 2 || h.colorType == 3);
  PngShape shape;
  shape.width = static_cast<int>(h.width);
  shape.height = static_cast<int>(h.height);
  shape.channels = (h.colorType == 3 ? 3 : h.channels) + (withAlpha ? 1 : 0);
  shape.bitDepth = h.depth == 16 ? 16 : 8;
  if (!sink.begin(shape)) return false;
  Inflater inflater(file, chunks.stream);
  return h.interlace ? DecodeInterlaced(chunks, shape, &inflater, sink, why)
                     : DecodeRows(chunks, shape, &inflater, sink, why);
}

// ---- writing -------------------------------------------------------------

// The filter a row is written with: the one given, or (`adaptive`) the one
// whose bytes, read as signed, sum to the least, the heuristic libpng uses.
// Appends the filter byte and the filtered row to `out`.
void FilterRow(const uint8_t* line, const uint8_t* previous, size_t rowBytes, size_t pixelBytes,
               int fixedFilter, bool adaptive, std::vector<uint8_t>* candidates,
               std::vector<uint8_t>* out) {
  candidates->resize(5 * rowBytes);
  unsigned long best = ~0ul;
  int chosen = fixedFilter;
  for (int filter = 0; filter < 5; ++filter) {
    if (!adaptive && filter != fixedFilter) continue;
    uint8_t* filtered = candidates->data() + filter * rowBytes;
    unsigned long sum = 0;
    for (size_t i = 0; i < rowBytes; ++i) {
      filtered[i] = static_cast<uint8_t>(line[i] - Predictor(filter, line, previous, i, pixelBytes));
      sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
    }
    if (adaptive && sum < best) {
      best = sum;
      chosen = filter;
    }
  }
  out->push_back(static_cast<uint8_t>(chosen));
  const uint8_t* row = candidates->data() + chosen * rowBytes;
  out->insert(out->end(), row, row + rowBytes);
}

// Writes whole byte blocks to a file, keeping the system's reason for the
// first that fails; nothing more is written after it.
class BlockWriter {
 public:
  explicit BlockWriter(FILE* file) : file_(file) {}
  bool Put(const std::vector<uint8_t>& bytes) {
    if (!failure_.empty()) return false;
    return WriteStream(file_, bytes.data(), bytes.size(), &failure_);
  }
  const std::string& Failure() const { return failure_; }

 private:
  FILE* file_;
  std::string failure_;
};

// Compresses rows as they come and writes the stream as IDAT chunks of up
// to a mebibyte; false once a write fails or zlib refuses.
class IdatWriter {
 public:
  IdatWriter(BlockWriter* file, int level) : file_(file), out_(kChunkBytes) {
    std::memset(&z_, 0, sizeof z_);
    const int result = deflateInit(&z_, level);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    ok_ = result == Z_OK;
    started_ = ok_;
  }
  ~IdatWriter() {
    if (started_) deflateEnd(&z_);
  }
  bool Add(std::vector<uint8_t>* rows) { return Run(rows, Z_NO_FLUSH); }
  bool Finish() {
    std::vector<uint8_t> none;
    return Run(&none, Z_FINISH);
  }

 private:
  static constexpr size_t kChunkBytes = 1 << 20;

  bool Run(std::vector<uint8_t>* rows, int flush) {
    z_.next_in = rows->data();
    z_.avail_in = static_cast<uInt>(rows->size());
    int result = Z_OK;
    while (ok_ && (z_.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END))) {
      z_.next_out = out_.data() + used_;
      z_.avail_out = static_cast<uInt>(kChunkBytes - used_);
      result = deflate(&z_, flush);
      if (result == Z_STREAM_ERROR) ok_ = false;
      used_ = kChunkBytes - z_.avail_out;
      if (used_ == kChunkBytes || (result == Z_STREAM_END && used_ > 0)) ok_ = ok_ && Emit();
    }
    rows->clear();
    return ok_;
  }
  bool Emit() {
    std::vector<uint8_t> chunk;
    PutChunk(&chunk, "IDAT", out_.data(), used_);
    used_ = 0;
    return file_->Put(chunk);
  }

  BlockWriter* file_;
  z_stream z_;
  std::vector<uint8_t> out_;
  size_t used_ = 0;
  bool ok_ = false;
  bool started_ = false;
};

}  // namespace

bool HasPngSignature(const uint8_t* bytes, size_t count) {
  return count >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

bool ReadPngRows(const std::string& path, const PngRowSink& sink, std::string* error) {
  const ClosingFile stream(OpenStream(path, "rb"));
  PngFile file(stream.get());
  if (stream == nullptr || !file.Measure()) {
    *error = path + ": cannot be read (" + LastSystemError() + ")";
    return false;
  }
  std::string why;
  const bool decoded = Decode(&file, sink, &why);
  if (!decoded && !why.empty()) *error = path + ": " + why;
  return decoded;
}

bool WritePngRows(FILE* file, const std::string& name, const PngShape& shape,
                  const PngRowSource& source, const PngWriteOptions& options, std::string* error) {
  if (!CanWritePng(shape, error)) return false;
  const int colorType = PngColorType(shape);

  std::vector<uint8_t> head(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutU32(&header, static_cast<uint32_t>(shape.width));
  PutU32(&header, static_cast<uint32_t>(shape.height));
  header.insert(header.end(), {static_cast<uint8_t>(shape.bitDepth),
                               static_cast<uint8_t>(colorType), 0, 0, 0});
  PutChunk(&head, "IHDR", header.data(), header.size());
  if (!shape.palette.empty()) PutChunk(&head, "PLTE", shape.palette.data(), shape.palette.size());
  BlockWriter blocks(file);
  bool written = blocks.Put(head);

  // The levels choose the filters as the libpng build does: 0 none, 1 to 3
  // Up alone, 4 to 9 a choice per row (none for palette images).
  const int level = options.level;
  const bool adaptive = level >= 4 && colorType != 3;
  const int fixedFilter = level >= 1 && level <= 3 ? 2 : 0;
  const size_t sampleBytes = shape.bitDepth == 16 ? 2 : 1;
  const size_t rowSamples = static_cast<size_t>(shape.width) * shape.channels;
  const size_t rowBytes = rowSamples * sampleBytes;
  const size_t pixelBytes = shape.channels * sampleBytes;
  std::vector<uint8_t> line(rowBytes), previous(rowBytes), candidates, filtered;
  std::vector<uint16_t> row(rowSamples);
  IdatWriter idat(&blocks, level);
  for (int y = 0; written && y < shape.height; ++y) {
    if (!source(y, row.data())) return false;
    for (size_t i = 0; i < rowSamples; ++i) {  // PNG samples are big-endian
      if (sampleBytes == 2) {
        line[2 * i] = static_cast<uint8_t>(row[i] >> 8);
        line[2 * i + 1] = static_cast<uint8_t>(row[i] & 0xFF);
      } else {
        line[i] = static_cast<uint8_t>(row[i]);
      }
    }
    FilterRow(line.data(), y > 0 ? previous.data() : nullptr, rowBytes, pixelBytes, fixedFilter,
              adaptive, &candidates, &filtered);
    written = idat.Add(&filtered);
    line.swap(previous);
    if (options.onRow) options.onRow(y + 1, shape.height);
  }
  written = written && idat.Finish();
  std::vector<uint8_t> end;
  PutChunk(&end, "IEND", nullptr, 0);
  written = written && blocks.Put(end);
  if (!written) {
    *error = name + (blocks.Failure().empty() ? ": write failed"  // zlib refused
                                              : ": cannot write (" + blocks.Failure() + ")");
    return false;
  }
  return true;
}
