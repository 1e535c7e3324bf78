// Timings of the reader and the filter against plain baselines measured in
// the same run:
//   Load            LoadDocument end to end into a stand-in storage
//   ReadAndDecode   the module's reading and decoding of all channel data
//   Composite       CompositeLayers over decoded planes (banded form)
//   CompositeWalk   the same through the per-pixel walk
//   FileRead        the file read from the page cache in 1 MiB blocks
//   PlainPackBits   a plain PackBits decode of the file's channel data, in memory
//   PlainBlend      a plain alpha blend loop over the decoded planes
//
//   flatten_bench --documents FOLDER [benchmark flags]
//   flatten_bench --peak FILE      peak memory of one load against its storage
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/standin.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"

namespace {

// Read by PathOf when a case runs, so main may replace it after registration but before the
// benchmarks start.
std::string documentFolder = "bench-documents";

// The position is the benchmark argument. Documents registers 0 to 3 and DecodedDocument keeps
// four slots, so a new name needs both of those raised too.
const char* const kDocuments[] = {"rgb_4096_8.psd", "rgb_2048_32.psd", "gray_4096_4.psd",
                                  "indexed_4096.psd"};

std::string PathOf(int document) { return documentFolder + "/" + kDocuments[document]; }

// A file that cannot be opened gives an empty vector, which MapDocument turns into a map with ok
// false.
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t block[1 << 16];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

// Where the channel data of a document lies, found by a walk of its own.
struct RleBlock {
  size_t offset;  // first row count
  // A layer channel is a block of its own with channels 1. The merged image is one block for all
  // its channels, because their row counts all stand before the first row's data.
  uint32_t rows, width, channels;
};

struct DocumentMap {
  int64_t layerSection = 0;  // offset of the layer section's length word
  int mode = 0, rows = 0, columns = 0;
  // In file order. The merged image, if listed, is pushed last, and ReadPlanes relies on that when
  // it takes back().
  std::vector<RleBlock> blocks;
  bool ok = false;
};

// Most significant byte first: 00 00 10 00 gives 4096. The casts come before the shifts so that a
// top byte of 128 or more does not run into the sign bit of int.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// Steps from section to section by their length words and lists only run-length data (compression
// word 1). Channels stored otherwise are stepped over without a block.
DocumentMap MapDocument(const std::vector<uint8_t>& b) {
  DocumentMap map;
  if (b.size() < 26) return map;
  const uint16_t channels = Be16(b, 12);
  map.rows = static_cast<int>(Be32(b, 14));
  map.columns = static_cast<int>(Be32(b, 18));
  map.mode = Be16(b, 24);
  size_t at = 26;
  at += 4 + Be32(b, at);  // colour mode data
  at += 4 + Be32(b, at);  // image resources
  // Points at the length word itself, not past it, since ReadPlanes seeks here before it calls
  // ReadLayerSection.
  map.layerSection = static_cast<int64_t>(at);
  const uint32_t sectionLength = Be32(b, at);
  const size_t sectionEnd = at + 4 + sectionLength;
  if (sectionLength != 0) {
    at += 8;  // section length, layer info length
    // The stored count may be negative and its magnitude is the number of records: -3 means three.
    const int16_t signedCount = static_cast<int16_t>(Be16(b, at));
    const int count = signedCount < 0 ? -signedCount : signedCount;
    at += 2;
    // One entry per channel, flat across all records, because the channel data follows the last
    // record in this same order.
    struct Listed {
      int16_t id;
      uint32_t length, rows, width;
    };
    std::vector<Listed> listed;
    for (int i = 0; i < count; ++i) {
      // Signed, as a layer may start outside the canvas, for example at -300. The differences
      // below still give its true size.
      const int32_t top = static_cast<int32_t>(Be32(b, at)), left = static_cast<int32_t>(Be32(b, at + 4));
      const int32_t bottom = static_cast<int32_t>(Be32(b, at + 8)), right = static_cast<int32_t>(Be32(b, at + 12));
      const uint16_t n = Be16(b, at + 16);
      at += 18;
      const size_t firstChannel = listed.size();
      for (uint16_t k = 0; k < n; ++k, at += 6)
        listed.push_back({static_cast<int16_t>(Be16(b, at)), Be32(b, at + 2),
                          static_cast<uint32_t>(bottom - top), static_cast<uint32_t>(right - left)});
      at += 12;  // signature, key, opacity, clipping, flags, filler
      const uint32_t extra = Be32(b, at);
      // The mask block comes first in the extra data, so its length is at + 4 and its rectangle
      // starts at + 8. A length under 16 holds no rectangle.
      if (Be32(b, at + 4) >= 16) {  // mask rectangle: the geometry of channel -2
        const int32_t mt = static_cast<int32_t>(Be32(b, at + 8)), ml = static_cast<int32_t>(Be32(b, at + 12));
        const int32_t mb = static_cast<int32_t>(Be32(b, at + 16)), mr = static_cast<int32_t>(Be32(b, at + 20));
        // Only this record's entries are searched. A mask from 512 to 1536 in a 2048-row layer has
        // 1024 row counts, and using the layer's size would misplace the start of its data.
        for (size_t k = firstChannel; k < listed.size(); ++k)
          if (listed[k].id == -2) listed[k].rows = static_cast<uint32_t>(mb - mt), listed[k].width = static_cast<uint32_t>(mr - ml);
      }
      // The mask was read by offset without moving at, which still stands on the extra length, so
      // this lands on the next record.
      at += 4 + extra;
    }
    for (const Listed& channel : listed) {
      // The channel's length includes the two-byte compression word. The row counts therefore
      // start at + 2, while the step to the next channel uses the whole length.
      if (Be16(b, at) == 1) map.blocks.push_back({at + 2, channel.rows, channel.width, 1});
      at += channel.length;
    }
    // Goes by the section's own length, which also passes over anything stored after the channel
    // data.
    at = sectionEnd;
  } else {
    at += 4;
  }
  // With layers present in other modes the merged image is left out, in line with ReadPlanes,
  // which then decodes the layers alone.
  if (map.mode == 2 || sectionLength == 0) {
    if (Be16(b, at) == 1)
      map.blocks.push_back({at + 2, static_cast<uint32_t>(map.rows), static_cast<uint32_t>(map.columns), channels});
  }
  map.ok = true;
  return map;
}

// The plain decode: every row of every block, header by header.
uint64_t PlainPackBits(const std::vector<uint8_t>& b, const DocumentMap& map, std::vector<uint8_t>& out) {
  uint64_t written = 0;
  for (const RleBlock& block : map.blocks) {
    // Counts for all channels: a merged image of 3 channels and 4096 rows has 12288, so its data
    // starts 24576 bytes after the offset.
    const uint32_t rowCount = block.rows * block.channels;
    const uint8_t* p = b.data() + block.offset + 2 * static_cast<size_t>(rowCount);
    // Grows only. Later iterations with the same vector decode without allocating.
    if (out.size() < static_cast<size_t>(block.rows) * block.width) out.resize(static_cast<size_t>(block.rows) * block.width);
    for (uint32_t r = 0; r < rowCount; ++r) {
      // The channels of a merged block share one plane, each overwriting the one before, so the
      // buffer stays at rows × width.
      uint8_t* row = out.data() + static_cast<size_t>(r % block.rows) * block.width;
      const uint8_t* end = p + Be16(b, block.offset + 2 * static_cast<size_t>(r));
      uint32_t x = 0;
      while (p < end) {
        const int h = *p++;
        // A header below 128 is followed by h + 1 literal bytes: 2 copies three. The copy is cut
        // to what is left of the row, but p moves over all the literals to stay on the next
        // header.
        if (h < 128) {
          const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(h) + 1, block.width - x);
          std::memcpy(row + x, p, n);
          p += h + 1;
          x += n;
        } else if (h > 128) {
          // Above 128 the next byte is repeated 257 - h times: 254 gives three. The value 128
          // enters neither branch and only uses up its own byte.
          const uint32_t n = std::min<uint32_t>(257u - static_cast<uint32_t>(h), block.width - x);
          std::memset(row + x, *p++, n);
          x += n;
        }
      }
      written += x;
    }
  }
  return written;
}

