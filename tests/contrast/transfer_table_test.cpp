// The contrast curve's numbers at the settings that shape it most.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "contrast/contrast_filter.h"

namespace {

std::vector<uint16_t> TableFor(float contrast) {
  ContrastFilter filter;
  filter.settings.contrast = contrast;
  EXPECT_EQ(filter.BuildTransferTable(), 1);
  EXPECT_NE(filter.transferTable.Get(), nullptr);
  if (filter.transferTable.Get() == nullptr) return {};
  return std::vector<uint16_t>(filter.transferTable.Get(), filter.transferTable.Get() + kTransferTableSize);
}

struct Entry {
  int index;
  uint16_t value;
};

void ExpectEntries(const std::vector<uint16_t>& table, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) EXPECT_EQ(table[e.index], e.value) << "entry " << e.index;
}

// Counts entries in [first, last] that differ from `value`.
int CountOther(const std::vector<uint16_t>& table, int first, int last, uint16_t value) {
  int other = 0;
  for (int i = first; i <= last; ++i) other += table[i] != value;
  return other;
}

TEST(TransferTable, HalfContrastSteepRunThenJoinThenWhite) {
  const std::vector<uint16_t> table = TableFor(0.5f);
  ASSERT_EQ(table.size(), 65536u);
  ExpectEntries(table, {{0, 0}, {1, 1}, {2, 2}, {3, 4},
                       // 8,118 and 16,237 only with the rise rounded to single once
                       // (8,119 and 16,238 in double); 816 only with the running sum
                       // kept in double (815).
                       {577, 816}, {5741, 8118}, {11482, 16237},
                       {32766, 46338}, {32767, 46339}, {32768, 65535}});
  EXPECT_EQ(CountOther(table, 32768, 65535, 65535), 0);
}

// n = 19,660: the joining run starts where the steep run left off and rises
// past white well before its end, from where it holds 65,535.
TEST(TransferTable, JoiningRunCarriesOnAndHoldsAtWhite) {
  const std::vector<uint16_t> table = TableFor(0.3f);
  ASSERT_EQ(table.size(), 65536u);
  ExpectEntries(table, {{19659, 35892}, {19660, 35894}, {19661, 35896}, {31516, 65533}});
  EXPECT_EQ(CountOther(table, 31517, 65535, 65535), 0);
}

TEST(TransferTable, FullContrastLeavesOnlyBlackBelowWhite) {
  const std::vector<uint16_t> table = TableFor(1.0f);
  ASSERT_EQ(table.size(), 65536u);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(CountOther(table, 1, 65535, 65535), 0);
}

TEST(TransferTable, MinusHalfFlattensToMiddleGrey) {
  const std::vector<uint16_t> table = TableFor(-0.5f);
  ASSERT_EQ(table.size(), 65536u);
  EXPECT_EQ(CountOther(table, 0, 32767, 32767), 0);
  EXPECT_EQ(CountOther(table, 32768, 65535, 32768), 0);
}

TEST(TransferTable, MinusOneReversesTheScale) {
  const std::vector<uint16_t> table = TableFor(-1.0f);
  ASSERT_EQ(table.size(), 65536u);
  int wrong = 0;
  for (int64_t i = 0; i < 65536; ++i) {
    // trunc(65535 - i * 65534 / 65536), exact in integers (the value stays positive).
    const int64_t expected = (int64_t{65535} * 65536 - i * 65534) / 65536;
    if (table[i] != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(table[0], 65535);
  EXPECT_EQ(table[1], 65534);
  EXPECT_EQ(table[65535], 1);
}

TEST(TransferTable, ZeroContrastIsTheIdentity) {
  const std::vector<uint16_t> table = TableFor(0.0f);
  ASSERT_EQ(table.size(), 65536u);
  int wrong = 0;
  for (int i = 0; i < 65536; ++i) wrong += table[i] != i;
  EXPECT_EQ(wrong, 0);
}

// A loaded block may carry any contrast; the curve is built from the nearest
// value in -1..1 (0 for one that is not a number), never past the table's end.
TEST(TransferTable, OutOfRangeContrastWorksAsTheNearestLimit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float loaded;
    float workingAs;
  } cases[] = {{1.5f, 1.0f}, {1e30f, 1.0f}, {inf, 1.0f},  {-1.0001f, -1.0f},
               {-7.0f, -1.0f}, {-inf, -1.0f}, {nan, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(TableFor(c.loaded), TableFor(c.workingAs)) << "contrast " << c.loaded;
  }
}

TEST(TransferTable, RebuildingReplacesTheTable) {
  ContrastFilter filter;
  filter.settings.contrast = 1.0f;
  ASSERT_EQ(filter.BuildTransferTable(), 1);
  filter.settings.contrast = -1.0f;
  ASSERT_EQ(filter.BuildTransferTable(), 1);
  EXPECT_EQ(filter.transferTable.Get()[0], 65535);
  EXPECT_EQ(filter.transferTable.Get()[65535], 1);
}

}  // namespace
