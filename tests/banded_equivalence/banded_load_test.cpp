// Loads that decode a band of rows at a time give exactly what the reference
// gives: every plane decoded first, then the per-pixel walk. Documents are
// written by the project's writer with random layer rectangles (across the
// canvas edges and across band boundaries), masks, clipping, blending
// ranges, opacities, every key, raw and run-length channels, rows whose last
// run reaches past their count, and now and then a byte changed or the file
// cut short, so that both forms must also fail alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "allocation_meter.h"
#include "key_list.h"
#include "load_harness.h"
#include "psd/psd_reader.h"
#include "psd_writer.h"
#include "random_rectangle.h"

namespace {

using banded_test::Extent;
using banded_test::Rectangle;

using psdw::Bytes;
using psdw::Plane;

const std::vector<const char*> kKeys = banded_test::KnownKeysAnd({"xyzw"});

// Smooth ramps, noise and flat patches, so that runs of every kind appear.
Plane Field(std::mt19937& rng, int rows, int columns) {
  Plane plane(static_cast<size_t>(rows), Bytes(static_cast<size_t>(columns)));
  const int kind = static_cast<int>(rng() % 4);
  const int flat = static_cast<int>(rng() % 256);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int v = flat;
      if (kind == 1) v = static_cast<int>(rng() % 256);
      if (kind == 2) v = (r * 37 + c * 11) % 256;
      if (kind == 3) v = c * 255 / (columns > 1 ? columns - 1 : 1) + static_cast<int>(rng() % 5) - 2;
      plane[r][c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
  return plane;
}

// Run-length rows whose counts now and then stop inside their last run, as
// the format allows: the next row then starts where that run ends.
Bytes LenientRunLength(std::mt19937& rng, const Plane& plane) {
  psdw::ByteWriter counts, rows;
  for (const Bytes& row : plane) {
    const Bytes encoded = psdw::PackBits(row);
    size_t lastRun = 0;  // where the row's last run starts
    for (size_t at = 0; at < encoded.size();) {
      lastRun = at;
      at += encoded[at] < 128 ? encoded[at] + 2u : 2u;
    }
    const bool early = !encoded.empty() && rng() % 3 == 0;
    counts.U16(static_cast<uint16_t>(early ? lastRun + 1 : encoded.size()));
    rows.Append(encoded);
  }
  return counts.Append(rows.Get()).Get();
}

psdw::Channel MakeChannel(std::mt19937& rng, int16_t id, const Plane& samples) {
  psdw::Channel channel;
  channel.id = id;
  channel.samples = samples;
  channel.compression = rng() % 3 == 0 ? psdw::kRaw : psdw::kRle;
  if (channel.compression == psdw::kRle && rng() % 2 == 0) channel.encoded = LenientRunLength(rng, samples);
  return channel;
}

psdw::Layer RandomLayer(std::mt19937& rng, int width, int height, bool gray) {
  const std::array<int32_t, 4> rect = Rectangle(rng, width, height, 12);
  psdw::Layer layer;
  layer.top = rect[0], layer.left = rect[1], layer.bottom = rect[2], layer.right = rect[3];
  const int rows = Extent(rect[0], rect[2]), columns = Extent(rect[1], rect[3]);
  if (rng() % 3 != 0) layer.channels.push_back(MakeChannel(rng, -1, Field(rng, rows, columns)));
  for (int16_t c = 0; c < (gray ? 1 : 3); ++c) layer.channels.push_back(MakeChannel(rng, c, Field(rng, rows, columns)));
  if (rng() % 8 == 0) layer.channels.push_back(MakeChannel(rng, 5, Field(rng, rows, columns)));
  if (rng() % 3 == 0) {
    const std::array<int32_t, 4> m = Rectangle(rng, width, height, 12);
    psdw::MaskBlock mask;
    mask.top = std::min(m[0], m[2]), mask.bottom = std::max(m[0], m[2]);
    mask.left = std::min(m[1], m[3]), mask.right = std::max(m[1], m[3]);
    mask.defaultColor = rng() % 2 ? 255 : 0;
    mask.flags = static_cast<uint8_t>(rng() % 8);
    layer.mask = mask;
    layer.channels.push_back(
        MakeChannel(rng, -2, Field(rng, mask.bottom - mask.top, mask.right - mask.left)));
  }
  if (rng() % 4 == 0) {
    auto range = [&] {
      std::array<uint8_t, 4> r;
      for (uint8_t& b : r) b = static_cast<uint8_t>(rng() % 256);
      std::sort(r.begin(), r.end());
      return r;
    };
    layer.ranges.graySource = range();
    layer.ranges.pairs.resize(rng() % 4);
    for (auto& pair : layer.ranges.pairs) {
      const std::array<uint8_t, 4> source = range();
      std::copy(source.begin(), source.end(), pair.begin());
      std::fill(pair.begin() + 4, pair.end(), 9);
    }
  }
  const char* key = kKeys[rng() % kKeys.size()];
  std::copy_n(key, 4, layer.blendKey.begin());
  const uint8_t opacities[] = {255, 0, 128, 200, 1};
  layer.opacity = rng() % 2 ? opacities[rng() % 5] : static_cast<uint8_t>(rng() % 256);
  layer.clipping = rng() % 3 == 0 ? 1 : 0;
  layer.flags = rng() % 7 == 0 ? 2 : 0;
  return layer;
}

// A document of 1 to 7 layers, or none (built from its merged image), gray,
// RGB or indexed, tall enough for several bands.
psdw::Document RandomDocument(std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 6);
  const int width = 1 + static_cast<int>(rng() % 40);
  const int height = 1 + static_cast<int>(rng() % 160);
  const bool gray = kind == 0;
  psdw::Document doc;
  if (kind == 1 || kind == 2) {
    // No layers: the merged image, RGB or indexed, raw or run-length.
    const uint16_t compression = rng() % 2 ? psdw::kRle : psdw::kRaw;
    if (kind == 1) {
      doc = psdw::FlatRgb(height, width, {Field(rng, height, width), Field(rng, height, width),
                                          Field(rng, height, width)}, compression);
    } else {
      Bytes palette(768);
      for (uint8_t& b : palette) b = static_cast<uint8_t>(rng());
      doc = psdw::FlatIndexed(height, width, palette, Field(rng, height, width), compression);
      if (rng() % 2) {
        doc.layers.present = true;
        doc.layers.layers = {psdw::SolidGrayLayer(0, 0, 2, 2, 3, std::nullopt, psdw::kRle)};
        doc.layers.layers[0].channels[0] = MakeChannel(rng, 0, Field(rng, 2, 2));
      }
    }
    return doc;
  }
  doc = gray ? psdw::FlatGray(height, width, psdw::UniformPlane(height, width, 0))
             : psdw::LayeredRgb(height, width, {});
  doc.layers.present = true;
  const int count = 1 + static_cast<int>(rng() % 7);
  for (int i = 0; i < count; ++i) doc.layers.layers.push_back(RandomLayer(rng, width, height, gray));
  return doc;
}

struct Outcome : compose_test::LoadOutcome {
  int nextDraw;  // the generator's next number: equal only after equal draws
};

Outcome Load(const Bytes& bytes, bool reference) {
  psdw::TempFile file(bytes);
  PsdReader reader;
  reader.SetCompositorForm(reference ? CompositorForm::kPerPixelWalk
                                     : CompositorForm::kBandedWideLanes);
  BitmapInfo info;
  info.SetPath(file.CPath());
  std::srand(4242);
  Outcome out;
  static_cast<compose_test::LoadOutcome&>(out) = compose_test::LoadPath(reader, info, [] {});
  out.nextDraw = std::rand();
  return out;
}

void ExpectSameLoad(const Bytes& bytes, const std::string& what) {
  const Outcome reference = Load(bytes, true);
  const Outcome banded = Load(bytes, false);
  ASSERT_EQ(reference.storage == nullptr, banded.storage == nullptr) << what;
  EXPECT_EQ(reference.status, banded.status) << what;
  EXPECT_EQ(reference.error.calls, banded.error.calls) << what;
  EXPECT_EQ(reference.error.form, banded.error.form) << what;
  EXPECT_EQ(0, banded.filesLeftOpen) << what;
  EXPECT_EQ(0, banded.liveStoragesAfter) << what;
  ASSERT_TRUE(reference.pixels == banded.pixels) << what;
  ASSERT_EQ(reference.palette.size(), banded.palette.size()) << what;
  for (size_t i = 0; i < reference.palette.size(); ++i) {
    const PaletteColor& a = reference.palette[i];
    const PaletteColor& b = banded.palette[i];
    ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << what << ": palette entry " << i;
  }
  if (reference.storage != nullptr) {
    EXPECT_EQ(reference.nextDraw, banded.nextDraw) << what << ": dissolve draws differ";
  }
}

TEST(BandedLoad, MatchesTheReferenceOnGeneratedDocuments) {
  std::mt19937 rng(20261222);
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    const Bytes bytes = RandomDocument(rng).Build();
    const std::string what = "document " + std::to_string(round);
    ExpectSameLoad(bytes, what);
    if (HasFatalFailure()) return;
    loaded += compose_test::LoadBytes(bytes).storage != nullptr;
    // The same document with one byte changed past the header, or cut short.
    Bytes changed = bytes;
    const size_t at = 26 + rng() % (bytes.size() - 26);
    if (rng() % 2) {
      changed[at] = static_cast<uint8_t>(rng());
    } else {
      changed.resize(at);
    }
    ExpectSameLoad(changed, what + ", changed at byte " + std::to_string(at));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(loaded, 200) << "most generated documents load";
}

// Dissolve records sharing rows and bands: the numbers are drawn in the
// walk's order whatever the arrangement.
TEST(BandedLoad, DissolveRecordsDrawTheWalksSequence) {
  std::mt19937 rng(99);
  for (int round = 0; round < 20; ++round) {
    psdw::Document doc = psdw::LayeredRgb(150, 20, {psdw::SolidRgbLayer(0, 0, 150, 20, 10, 20, 30)});
    for (int i = 0; i < 3; ++i) {
      const int32_t top = static_cast<int32_t>(rng() % 140);
      psdw::Layer layer = psdw::SolidRgbLayer(top, static_cast<int32_t>(rng() % 10), top + 1 + rng() % 100,
                                              20, 200, 100, 50, static_cast<uint8_t>(rng() % 256),
                                              psdw::kRle);
      layer.channels[0] = MakeChannel(rng, -1, Field(rng, layer.bottom - layer.top, layer.right - layer.left));
      std::copy_n(i == 2 && round % 2 ? "norm" : "diss", 4, layer.blendKey.begin());
      layer.clipping = i == 1 && round % 3 == 0 ? 1 : 0;
      doc.layers.layers.push_back(layer);
    }
    ExpectSameLoad(doc.Build(), "dissolve " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// Where the banded form decodes rows later than the reference reads them,
// a broken row must still fail the load, whether the compositor would use
// the row or not.
TEST(BandedLoad, BrokenRowsFailAsTheReferenceDoes) {
  struct Case {
    const char* what;
    int32_t top, bottom;  // the broken layer's rows on a canvas of 100
    uint8_t flags;
    size_t brokenRow;
  };
  const Case cases[] = {
      {"row inside the canvas", 0, 100, 0, 70},
      {"row above the canvas", -30, 100, 0, 5},
      {"row below the canvas", 0, 140, 0, 120},
      {"row of a hidden layer", 0, 100, 2, 50},
      {"layer starting inside a band", 37, 90, 0, 40},
  };
  for (const Case& c : cases) {
    const int rows = c.bottom - c.top;
    psdw::Layer broken = psdw::SolidRgbLayer(c.top, 0, c.bottom, 16, 1, 2, 3, std::nullopt, psdw::kRle);
    broken.flags = c.flags;
    // Channel 1's row decodes to 15 samples of 16.
    psdw::ByteWriter encoded;
    for (int r = 0; r < rows; ++r) encoded.U16(2);
    for (int r = 0; r < rows; ++r) encoded.U8(static_cast<uint8_t>(r == static_cast<int>(c.brokenRow) ? 242 : 241)).U8(9);
    broken.channels[1].encoded = encoded.Get();
    psdw::Document doc = psdw::LayeredRgb(100, 16, {psdw::SolidRgbLayer(0, 0, 100, 16, 5, 6, 7), broken});
    const Bytes bytes = doc.Build();
    EXPECT_EQ(nullptr, compose_test::LoadBytes(bytes).storage) << c.what;
    ExpectSameLoad(bytes, c.what);
  }
}

// Channels of more run-length bytes than the reader takes in at once, so
// that it reads each of them again and again as the bands move down: a layer
// above the canvas's top, one below its bottom with a mask, rows that stop
// inside their last run, and a row broken near the end of the file.
TEST(BandedLoad, LargeChannelsMatchTheReference) {
  std::mt19937 rng(31);
  const int width = 3000, height = 420;
  auto noisy = [&](int rows, int columns) {
    Plane plane(static_cast<size_t>(rows), Bytes(static_cast<size_t>(columns)));
    for (Bytes& row : plane)
      for (size_t c = 0; c < row.size(); ++c)
        row[c] = rng() % 5 == 0 && c > 0 ? row[c - 1] : static_cast<uint8_t>(rng());
    return plane;
  };
  auto layer = [&](int32_t top, int32_t bottom, bool masked) {
    psdw::Layer l;
    l.top = top, l.bottom = bottom, l.left = 0, l.right = width;
    for (int16_t id = -1; id < 3; ++id) {
      psdw::Channel channel;
      channel.id = id;
      channel.samples = noisy(bottom - top, width);
      channel.compression = psdw::kRle;
      if (id == 1) channel.encoded = LenientRunLength(rng, channel.samples);
      l.channels.push_back(channel);
    }
    if (masked) {
      l.mask = psdw::MaskBlock{top + 10, 100, bottom - 10, width - 100, 0, 0, 0, {}, {}};
      psdw::Channel mask;
      mask.id = -2;
      mask.samples = noisy(bottom - top - 20, width - 200);
      mask.compression = psdw::kRle;
      l.channels.push_back(mask);
    }
    l.opacity = 180;
    return l;
  };
  psdw::Document doc = psdw::LayeredRgb(height, width, {});
  doc.layers.present = true;
  doc.layers.layers = {layer(-40, height, false), layer(30, height + 50, true)};
  const Bytes bytes = doc.Build();
  ASSERT_NE(nullptr, compose_test::LoadBytes(bytes).storage);
  ExpectSameLoad(bytes, "large channels");
  Bytes broken = bytes;
  broken[bytes.size() * 9 / 10] ^= 0x80;
  ExpectSameLoad(broken, "large channels, a byte changed");
}

// Every allocation of a load refused in turn, in documents that take each
// way through it: layered RGB with a mask, a clipping group and rows placed
// by their counts; rows found out of place and scanned again; layered gray;
// a dissolve record; an indexed merged image; a document of its merged image
// alone. The load reports once and hands over no storage, or loads the same
// pixels (a stream left unbuffered, or a load that took its sections again
// with scanned rows), and leaves nothing allocated and no file open.
struct SweepCase {
  const char* what;
  Bytes bytes;
};

std::vector<SweepCase> OutOfMemoryCases() {
  std::mt19937 rng(5);
  psdw::Layer masked = psdw::SolidRgbLayer(1, 0, 7, 8, 200, 100, 50, uint8_t{220}, psdw::kRle);
  masked.mask = psdw::MaskBlock{2, 1, 6, 7, 0, 0, 0, {}, {}};
  masked.channels.push_back(psdw::Channel{-2, psdw::kRle, psdw::PatternPlane(4, 6, 40), {}, {}});
  psdw::Layer clipped = psdw::SolidRgbLayer(0, 2, 8, 6, 10, 240, 30, std::nullopt, psdw::kRle);
  clipped.clipping = 1;
  std::copy_n("mul ", 4, clipped.blendKey.begin());
  clipped.ranges.pairs.assign(3, {{0, 20, 230, 255, 0, 0, 255, 255}});
  psdw::Layer lenient = psdw::SolidRgbLayer(-2, 1, 9, 7, 10, 20, 30, uint8_t{200}, psdw::kRle);
  lenient.channels[1] = MakeChannel(rng, 0, Field(rng, 11, 6));
  lenient.channels[1].compression = psdw::kRle;
  lenient.channels[1].encoded = LenientRunLength(rng, lenient.channels[1].samples);
  psdw::Layer dissolving = psdw::SolidRgbLayer(1, 0, 5, 8, 90, 80, 70, uint8_t{100}, psdw::kRle);
  std::copy_n("diss", 4, dissolving.blendKey.begin());

  psdw::Layer grayBase = psdw::SolidGrayLayer(0, 0, 6, 6, 80, std::nullopt, psdw::kRle);
  psdw::Layer grayMasked = psdw::SolidGrayLayer(1, 1, 5, 6, 200, uint8_t{150});
  std::copy_n("scrn", 4, grayMasked.blendKey.begin());
  grayMasked.mask = psdw::MaskBlock{0, 0, 3, 3, 255, 0, 0, {}, {}};
  grayMasked.channels.push_back(psdw::Channel{-2, psdw::kRaw, psdw::PatternPlane(3, 3), {}, {}});
  psdw::Document gray = psdw::FlatGray(6, 6, psdw::UniformPlane(6, 6, 0));
  gray.layers.present = true;
  gray.layers.layers = {grayBase, grayMasked};

  const std::vector<Plane> rgb = {psdw::PatternPlane(5, 7), psdw::PatternPlane(5, 7, 9),
                                  psdw::PatternPlane(5, 7, 77)};
  const Bytes palette(768, 3);
  return {
      {"layered RGB, mask and clipping",
       psdw::LayeredRgb(8, 8, {psdw::SolidRgbLayer(0, 0, 8, 8, 1, 2, 3, std::nullopt, psdw::kRle),
                               masked, clipped})
           .Build()},
      {"rows out of place",
       psdw::LayeredRgb(8, 8, {psdw::SolidRgbLayer(0, 0, 8, 8, 1, 2, 3, std::nullopt, psdw::kRle), lenient})
           .Build()},
      {"layered gray", gray.Build()},
      {"dissolve", psdw::LayeredRgb(8, 8, {psdw::SolidRgbLayer(0, 0, 8, 8, 1, 2, 3), dissolving}).Build()},
      {"indexed", psdw::FlatIndexed(5, 4, palette, psdw::PatternPlane(5, 4), psdw::kRle).Build()},
      {"merged image only", psdw::FlatRgb(5, 7, rgb, psdw::kRle).Build()},
  };
}

TEST(BandedLoad, EveryFailedAllocationIsReportedAndReleased) {
  if (!psdtest::AllocationFailureAvailable()) GTEST_SKIP() << "allocations cannot fail here";
  compose_test::AttachModuleTexts();
  for (const SweepCase& sweep : OutOfMemoryCases()) {
    SCOPED_TRACE(sweep.what);
    const Bytes& bytes = sweep.bytes;
    std::srand(7);  // the same dissolve numbers for every load
    const compose_test::LoadOutcome whole = compose_test::LoadBytes(bytes);
    ASSERT_NE(nullptr, whole.storage);
    psdw::TempFile file(bytes);
    bool injected = true;
    int refusedLoads = 0;
    for (uint64_t failing = 0; injected; ++failing) {
      SCOPED_TRACE(::testing::Message() << "request " << failing << " fails");
      StandInResetBitmapState();
      const int filesBefore = compose_test::OpenFileCount();
      PsdReader reader;
      BitmapInfo info;
      info.SetPath(file.CPath());
      Bitmap bitmap(StandInManager(), nullptr);
      BMMRES status = 0;
      bool loaded = false;
      std::srand(7);
      std::vector<uint8_t> pixels;
      pixels.reserve(whole.pixels.size());  // no allocation of the test's own under the meter
      psdtest::AllocationCounts counts;
      {
        psdtest::AllocationMeter meter;
        meter.FailRequest(failing);
        BitmapStorage* storage = reader.LoadDocument(&info, &bitmap, &status);
        injected = meter.FailureInjected();
        loaded = storage != nullptr;
        StandInStorageView view = {};
        if (loaded && StandInViewStorage(storage, &view))
          pixels.assign(view.pixels, view.pixels + static_cast<size_t>(view.width) * view.height *
                                                       view.bytesPerPixel);
        delete storage;
        counts = meter.Counts();
      }
      EXPECT_EQ(0, counts.liveBlocks);
      EXPECT_EQ(filesBefore, compose_test::OpenFileCount());
      EXPECT_EQ(loaded ? 0 : 1, StandInLastError()->calls);
      if (loaded) {
        EXPECT_TRUE(pixels == whole.pixels);
      } else {
        EXPECT_NE(0, status);
        ++refusedLoads;
      }
      if (HasFailure()) return;
    }
    EXPECT_GT(refusedLoads, 0) << "no refused allocation made the load fail";
  }
}

}  // namespace
