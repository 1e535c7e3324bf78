// What a document can make a load cost. Apart from the storage for its
// declared canvas, a document of N bytes makes the reader ask for at most a
// small multiple of N plus a few megabytes, and the load's file operations
// (reads and seeks, counted on an unbuffered stream) stay a small multiple of N:
// no loop runs on a length that the file cannot back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "allocation_meter.h"
#include "document_sweep.h"
#include "host/standin.h"
#include "load_harness.h"
#include "psd/psd_reader.h"
#include "seed_documents.h"

namespace {

using psdw::Bytes;

// Bytes asked for per document byte: a run-length run of 2 bytes gives up to
// 128 samples, a row pointer and a row of its own cost a few bytes more.
constexpr uint64_t kBytesPerDocumentByte = 80;
constexpr uint64_t kFewMegabytes = 4u << 20;

// A stream over the bytes that counts what the reader asks of it.
struct CountingStream {
  const Bytes* bytes;
  int64_t position = 0;
  uint64_t operations = 0;  // read and seek calls, position queries included
  int64_t furthest = 0;     // end of the furthest bytes delivered

  static ssize_t Read(void* cookie, char* buffer, size_t size) {
    CountingStream& s = *static_cast<CountingStream*>(cookie);
    ++s.operations;
    const int64_t length = static_cast<int64_t>(s.bytes->size());
    if (s.position >= length) return 0;
    const size_t n = std::min(size, static_cast<size_t>(length - s.position));
    std::memcpy(buffer, s.bytes->data() + s.position, n);
    s.position += static_cast<int64_t>(n);
    s.furthest = std::max(s.furthest, s.position);
    return static_cast<ssize_t>(n);
  }
  static int Seek(void* cookie, off64_t* offset, int whence) {
    CountingStream& s = *static_cast<CountingStream*>(cookie);
    ++s.operations;
    const int64_t base = whence == SEEK_SET ? 0
                         : whence == SEEK_CUR ? s.position
                                              : static_cast<int64_t>(s.bytes->size());
    if (*offset > INT64_MAX - base || base + *offset < 0) return -1;
    s.position = base + *offset;  // past the end is allowed, as on a disk file
    *offset = s.position;
    return 0;
  }
  static int Close(void*) { return 0; }
};

struct Cost {
  bool loaded = false;
  StandInErrorRecord error = {};
  uint64_t operations = 0;
  int64_t furthest = 0;
  uint64_t requested = 0;     // bytes asked of the heap during the load
  uint64_t storageBytes = 0;  // pixel data of the storage the description asks for
};

int BytesPerPixel(int type) { return type == kImageTypeRgb8 ? 3 : 1; }

Cost MeasuredLoad(const Bytes& bytes, uint64_t reserveLimit = regression::kSweepReserveLimit) {
  compose_test::AttachModuleTexts();
  StandInResetBitmapState();
  StandInSetReserveLimit(reserveLimit);
  CountingStream stream{&bytes};
  FILE* file = fopencookie(&stream, "rb",
                           {CountingStream::Read, nullptr, CountingStream::Seek, CountingStream::Close});
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  setvbuf(file, nullptr, _IONBF, 0);
  Cost cost;
  {
    PsdReader reader;
    BitmapInfo info;
    info.SetPath("counted.psd");
    Bitmap bitmap(StandInManager(), nullptr);
    BMMRES status = 0;
    BitmapStorage* storage = nullptr;
    {
      psdtest::AllocationMeter meter;
      storage = reader.LoadFromOpenFile(&info, &bitmap, file, &status);
      cost.requested = meter.Counts().requestedBytes;
    }
    cost.loaded = storage != nullptr;
    cost.error = *StandInLastError();
    cost.storageBytes = static_cast<uint64_t>(info.width) * info.height * BytesPerPixel(info.type);
    delete storage;
  }
  cost.operations = stream.operations;
  cost.furthest = stream.furthest;
  std::fclose(file);
  return cost;
}

// The largest figures seen by ExpectBounded, for the test's record.
double largestOperationsPerByte = 0;
double largestBytesPerByte = 0;

// Channel bytes are read at most three times: placed by their row counts and
// decoded by the bands, and, when a row doesn't end at its count, scanned and
// decoded again; everything else once. (This stream reads a byte per call.)
constexpr uint64_t kOperationsPerDocumentByte = 4;

void ExpectBounded(const Cost& cost, size_t size, const std::string& what) {
  EXPECT_LE(cost.operations, kOperationsPerDocumentByte * size + 64) << what;
  const double n = static_cast<double>(size > 0 ? size : 1);
  largestOperationsPerByte = std::max(largestOperationsPerByte, static_cast<double>(cost.operations) / n);
  if (psdtest::AllocationMeterAvailable()) {
    const uint64_t own = cost.requested > cost.storageBytes ? cost.requested - cost.storageBytes : 0;
    largestBytesPerByte = std::max(largestBytesPerByte, static_cast<double>(own) / n);
    EXPECT_LE(own, kBytesPerDocumentByte * size + kFewMegabytes) << what;
  }
}

TEST(ResourceBounds, SeedsAndTheirMutationsStayWithinBounds) {
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments()) {
    const Cost whole = MeasuredLoad(seed.bytes);
    EXPECT_TRUE(whole.loaded) << seed.name;
    ExpectBounded(whole, seed.bytes.size(), seed.name);
    regression::ForEachMutation(seed.bytes, seed.name, 16,
                                [](const std::string& what, const Bytes& bytes) {
                                  ExpectBounded(MeasuredLoad(bytes), bytes.size(), what);
                                });
  }
  ::testing::Test::RecordProperty("largest_operations_per_document_byte",
                                  std::to_string(largestOperationsPerByte));
  ::testing::Test::RecordProperty("largest_heap_bytes_per_document_byte",
                                  std::to_string(largestBytesPerByte));
}