// A document read to its decoded planes, kept for the compositor cases.
struct Decoded {
  // This struct has no destructor of its own. Whoever fills the set hands it back through this
  // reader's ReleaseLayerSet before dropping the struct.
  PsdReader reader;
  LayerSet set = {};
  bool ok = false;
};

// Takes the section offsets from MapDocument and lets the module's reader do the decoding. Each
// step runs only if the ones before it succeeded, and the file is closed on every path.
bool ReadPlanes(const std::string& path, Decoded& decoded) {
  const DocumentMap map = MapDocument(ReadWhole(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr || !map.ok) {
    if (file) std::fclose(file);
    return false;
  }
  bool ok = decoded.reader.ReadDocumentHeader(file) == 1 && SeekAbsolute(file, map.layerSection);
  LoadContext context;
  if (ok) ok = decoded.reader.ReadLayerSection(decoded.set, file, context) == 1;
  if (ok && (decoded.set.count == 0 || map.mode == 2)) {
    if (decoded.set.count != 0) {
      // The layer planes must go back before the set is cleared, or the only pointers to them
      // would be lost.
      decoded.reader.ReleaseLayerSet(decoded.set);
      decoded.set = LayerSet{};
    }
    // A block's offset is that of its first row count. Two bytes earlier is the compression word,
    // where ReadMergedImage has to start.
    const int64_t at = map.blocks.empty() ? 0 : static_cast<int64_t>(map.blocks.back().offset) - 2;
    ok = SeekAbsolute(file, at) && decoded.reader.ReadMergedImage(decoded.set, file, context) == 1;
  }
  std::fclose(file);
  decoded.ok = ok;
  return ok;
}

// Keeps decoding out of the timed loops: the library may call a case several times to reach its
// minimum time, and those calls reuse the planes. The reference is good only until another
// document is asked for. A failed read is held as well, with ok false.
Decoded& DecodedDocument(int document) {
  static Decoded* cache[4] = {};
  static int held = -1;
  if (held != document) {  // one document's planes at a time
    if (held >= 0) {
      // The planes are released through the reader that is about to be deleted, so this has to
      // come first.
      cache[held]->reader.ReleaseLayerSet(cache[held]->set);
      delete cache[held];
      cache[held] = nullptr;
    }
    cache[document] = new Decoded;
    ReadPlanes(PathOf(document), *cache[document]);
    held = document;
  }
  return *cache[document];
}

// Fills info for the caller as well as making the storage. Returns null if creation or reservation
// fails; otherwise the caller deletes the result.
BitmapStorage* NewStorage(const PsdReader& reader, BitmapInfo& info) {
  const DocumentHeader& header = reader.Header();
  info.width = static_cast<uint16_t>(header.columns);
  info.height = static_cast<uint16_t>(header.rows);
  info.type = header.mode == 3 ? kImageTypeRgb8 : (header.mode == 1 ? kImageTypeGray8 : kImageTypeIndexed8);
  BitmapStorage* storage = BMMCreateStorage(StandInManager(), static_cast<unsigned>(info.type));
  if (storage != nullptr && storage->ReserveImage(&info, StandInManager(), 1) == 0) {
    delete storage;
    storage = nullptr;
  }
  return storage;
}

void Load(benchmark::State& state) {
  const std::string path = PathOf(static_cast<int>(state.range(0)));
  // Reader, info and bitmap are new in each iteration, so no state carries over and their setup is
  // part of the time.
  for (auto _ : state) {
    PsdReader reader;
    BitmapInfo info;
    info.SetPath(path.c_str());
    Bitmap bitmap(StandInManager(), nullptr);
    BMMRES status = 0;
    BitmapStorage* storage = reader.LoadDocument(&info, &bitmap, &status);
    if (storage == nullptr) {
      state.SkipWithError("load failed");
      // SkipWithError only marks the run as failed and does not leave the loop.
      break;
    }
    delete storage;
  }
}

void ReadAndDecode(benchmark::State& state) {
  const std::string path = PathOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Decoded decoded;
    if (!ReadPlanes(path, decoded)) {
      state.SkipWithError("read failed");
      break;
    }
    // Inside the loop, so memory does not pile up over iterations; the release is timed too.
    decoded.reader.ReleaseLayerSet(decoded.set);
  }
}

