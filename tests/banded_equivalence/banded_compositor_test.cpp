// The banded compositor, over layer sets held in memory, gives the same
// pixels, and draws the same dissolve numbers in the same order, as the
// per-pixel walk.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "key_list.h"
#include "layer_builder.h"
#include "load_harness.h"
#include "psd/banded_mix.h"
#include "psd/banded_mix_wide.h"
#include "psd/blend_arithmetic.h"
#include "psd/psd_reader.h"
#include "psd_writer.h"
#include "random_rectangle.h"
#include "recording_storage.h"

namespace {

using banded_test::Extent;
using banded_test::Rectangle;

using compose_test::Plane;
using compose_test::RecordingStorage;
using compose_test::SetBuilder;

const std::vector<const char*> kKeys = banded_test::KnownKeysAnd({"Norm", "\0\0\0\0", "xyzw"});

// Smooth field plus noise with flat patches, so that samples hit 0 and 255.
Plane Field(std::mt19937& rng, int rows, int columns) {
  Plane plane = compose_test::Uniform(rows, columns, 0);
  const int kind = static_cast<int>(rng() % 4);
  const int flat = static_cast<int>(rng() % 256);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int v = 0;
      switch (kind) {
        case 0: v = flat; break;
        case 1: v = static_cast<int>(rng() % 256); break;
        case 2: v = (r * 37 + c * 11) % 256; break;
        default: v = (c * 255) / (columns > 1 ? columns - 1 : 1) + static_cast<int>(rng() % 9) - 4;
      }
      plane[r][c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
  return plane;
}

// A set of 1 to 8 records with every kind of weight, for a gray or RGB canvas.
void BuildRandomSet(std::mt19937& rng, SetBuilder& builder, int width, int height, bool gray,
                    const char* forcedKey) {
  const int count = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < count; ++i) {
    const std::array<int32_t, 4> rect = Rectangle(rng, width, height);
    const int rows = Extent(rect[0], rect[2]), columns = Extent(rect[1], rect[3]);
    std::vector<compose_test::ChannelSpec> channels = {{0, Field(rng, rows, columns)}};
    if (!gray) {
      channels.push_back({1, Field(rng, rows, columns)});
      channels.push_back({2, Field(rng, rows, columns)});
    }
    if (rng() % 3 != 0) channels.push_back({-1, Field(rng, rows, columns)});
    const int index = builder.Add(rect[0], rect[1], rect[2], rect[3], channels, gray);
    LayerRecord& record = builder.Record(index);
    const char* key = forcedKey != nullptr ? forcedKey : kKeys[rng() % kKeys.size()];
    std::memcpy(record.blendKey.code, key, 4);
    const uint8_t opacities[] = {255, 0, 128, 200, 1};
    record.opacity = rng() % 2 ? opacities[rng() % 5] : static_cast<uint8_t>(rng() % 256);
    record.clipping = rng() % 3 == 0 ? 1 : 0;
    record.flags = rng() % 6 == 0 ? 2 : 0;

    switch (rng() % 4) {
      case 0: break;  // no mask
      case 1: {       // a mask with any flags, relative or not
        const std::array<int32_t, 4> m = Rectangle(rng, width, height);
        const int32_t top = std::min(m[0], m[2]), bottom = std::max(m[0], m[2]);
        const int32_t left = std::min(m[1], m[3]), right = std::max(m[1], m[3]);
        builder.SetMask(index, top, left, bottom, right, rng() % 2 ? 255 : 0,
                        static_cast<uint8_t>(rng() % 8), Field(rng, bottom - top, right - left));
        break;
      }
      case 2:  // a mask block without a user-mask channel
        builder.SetMask(index, 0, 0, 2, 2, 0, 0, Plane());
        break;
      default:  // a user-mask channel without a mask block
        builder.AddChannel(index, -2, Field(rng, rows, columns));
    }

    if (rng() % 3 == 0) {
      auto range = [&] {
        std::array<uint8_t, 4> r;
        for (uint8_t& b : r) b = static_cast<uint8_t>(rng() % 256);
        if (rng() % 2) std::sort(r.begin(), r.end());
        return r;
      };
      std::vector<std::array<uint8_t, 8>> pairs(rng() % 5);
      for (auto& pair : pairs) {
        const std::array<uint8_t, 4> source = range();
        std::copy(source.begin(), source.end(), pair.begin());
        std::fill(pair.begin() + 4, pair.end(), 7);
      }
      builder.SetRanges(index, range(), pairs);
    }
  }
}

struct Flattened {
  std::vector<BMM_Color_64> pixels;
  int nextDraw;  // the generator's next number: equal only after equal draws
};

// The per-pixel walk, or the banded compositor with or without the wide
// lanes (which this processor may not have: then both banded forms are one).
Flattened Flatten(const LayerSet& set, uint16_t mode, int width, int height, CompositorForm form) {
  PsdReader reader;
  EXPECT_TRUE(compose_test::SetHeader(reader, mode, height, width, mode == 3 ? 3 : 1));
  RecordingStorage storage(width, height, 4321);
  std::srand(12345);
  EXPECT_TRUE(reader.CompositeLayers(set, &storage, LoadContext(form)));
  return {storage.pixels, std::rand()};
}

void ExpectSameFlatten(const LayerSet& set, uint16_t mode, int width, int height,
                       const std::string& what) {
  const Flattened walk = Flatten(set, mode, width, height, CompositorForm::kPerPixelWalk);
  for (const CompositorForm form :
       {CompositorForm::kBandedWideLanes, CompositorForm::kBandedTwoLanes}) {
    const Flattened rows = Flatten(set, mode, width, height, form);
    const std::string how = what + (form == CompositorForm::kBandedWideLanes ? "" : ", two lanes");
    ASSERT_EQ(walk.pixels.size(), rows.pixels.size());
    for (size_t i = 0; i < walk.pixels.size(); ++i) {
      const BMM_Color_64& a = walk.pixels[i];
      const BMM_Color_64& b = rows.pixels[i];
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
          << how << " at x " << i % width << ", y " << i / width << ": walk (" << a.r << ", "
          << a.g << ", " << a.b << "), rows (" << b.r << ", " << b.g << ", " << b.b << ")";
    }
    EXPECT_EQ(walk.nextDraw, rows.nextDraw) << how << ": dissolve draws differ";
  }
}

TEST(BandedCompositor, MatchesThePerPixelWalkOnGeneratedSets) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 400; ++round) {
    const bool gray = round % 4 == 3;
    const int width = 1 + static_cast<int>(rng() % 40), height = 1 + static_cast<int>(rng() % 24);
    SetBuilder builder;
    BuildRandomSet(rng, builder, width, height, gray, nullptr);
    ExpectSameFlatten(builder.Set(), gray ? 1 : 3, width, height,
                      "set " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// Every key over every other, so that each blend meets every weight; the
// canvas is large enough for full-size records to take the blend tables.
TEST(BandedCompositor, MatchesThePerPixelWalkForEveryKey) {
  std::mt19937 rng(7);
  for (const char* key : kKeys) {
    for (int round = 0; round < 6; ++round) {
      SetBuilder builder;
      BuildRandomSet(rng, builder, 72, 60, round % 3 == 2, key);
      ExpectSameFlatten(builder.Set(), round % 3 == 2 ? 1 : 3, 72, 60, std::string("key ") + key);
      if (HasFatalFailure()) return;
    }
  }
}

// A 256 x 256 canvas whose columns are the source and whose rows the
// destination (its three channels apart, so that the overlay's weight varies
// too): a record of the destination and, over it, a record of the source
// with the given transparency, returned.
int AddSourceOverDestination(SetBuilder& builder, const compose_test::Plane& transparency) {
  compose_test::Plane red = compose_test::Uniform(256, 256, 0), green = red, blue = red, source = red;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      red[y][x] = static_cast<uint8_t>(y);
      green[y][x] = static_cast<uint8_t>(y * 7);
      blue[y][x] = static_cast<uint8_t>(255 - y);
      source[y][x] = static_cast<uint8_t>(x);
    }
  }
  builder.Add(0, 0, 256, 256, {{0, red}, {1, green}, {2, blue}});
  return builder.Add(0, 0, 256, 256, {{0, source}, {1, source}, {2, source}, {-1, transparency}});
}

