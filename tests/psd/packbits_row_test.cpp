// The PackBits row decoders, from the stream and from memory, against
// hand-made rows and the writer's encoding: where each row ends, and the
// refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "psd/packbits_row.h"
#include "psd_writer.h"

namespace {

// The block decoder against hand-made rows: where each row ends, and the
// refusals.
TEST(PackBitsRow, DecodesRowsAndEndsWhereTheRulesSay) {
  struct Case {
    const char* what;
    psdw::Bytes bytes;  // the rows' bytes followed by a marker byte 0xEE
    std::vector<uint16_t> counts;
    uint32_t width;
    bool ok;
    psdw::Bytes samples;  // every row's samples, one after the other
  };
  psdw::Bytes longLiteral = {127};
  for (int i = 0; i < 128; ++i) longLiteral.push_back(static_cast<uint8_t>(i));
  psdw::Bytes longSamples(longLiteral.begin() + 1, longLiteral.end());
  const Case cases[] = {
      {"literal, repeat, empty run", {2, 1, 2, 3, 0xFE, 9, 128, 0xEE}, {7}, 6, true, {1, 2, 3, 9, 9, 9}},
      {"128 literal bytes", longLiteral, {129}, 128, true, longSamples},
      {"128 copies and 2 copies", {129, 5, 255, 6}, {4}, 130, true, {}},
      {"last run reaches past the count", {0xFD, 4, 1, 7, 8, 0xFF, 3}, {1, 4}, 4, true,
       {4, 4, 4, 4, 7, 8, 3, 3}},
      {"literal reaches past the count", {3, 1, 2, 3, 4, 0xFF, 5}, {2, 1}, 4, false, {}},
      {"nine samples of ten", {0xF8, 1}, {2}, 10, false, {}},
      {"run would pass the width", {0xF6, 1, 0, 2}, {4}, 10, false, {}},
      {"count 0 with samples to hold", {0xFF, 1}, {0}, 2, false, {}},
      {"count 0, width 0", {0xEE}, {0, 0}, 0, true, {}},
      {"short read", {5, 1, 2}, {6}, 6, false, {}},
  };
  for (const Case& c : cases) {
    psdw::Bytes file = c.bytes;
    if (file.empty() || file.back() != 0xEE) file.push_back(0xEE);
    psdw::TempFile temp(file);
    FILE* stream = std::fopen(temp.CPath(), "rb");
    ASSERT_NE(nullptr, stream);
    psdw::Bytes decoded;
    bool ok = true;
    for (uint16_t count : c.counts) {
      std::vector<uint8_t> row(c.width + 1, 0xAB);
      ok = DecodePackBitsRow(stream, count, c.width ? row.data() : nullptr, c.width);
      if (!ok) break;
      EXPECT_EQ(0xAB, row[c.width]) << c.what << ": wrote past the row";
      decoded.insert(decoded.end(), row.begin(), row.begin() + c.width);
    }
    EXPECT_EQ(c.ok, ok) << c.what;
    if (c.ok && ok) {
      if (!c.samples.empty()) {
        EXPECT_EQ(c.samples, decoded) << c.what;
      }
      EXPECT_EQ(0xEE, std::fgetc(stream)) << c.what << ": the next row starts elsewhere";
    }
    std::fclose(stream);
  }
}

// Rows longer than the decoder's buffer, with runs across its boundary.
TEST(PackBitsRow, LongRowsMatchTheirEncoding) {
  std::mt19937 rng(5);
  for (uint32_t width : {4095u, 4096u, 9000u, 65535u}) {
    psdw::Bytes row(width);
    for (uint32_t i = 0; i < width; ++i)
      row[i] = static_cast<uint8_t>(i % 700 < 300 ? rng() % 256 : (i / 50) % 256);
    psdw::Bytes encoded = psdw::PackBits(row);
    ASSERT_LE(encoded.size(), 65535u);
    encoded.push_back(0xEE);
    psdw::TempFile temp(encoded);
    FILE* stream = std::fopen(temp.CPath(), "rb");
    ASSERT_NE(nullptr, stream);
    psdw::Bytes decoded(width);
    EXPECT_TRUE(DecodePackBitsRow(stream, static_cast<uint16_t>(encoded.size() - 1),
                                  decoded.data(), width));
    EXPECT_EQ(row, decoded) << width;
    EXPECT_EQ(0xEE, std::fgetc(stream));
    std::fclose(stream);
  }
}

// Rows held in memory, wide enough for the decoder's unchecked runs: long
// and short literals and repeats, empty runs, and rows that end a sample
// short, a sample long or a byte early.
TEST(PackBitsRow, WideRowsInMemoryMatchTheirEncoding) {
  std::mt19937 rng(12);
  for (uint32_t width : {145u, 150u, 160u, 300u, 1000u, 4096u, 30000u}) {
    for (int round = 0; round < 20; ++round) {
      psdw::Bytes row(width);
      for (uint32_t i = 0; i < width;) {
        const uint32_t stretch = std::min<uint32_t>(width - i, 1 + rng() % (rng() % 4 ? 8 : 300));
        const bool repeat = rng() % 2 == 0;
        const uint8_t value = static_cast<uint8_t>(rng());
        for (uint32_t k = 0; k < stretch; ++k) row[i + k] = repeat ? value : static_cast<uint8_t>(rng());
        i += stretch;
      }
      const psdw::Bytes plain = psdw::PackBits(row);
      psdw::Bytes encoded;  // the same runs, with empty runs between some of them
      for (size_t at = 0; at < plain.size();) {
        if (rng() % 5 == 0) encoded.push_back(128);
        const size_t run = plain[at] < 128 ? plain[at] + 2u : 2u;
        encoded.insert(encoded.end(), plain.begin() + static_cast<long>(at),
                       plain.begin() + static_cast<long>(at + run));
        at += run;
      }
      const uint32_t extent = static_cast<uint32_t>(encoded.size());
      encoded.resize(extent + kPackBitsSlack, 0x55);
      psdw::Bytes decoded(width + 1 + kPackBitsSlack, 0xAB);
      const std::string what = "width " + std::to_string(width) + ", round " + std::to_string(round);
      ASSERT_TRUE(DecodePackBitsBytes(encoded.data(), extent, decoded.data(), width)) << what;
      EXPECT_TRUE(std::equal(row.begin(), row.end(), decoded.begin())) << what;
      EXPECT_FALSE(DecodePackBitsBytes(encoded.data(), extent, decoded.data(), width - 1)) << what;
      EXPECT_FALSE(DecodePackBitsBytes(encoded.data(), extent, decoded.data(), width + 1)) << what;
      EXPECT_FALSE(DecodePackBitsBytes(encoded.data(), extent - 1, decoded.data(), width)) << what;
    }
  }
}

}  // namespace