void Composite(benchmark::State& state, bool perPixel) {
  Decoded& decoded = DecodedDocument(static_cast<int>(state.range(0)));
  if (!decoded.ok) {
    state.SkipWithError("read failed");
    return;
  }
  BitmapInfo info;
  BitmapStorage* storage = NewStorage(decoded.reader, info);
  // The context alone selects the form. Planes and storage are prepared the same way for both,
  // which keeps the two timings comparable.
  const LoadContext context(perPixel ? CompositorForm::kPerPixelWalk
                                     : CompositorForm::kBandedWideLanes);
  for (auto _ : state) decoded.reader.CompositeLayers(decoded.set, storage, context);
  delete storage;
}

// BENCHMARK registers functions that take only the state, hence a wrapper for each form.
void CompositeBands(benchmark::State& state) { Composite(state, false); }
void CompositeWalk(benchmark::State& state) { Composite(state, true); }

void FileRead(benchmark::State& state) {
  const std::string path = PathOf(static_cast<int>(state.range(0)));
  std::vector<uint8_t> block(1 << 20);
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    size_t total = 0, got = 0;
    while (file != nullptr && (got = std::fread(block.data(), 1, block.size(), file)) > 0) total += got;
    if (file) std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
}

void PlainPackBitsCase(benchmark::State& state) {
  // Reading and mapping stay outside the loop, so only the decode in memory is timed.
  const std::vector<uint8_t> bytes = ReadWhole(PathOf(static_cast<int>(state.range(0))));
  const DocumentMap map = MapDocument(bytes);
  std::vector<uint8_t> out;
  for (auto _ : state) benchmark::DoNotOptimize(PlainPackBits(bytes, map, out));
}