// Every source value over every destination value, for every key, fully
// opaque and half transparent.
TEST(BandedCompositor, EverySourceOverEveryDestination) {
  compose_test::Plane transparency = compose_test::Uniform(256, 256, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) transparency[y][x] = x % 2 ? 255 : 128;
  for (const char* key : kKeys) {
    if (std::memcmp(key, "diss", 4) == 0) continue;  // draws: covered above
    SetBuilder builder;
    const int top = AddSourceOverDestination(builder, transparency);
    std::memcpy(builder.Record(top).blendKey.code, key, 4);
    ExpectSameFlatten(builder.Set(), 3, 256, 256, std::string("key ") + key);
    if (HasFatalFailure()) return;
  }
}

// The mix of one channel over every source and destination value, for
// alphas around and below the least for which the short form of the mix is
// taken, just past 1 and just below 0 (as rounded weights give them), and
// for the span where one column's alpha is below the least: always
// trunc((1 - a) x d + s x a) to the bit.
TEST(SpanMix, EveryDestinationAndSourceAtEveryKindOfAlpha) {
  std::vector<float> alphas = {0.0f, 1.0f, 0.5f, std::nextafter(1.0f, 0.0f), 1.0f / 255.0f,
                               std::ldexp(1.0f, -21), std::nextafter(std::ldexp(1.0f, -21), 0.0f),
                               std::nextafter(std::ldexp(1.0f, -21), 1.0f), std::ldexp(1.0f, -30),
                               std::ldexp(1.0f, -35), 1e-12f, 2.4e-10f, 6.03e-8f,
                               std::nextafter(1.0f, 2.0f), -1e-8f};
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i) alphas.push_back(std::ldexp(static_cast<float>(rng() % 1000000) / 1e6f, -static_cast<int>(rng() % 40)));
  std::vector<uint8_t> source(256);
  for (int s = 0; s < 256; ++s) source[s] = static_cast<uint8_t>(s);
  for (const float a : alphas) {
    for (const bool oneFaintColumn : {false, true}) {
      std::vector<double> alpha(256, a), keep(256, 1.0 - static_cast<double>(a));
      if (oneFaintColumn) alpha[77] = std::ldexp(1.0, -40), keep[77] = 1.0 - alpha[77];
      for (int d = 0; d < 256; ++d) {
        std::vector<int32_t> destination(256, d);
        banded_mix::MixChannel(destination.data(), source.data(), alpha.data(), 0, 256,
                               banded_mix::AllowDifferenceForm(alpha.data(), 256));
        for (int s = 0; s < 256; ++s) {
          const int expected = static_cast<int>(keep[s] * d + static_cast<double>(s) * alpha[s]) & 0xFF;
          ASSERT_EQ(expected, destination[s]) << "alpha " << alpha[s] << ", d " << d << ", s " << s;
        }
      }
    }
  }
}