psdw::Document GrayCanvas(int32_t rows, int32_t columns) {
  psdw::Document doc = psdw::FlatGray(1, 1, psdw::UniformPlane(1, 1, 0));
  doc.header.rows = rows;
  doc.header.columns = columns;
  return doc;
}

psdw::Document OneLayer(psdw::Layer layer) {
  psdw::Document doc = psdw::LayeredRgb(2, 2, {});
  doc.layers.layers = {layer};
  return doc;
}

struct HostileCase {
  const char* what;
  Bytes bytes;
};

std::vector<HostileCase> HostileDocuments() {
  std::vector<HostileCase> cases;
  const Bytes filler(2000, 0x81);  // run-length repeats, as far as they go

  psdw::Layer huge = psdw::SolidRgbLayer(0, 0, 0, 0, 1, 2, 3);
  huge.bottom = 30000;
  huge.right = 30000;
  for (psdw::Channel& c : huge.channels) c.encoded = filler;
  cases.push_back({"raw layer of 30000 x 30000", OneLayer(huge).Build()});

  // 2^32 + 65536 bytes a channel, of which the file holds 65536: a size
  // taken in 32 bits (a 32-bit size_t) would be just what the file holds.
  psdw::Layer wrapping = psdw::SolidRgbLayer(0, 0, 0, 0, 1, 2, 3);
  wrapping.bottom = 65536;
  wrapping.right = 65537;
  for (psdw::Channel& c : wrapping.channels) c.encoded = Bytes(65536, 7);
  cases.push_back({"raw layer of 65536 x 65537, 2^32 + 65536 bytes a channel", OneLayer(wrapping).Build()});

  psdw::Layer tall = huge;
  tall.bottom = INT32_MAX;
  tall.right = 64;
  for (psdw::Channel& c : tall.channels) c.compression = psdw::kRle;
  cases.push_back({"run-length layer of 2^31-1 rows", OneLayer(tall).Build()});

  psdw::Document manyLayers = OneLayer(psdw::SolidRgbLayer(0, 0, 1, 1, 1, 2, 3));
  manyLayers.layers.layerCount = 32767;
  cases.push_back({"32767 layers declared, one present", manyLayers.Build()});

  psdw::Layer manyChannels = psdw::SolidRgbLayer(0, 0, 1, 1, 1, 2, 3);
  manyChannels.extraRaw = filler;
  psdw::Document channels = OneLayer(manyChannels);
  Bytes bytes = channels.Build();
  // The record's channel count sits after the section lengths, layer count and rectangle.
  const size_t countAt = 26 + 4 + 4 + 4 + 4 + 2 + 16;
  bytes[countAt] = 0xFF;
  bytes[countAt + 1] = 0xFF;
  cases.push_back({"65535 channels declared", bytes});

  psdw::Layer ranges = psdw::SolidRgbLayer(0, 0, 1, 1, 1, 2, 3);
  ranges.ranges.length = 0xFFFFFFF8u;
  cases.push_back({"blending ranges of 2^32-8 bytes", OneLayer(ranges).Build()});

  psdw::Layer longMask = psdw::SolidRgbLayer(0, 0, 1, 1, 1, 2, 3);
  longMask.mask = psdw::MaskBlock{};
  longMask.mask->bottom = 40000;
  longMask.mask->right = 40000;
  longMask.mask->length = 0xFFFFFFFFu;
  longMask.channels.push_back({-2, psdw::kRaw, {}, filler, std::nullopt});
  longMask.extraLength = 0xFFFFFFF0u;
  cases.push_back({"mask of 40000 x 40000 and extra data of 4 GiB", OneLayer(longMask).Build()});

  psdw::Document flat = GrayCanvas(4096, 4096);
  flat.merged.compression = psdw::kRle;
  flat.merged.raw = psdw::ByteWriter().U16(psdw::kRle).Append(filler).Get();
  cases.push_back({"run-length merged image of 4096 x 4096 in 2 KB", flat.Build()});

  // A length of 2^31, past what a 32-bit file offset holds: the seek over it
  // must land past the end as a 64-bit offset does, so that the next read
  // fails, not be refused and leave the file where it was.
  psdw::Document longColourModeData = OneLayer(psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3));
  longColourModeData.colorModeLength = 0x80000000u;
  cases.push_back({"colour mode data of 2^31 bytes", longColourModeData.Build()});

  psdw::Document palette = psdw::FlatIndexed(1, 1, Bytes(768, 1), psdw::UniformPlane(1, 1, 0));
  palette.colorModeLength = 0xFFFFFFFFu;
  palette.imageResourcesLength = 0x7FFFFFFFu;
  cases.push_back({"colour mode and resource lengths past the end", palette.Build()});
  return cases;
}