// Every record's samples blended over the row by its transparency and
// opacity, in single precision; rows written to an 8-bit image.
void PlainBlend(benchmark::State& state) {
  Decoded& decoded = DecodedDocument(static_cast<int>(state.range(0)));
  const LayerSet& set = decoded.set;
  const int width = decoded.reader.Header().columns, height = decoded.reader.Header().rows;
  std::vector<float> accumulator(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> image(static_cast<size_t>(width) * height * 3);
  for (auto _ : state) {
    for (int y = 0; y < height; ++y) {
      // Each row starts from black, and the records then go over it in index order, later ones on
      // top.
      std::fill(accumulator.begin(), accumulator.end(), 0.0f);
      for (int i = 0; i < set.count; ++i) {
        const LayerRecord& record = set.records[i];
        if (y < record.top || y >= record.bottom) continue;
        // Clips to the canvas: a record from -300 to 2000 on a 2048-wide canvas covers x from 0 to
        // 1999.
        const int begin = record.left < 0 ? 0 : record.left;
        const int end = record.right > width ? width : record.right;
        const int64_t row = y - record.top;
        // Moved back by left so that the canvas x indexes it directly: with left 200, x = 200
        // reads the first sample.
        const uint8_t* red = record.planes[record.redChannel][row] - record.left;
        const uint8_t* green = record.planes[record.greenChannel][row] - record.left;
        const uint8_t* blue = record.planes[record.blueChannel][row] - record.left;
        const uint8_t* alpha = record.transparencyChannel >= 0
                                   ? record.planes[record.transparencyChannel][row] - record.left
                                   : nullptr;
        // 65025 is 255 × 255, which scales opacity and alpha in one division: opacity 250 with
        // alpha 255 gives about 0.98.
        const float opacity = record.opacity / 65025.0f;
        for (int x = begin; x < end; ++x) {
          const float a = (alpha ? alpha[x] : 255) * opacity;
          float* acc = accumulator.data() + 3 * x;
          // Moves the value towards the sample by a: from 100 towards 200 with a = 0.5 gives 150.
          acc[0] += (red[x] - acc[0]) * a;
          acc[1] += (green[x] - acc[1]) * a;
          acc[2] += (blue[x] - acc[2]) * a;
        }
      }
      uint8_t* out = image.data() + static_cast<size_t>(y) * width * 3;
      for (int k = 0; k < 3 * width; ++k) out[k] = static_cast<uint8_t>(accumulator[static_cast<size_t>(k)]);
    }
    benchmark::DoNotOptimize(image.data());
  }
}

void Documents(benchmark::internal::Benchmark* b) {
  b->ArgName("document");
  for (int d = 0; d < 4; ++d) b->Arg(d);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Load)->Apply(Documents)->MinTime(2.0);
BENCHMARK(FileRead)->Apply(Documents)->MinTime(2.0);
BENCHMARK(PlainPackBitsCase)->Name("PlainPackBits")->Apply(Documents)->MinTime(2.0);
BENCHMARK(ReadAndDecode)->Apply(Documents)->MinTime(2.0);
BENCHMARK(CompositeBands)->Name("Composite")->Apply(Documents)->MinTime(2.0);
BENCHMARK(PlainBlend)->Apply(Documents)->MinTime(2.0);
// A fixed single pass, where the other cases repeat until their minimum time.
BENCHMARK(CompositeWalk)->Apply(Documents)->Iterations(1);

// A high-water mark in kilobytes on Linux. It does not fall when memory is freed, so the moment of
// the call matters.
long PeakKilobytes() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long ResidentKilobytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  // The second statm field counts pages, taken here as 4 KiB each: 25600 pages are 102400 KiB.
  return resident * 4;
}