// The wide lanes keep their own copies of the blends (see banded_mix_wide.cpp):
// each, over every source and destination value, at full alpha (the blend
// itself) and at fractions of it, gives the shared blend's mix.
TEST(SpanMixWide, CopiesGiveTheSharedBlends) {
  if (!banded_mix_wide::Available()) GTEST_SKIP() << "no 256-bit lanes on this processor";
  struct Case {
    banded_mix_wide::Blend blend;
    int (*formula)(int s, int d, double w, float u);
  };
  const Case cases[] = {
      {banded_mix_wide::kNormal, [](int s, int, double, float) { return s; }},
      {banded_mix_wide::kMultiply, [](int s, int d, double, float) { return blend::Multiply(s, d); }},
      {banded_mix_wide::kScreen, [](int s, int d, double, float) { return blend::Screen(s, d); }},
      {banded_mix_wide::kOverlay, blend::Overlay},
  };
  std::vector<uint8_t> source(256);
  for (int s = 0; s < 256; ++s) source[s] = static_cast<uint8_t>(s);
  const uint8_t* const sources[3] = {source.data(), source.data(), source.data()};
  for (const Case& c : cases) {
    for (const double a : {1.0, 0.5, static_cast<double>(0.3f)}) {
      for (int d = 0; d < 256; ++d) {
        // The channels apart, so that the overlay's weight varies too.
        const int start[3] = {d, (d * 7) & 0xFF, 255 - d};
        std::vector<int32_t> channels[3];
        for (int k = 0; k < 3; ++k) channels[k].assign(256, start[k]);
        int32_t* const destination[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
        ASSERT_EQ(256, banded_mix_wide::MixConstant(c.blend, destination, sources, 256, a));
        const double w = blend::OverlayWeight(start[0], start[1], start[2]);
        const float u = blend::OverlayComplement(w);
        for (int k = 0; k < 3; ++k) {
          for (int s = 0; s < 256; ++s) {
            const uint8_t blended = static_cast<uint8_t>(c.formula(s, start[k], w, u));
            const int expected = static_cast<int>((1.0 - a) * start[k] + static_cast<double>(blended) * a) & 0xFF;
            ASSERT_EQ(expected, channels[k][s])
                << "blend " << c.blend << ", alpha " << a << ", d " << start[k] << ", s " << s;
          }
        }
      }
    }
  }
}

// The faint end of alpha, where a short form of the mix stops being exact:
// opacity 1 under transparency and mask samples of a few units gives alphas
// from about 6e-8 to 2e-5, some rows wholly above 2^-21 and some not; a mask
// block without a channel gives its default colour as one weight for the
// whole record. Every source over every destination again, for a key of
// each form.
TEST(BandedCompositor, FaintAlphasMixAsTheWalkDoes) {
  compose_test::Plane transparency = compose_test::Uniform(256, 256, 0), mask = transparency;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      transparency[y][x] = static_cast<uint8_t>(1 + (y / 16) % 4);
      mask[y][x] = static_cast<uint8_t>(1 + y % 16);
    }
  }
  struct Case {
    const char* what;
    bool maskChannel;  // the mask samples above; otherwise a block of default colour 1
    uint8_t opacity;
  };
  const Case cases[] = {{"mask samples", true, 1}, {"mask samples, opacity 3", true, 3},
                        {"default colour only", false, 1}, {"default colour only, opacity 255", false, 255}};
  for (const Case& c : cases) {
    for (const char* key : {"norm", "mul ", "scrn", "over", "dark", "diff"}) {
      SetBuilder builder;
      const int top = AddSourceOverDestination(builder, transparency);
      std::memcpy(builder.Record(top).blendKey.code, key, 4);
      builder.Record(top).opacity = c.opacity;
      builder.SetMask(top, 0, 0, 256, 256, c.maskChannel ? 0 : 1, 0, c.maskChannel ? mask : Plane());
      ExpectSameFlatten(builder.Set(), 3, 256, 256, std::string(c.what) + ", key " + key);
      if (HasFatalFailure()) return;
    }
  }
}