TEST(ResourceBounds, SmallDocumentsDeclaringHugeDataFailCheaply) {
  for (const HostileCase& c : HostileDocuments()) {
    const Cost cost = MeasuredLoad(c.bytes);
    EXPECT_FALSE(cost.loaded) << c.what;
    EXPECT_EQ(1, cost.error.calls) << c.what;
    ExpectBounded(cost, c.bytes.size(), c.what);
  }
}

TEST(ResourceBounds, CanvasBeyondTheReserveLimitIsRefusedBeforeAnySection) {
  // 60000 x 60000 RGB is about 10 GiB: the default limit, which a 32-bit host
  // could meet, refuses it as a storage would.
  psdw::Document doc = psdw::FlatRgb(1, 1, {psdw::UniformPlane(1, 1, 0), psdw::UniformPlane(1, 1, 0),
                                            psdw::UniformPlane(1, 1, 0)});
  doc.header.rows = 60000;
  doc.header.columns = 60000;
  StandInResetBitmapState();
  const uint64_t defaultLimit = StandInReserveLimit();
  EXPECT_LE(defaultLimit, uint64_t{1} << 31);
  const Cost cost = MeasuredLoad(doc.Build(), defaultLimit);
  EXPECT_FALSE(cost.loaded);
  EXPECT_EQ(kStandInErrorCode, cost.error.form);
  EXPECT_EQ(3, cost.error.code);
  EXPECT_EQ(26, cost.furthest) << "nothing past the header is read";
}

TEST(ResourceBounds, LargeCanvasCostsItsStorageAndLittleMore) {
  // A small layer on a 2048 x 2048 canvas: the storage is the load's only
  // large allocation, and the file is read once.
  psdw::Document doc = psdw::LayeredRgb(1, 1, {psdw::SolidRgbLayer(10, 10, 20, 30, 9, 8, 7, 128)});
  doc.header.rows = 2048;
  doc.header.columns = 2048;
  const Bytes bytes = doc.Build();
  const Cost cost = MeasuredLoad(bytes);
  EXPECT_TRUE(cost.loaded);
  EXPECT_EQ(2048u * 2048u * 3u, cost.storageBytes);
  ExpectBounded(cost, bytes.size(), "2048 x 2048 canvas");
}

}  // namespace