// One load measured by the process's peak resident size, against the storage
// it fills, and the bytes that holding every plane decoded at once would take.
int Peak(const char* path) {
  const long before = ResidentKilobytes();
  {
    PsdReader reader;
    BitmapInfo info;
    info.SetPath(path);
    Bitmap bitmap(StandInManager(), nullptr);
    BMMRES status = 0;
    BitmapStorage* storage = reader.LoadDocument(&info, &bitmap, &status);
    if (storage == nullptr) return 1;
    delete storage;
  }
  // Has to be read before ReadPlanes below, whose whole file and planes would raise the mark.
  const long peak = PeakKilobytes();
  Decoded decoded;
  if (!ReadPlanes(path, decoded)) return 1;
  // A double because the sum can pass 32 bits: 64 layers of 4 channels at 4096 × 4096 come to 4
  // GiB.
  double planes = 0;
  for (int i = 0; i < decoded.set.count; ++i) {
    const LayerRecord& record = decoded.set.records[i];
    for (int k = 0; k < record.channelCount; ++k) {
      if (record.planes[k] == nullptr) continue;
      // A mask channel is sized by its own rectangle, which can differ from the layer's.
      const bool mask = record.channelInfo[k].id == -2 && record.mask != nullptr;
      const double rows = mask ? record.mask->bottom - record.mask->top : record.bottom - record.top;
      const double width = mask ? record.mask->right - record.mask->left : record.right - record.left;
      planes += rows * width;
    }
  }
  const DocumentHeader& header = decoded.reader.Header();
  const double storage = static_cast<double>(header.rows) * header.columns * (header.mode == 3 ? 3 : 1);
  const double used = static_cast<double>(peak - before) * 1024.0;
  std::printf("%s: peak growth %.1f MiB, storage %.1f MiB, beyond the storage %.1f MiB"
              " (every plane decoded whole: %.1f MiB)\n",
              path, used / 1048576.0, storage / 1048576.0, (used - storage) / 1048576.0,
              planes / 1048576.0);
  decoded.reader.ReleaseLayerSet(decoded.set);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before any benchmark, so the process's peak belongs to this one load.
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return Peak(argv[2]);
  // Collects what is left for the benchmark library, without the folder option, which is not one
  // of its flags.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--documents") == 0 && i + 1 < argc) {
      documentFolder = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
