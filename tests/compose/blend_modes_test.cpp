// BlendPixel: every key's formula at the values where its rounding shows, the
// alpha, the mix, and the draws of "diss".
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "psd/blend_keys.h"
#include "psd/psd_reader.h"

namespace {

struct Rgb {
  int r, g, b;
};

const float kC = 0.003921569f;

BlendKey Key(const char* code) {
  BlendKey key;
  std::memcpy(key.code, code, 4);
  return key;
}

struct Weights {
  float range = 1.0f, transparency = 1.0f, mask = 1.0f, opacity = 1.0f;
};

Rgb Blend(const char* key, Rgb dest, Rgb src, Weights w = Weights()) {
  PsdReader reader;
  BMM_Color_64 pixel = {static_cast<uint16_t>(dest.r), static_cast<uint16_t>(dest.g),
                        static_cast<uint16_t>(dest.b), 4321};
  EXPECT_EQ(1, reader.BlendPixel(Key(key), &pixel, w.range, w.transparency, w.mask, w.opacity,
                                 static_cast<uint8_t>(src.r), static_cast<uint8_t>(src.g),
                                 static_cast<uint8_t>(src.b)));
  EXPECT_EQ(4321, pixel.a) << "alpha word is never touched";
  return {pixel.r, pixel.g, pixel.b};
}

struct BlendCase {
  const char* key;
  Rgb dest, src, expected;
};

class KeyTable : public ::testing::TestWithParam<BlendCase> {};

TEST_P(KeyTable, FullAlphaTakesTheBlendedSource) {
  const BlendCase& c = GetParam();
  const Rgb out = Blend(c.key, c.dest, c.src);
  EXPECT_EQ(c.expected.r, out.r);
  EXPECT_EQ(c.expected.g, out.g);
  EXPECT_EQ(c.expected.b, out.b);
}

// The numbers where each formula's truncation and constants matter.
const BlendCase kCases[] = {
    {"norm", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    {"dark", {100, 50, 7}, {50, 100, 7}, {50, 50, 7}},
    {"lite", {100, 50, 7}, {50, 100, 7}, {100, 100, 7}},
    {"mul ", {255, 255, 0}, {255, 128, 200}, {255, 128, 0}},
    {"mul ", {254, 1, 128}, {254, 254, 128}, {253, 0, 64}},
    // 255 - 255 * 255 * c lies just below 0 and truncates to 0, not -1.
    {"scrn", {0, 0, 37}, {0, 128, 255}, {0, 127, 255}},
    {"diff", {250, 10, 77}, {10, 250, 77}, {240, 240, 0}},
    {"hLit", {77, 0, 200}, {128, 255, 0}, {77, 253, 0}},
    {"sLit", {77, 0, 200}, {128, 255, 0}, {77, 63, 150}},
    {"over", {0, 0, 0}, {255, 128, 9}, {0, 0, 0}},
    {"over", {255, 255, 255}, {0, 0, 0}, {255, 255, 255}},
    {"over", {128, 128, 128}, {128, 128, 128}, {127, 127, 127}},
    // Exchanges of hue, saturation and value that hold for any consistent
    // pair of conversions.
    {"hue ", {0, 0, 255}, {255, 0, 0}, {255, 0, 0}},
    {"sat ", {255, 0, 0}, {128, 128, 128}, {255, 255, 255}},
    {"lum ", {255, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"colr", {0, 0, 128}, {0, 255, 0}, {0, 128, 0}},
    // At full transparency nothing is drawn and "diss" blends as "norm".
    {"diss", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    // Keys the reader doesn't know blend as "norm".
    {"xyzw", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    {"MUL ", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    {"hlit", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    {"mul\0", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
    {"\0\0\0\0", {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
};

std::string CaseName(const ::testing::TestParamInfo<BlendCase>& info) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const char ch = info.param.key[i];
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(kCases), CaseName);

// A key added to the reader's table comes with the values its formula gives.
TEST(KeyTableCoverage, EveryKnownKeyHasAnExpectedValue) {
  for (const BlendKeyEntry& entry : kBlendKeys) {
    bool found = false;
    for (const BlendCase& c : kCases) found = found || std::memcmp(c.key, entry.code, 4) == 0;
    EXPECT_TRUE(found) << '"' << entry.code << "\" has no case in kCases";
  }
}

TEST(BlendAlpha, OpacityOfFullSampleIsExactlyOne) {
  Weights w;
  w.opacity = static_cast<float>(255 * static_cast<double>(kC));
  ASSERT_EQ(1.0f, w.opacity);
  const Rgb out = Blend("norm", {1, 2, 3}, {254, 253, 252}, w);
  EXPECT_EQ(254, out.r);
  EXPECT_EQ(253, out.g);
  EXPECT_EQ(252, out.b);
}

TEST(BlendAlpha, EachWeightAtZeroLeavesTheAccumulator) {
  for (int which = 0; which < 4; ++which) {
    Weights w;
    float* fields[] = {&w.range, &w.transparency, &w.mask, &w.opacity};
    *fields[which] = 0.0f;
    const Rgb out = Blend("scrn", {11, 22, 33}, {200, 100, 0}, w);
    EXPECT_EQ(11, out.r) << which;
    EXPECT_EQ(22, out.g) << which;
    EXPECT_EQ(33, out.b) << which;
  }
}

TEST(BlendAlpha, HalfAlphaMixesByTruncation) {
  Weights w;
  w.opacity = static_cast<float>(128 * static_cast<double>(kC));  // 0.5019608
  const Rgb out = Blend("norm", {100, 0, 255}, {200, 255, 0}, w);
  EXPECT_EQ(150, out.r);
  EXPECT_EQ(128, out.g);  // 255 × 0.5019608 = 128.0000
  EXPECT_EQ(126, out.b);  // 255 × 0.4980392 = 126.99999
}

TEST(BlendAlpha, AlphaIsTheProductOfAllFourWeights) {
  // 0.5 × 0.5 × 1 × 1 = 0.25: 0 × 0.75 + 200 × 0.25 = 50.
  Weights w;
  w.range = 0.5f;
  w.transparency = 0.5f;
  EXPECT_EQ(50, Blend("norm", {0, 0, 0}, {200, 200, 200}, w).r);
  Weights v;
  v.mask = 0.5f;
  v.opacity = 0.5f;
  EXPECT_EQ(50, Blend("norm", {0, 0, 0}, {200, 200, 200}, v).r);
}

TEST(BlendAlpha, SlightlyNegativeAlphaKeepsTheDestination) {
  // An inverted mask sample of 255 gives a weight of 1 - 255 × c < 0.
  Weights w;
  w.mask = static_cast<float>(1.0 - 255 * static_cast<double>(kC));
  ASSERT_LT(w.mask, 0.0f);
  const Rgb out = Blend("norm", {0, 255, 128}, {255, 0, 9}, w);
  EXPECT_EQ(0, out.r);
  EXPECT_EQ(255, out.g);
  EXPECT_EQ(128, out.b);
}

// "diss" draws from rand(), taken to 0..32767: the tests seed it and replay
// the sequence to know what each call drew.
class Dissolve : public ::testing::Test {
 protected:
  static int Nth(unsigned seed, int n) {
    std::srand(seed);
    int value = 0;
    for (int i = 0; i <= n; ++i) value = std::rand();
    return value;
  }
  // A value of rand() taken to 0..32767, as the blend takes it.
  static int Scaled(int value) {
    return static_cast<int>(static_cast<unsigned>(value) /
                            ((static_cast<unsigned>(RAND_MAX) + 1u) / 32768u));
  }
  static int Drawn(unsigned seed, int n) { return Scaled(Nth(seed, n)); }
};

TEST_F(Dissolve, FullTransparencyWeightDrawsNothing) {
  std::srand(11);
  Weights w;
  w.opacity = 0.5f;
  const Rgb out = Blend("diss", {0, 0, 0}, {200, 100, 50}, w);
  EXPECT_EQ(100, out.r);  // alpha from the weights, no draw
  EXPECT_EQ(50, out.g);
  const int next = std::rand();  // drawn before Nth reseeds
  EXPECT_EQ(Nth(11, 0), next) << "no number was drawn";
}

TEST_F(Dissolve, ZeroTransparencyWeightNeverDraws) {
  std::srand(5);
  Weights w;
  w.transparency = 0.0f;
  for (int i = 0; i < 3000; ++i) {
    const Rgb out = Blend("diss", {1, 2, 3}, {200, 100, 50}, w);
    ASSERT_EQ(1, out.r) << "call " << i;
  }
  const int next = std::rand();  // drawn before Nth reseeds
  EXPECT_EQ(Nth(5, 3000), next) << "one number drawn per call";
}

TEST_F(Dissolve, DrawsFullyWhereTheNumberIsBelowTheWeight) {
  const unsigned seed = 99;
  Weights w;
  w.transparency = 0.25f;
  w.opacity = 0.5f;
  int drawn = 0;
  for (int i = 0; i < 400; ++i) {
    const bool expectDraw = Drawn(seed, i) < 0.25 * 32767.0;
    std::srand(seed);
    for (int k = 0; k < i; ++k) std::rand();
    const Rgb out = Blend("diss", {0, 0, 0}, {200, 100, 50}, w);
    // Drawn: the transparency weight drops out, opacity still weighs (0.5).
    EXPECT_EQ(expectDraw ? 100 : 0, out.r) << "call " << i;
    drawn += expectDraw;
  }
  EXPECT_GT(drawn, 50);
  EXPECT_LT(drawn, 150);
}

// A draw of 0 is not below a weight of 0: a fully transparent pixel stays
// undrawn even there, while the least weight above 0 draws.
TEST_F(Dissolve, DrawOfZeroDrawsOnlyAboveZeroWeight) {
  const unsigned seed = 7;
  int before = -1;  // draws that come before the first 0
  std::srand(seed);
  for (int i = 0; i < (1 << 22) && before < 0; ++i) {
    if (Scaled(std::rand()) == 0) before = i;
  }
  ASSERT_GE(before, 0) << "no draw of 0 in this sequence";
  const struct {
    float transparency;
    int expectedRed;
  } cases[] = {{0.0f, 1}, {0.0001f, 200}};
  for (const auto& c : cases) {
    std::srand(seed);
    for (int k = 0; k < before; ++k) std::rand();
    Weights w;
    w.transparency = c.transparency;
    EXPECT_EQ(c.expectedRed, Blend("diss", {1, 2, 3}, {200, 100, 50}, w).r) << c.transparency;
  }
}

}  // namespace