// Dissolve draws: one record or two sharing rows, in any arrangement, draw
// as the walk does.
TEST(BandedCompositor, DissolveDrawsTheSameSequence) {
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    SetBuilder builder;
    builder.AddSolid(0, 0, 12, 20, 10, 20, 30);
    const int a = builder.AddSolid(2, 10, 9, 20, 200, 100, 50, static_cast<int>(rng() % 256));
    const int b = builder.AddSolid(static_cast<int32_t>(rng() % 12), 0, 12, 14, 90, 180, 250,
                                   static_cast<int>(rng() % 256));
    std::memcpy(builder.Record(a).blendKey.code, "diss", 4);
    std::memcpy(builder.Record(b).blendKey.code, round % 2 ? "diss" : "norm", 4);
    builder.Record(b).opacity = static_cast<uint8_t>(rng() % 256);
    ExpectSameFlatten(builder.Set(), 3, 20, 12, "dissolve " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// Real documents from other tools, loaded end to end both ways.
TEST(BandedCompositor, MatchesThePerPixelWalkOnCorpusDocuments) {
  const std::string folder = PLUGINS_CORPUS_DIR;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".psd") == 0) names.push_back(name);
  }
  closedir(dir);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    compose_test::LoadOutcome outcomes[2];
    for (int perPixel = 0; perPixel < 2; ++perPixel) {
      PsdReader reader;
      reader.SetCompositorForm(perPixel != 0 ? CompositorForm::kPerPixelWalk
                                             : CompositorForm::kBandedWideLanes);
      BitmapInfo info;
      info.SetPath((folder + "/" + name).c_str());
      std::srand(1);
      outcomes[perPixel] = compose_test::LoadPath(reader, info, [] {});
    }
    EXPECT_EQ(outcomes[0].status, outcomes[1].status) << name;
    EXPECT_TRUE(outcomes[0].pixels == outcomes[1].pixels) << name;
  }
}

}  // namespace
