/*
 * Feeds damaged variants of a document to a visitor and checks how a load of one ends.
 * ForEachMutation and ForEachPrefix build the variants one at a time, each with a text naming the
 * change; a visitor that passes them to CheckedLoad gets each load checked and tallied. Variants
 * depend only on the arguments, so a failure's text leads back to its bytes. Both generators stop
 * once the running test has a failure.
 */
#include "document_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "allocation_meter.h"
#include "document_fields.h"
#include "host/standin.h"
#include "load_harness.h"
#include "memory_file.h"

namespace regression {

namespace {

uint32_t SeedOf(const std::string& name) {
  uint32_t hash = 2166136261u;  // FNV-1a: the same seed for the same name everywhere
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Writes the low `width` bytes of the value, highest first: 0x1234 at width 2 gives 0x12, then
// 0x34. The field must lie inside the bytes.
void Store(psdw::Bytes& bytes, const Field& field, uint32_t value) {
  for (int i = 0; i < field.width; ++i)
    bytes[field.offset + static_cast<size_t>(i)] =
        static_cast<uint8_t>(value >> (8 * (field.width - 1 - i)));
}

uint32_t Load(const psdw::Bytes& bytes, const Field& field) {
  uint32_t value = 0;
  for (int i = 0; i < field.width; ++i) value = (value << 8) | bytes[field.offset + static_cast<size_t>(i)];
  return value;
}

}  // namespace

bool CheckedLoad(const psdw::Bytes& bytes, const std::string& what, SweepCounts& counts) {
  static fuzz::AnonymousFile file;
  compose_test::AttachModuleTexts();
  EXPECT_TRUE(file.Fill(bytes.data(), bytes.size())) << what;
  bool loaded = false;
  psdtest::AllocationCounts allocations;
  {
    // The meter outlives the reader, the info and the outcome, which are destroyed at the inner
    // brace. Counts taken earlier would report what they still hold as leaked.
    psdtest::AllocationMeter meter;
    {
      PsdReader reader;
      BitmapInfo info;
      info.SetPath(file.Path());
      const compose_test::LoadOutcome out =
          compose_test::LoadPath(reader, info, [] { StandInSetReserveLimit(kSweepReserveLimit); });
      EXPECT_EQ(0, out.filesLeftOpen) << what;
      EXPECT_EQ(0, out.liveStoragesAfter) << what;
      EXPECT_EQ(0, StandInOutOfBoundsCount()) << what;
      loaded = out.storage != nullptr;
      if (loaded) {
        EXPECT_EQ(0, out.status) << what;
        EXPECT_EQ(0, out.error.calls) << what;
      } else {
        EXPECT_NE(0, out.status) << what;
        EXPECT_EQ(1, out.error.calls) << what;
      }
    }
    allocations = meter.Counts();
  }
  if (psdtest::AllocationMeterAvailable()) {
    EXPECT_EQ(0, allocations.liveBlocks) << what << ": leaked";
  }
  ++counts.loads;
  ++(loaded ? counts.loaded : counts.refused);
  return loaded;
}

void ForEachMutation(const psdw::Bytes& document, const std::string& name, int count,
                     const VariantVisitor& visit, size_t fieldLimit) {
  if (document.empty()) return;
  std::mt19937 random(SeedOf(name));
  for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
    psdw::Bytes mutated = document;
    const size_t position = random() % mutated.size();
    const uint8_t old = mutated[position];
    // The list draws its random byte even when another choice wins, so each mutation takes three
    // draws; changing that shifts the later variants. A choice can equal the old byte.
    const uint8_t choices[] = {static_cast<uint8_t>(random()), 0, 255, 0x80, 0x7F,
                               static_cast<uint8_t>(old ^ 1), static_cast<uint8_t>(old + 1),
                               static_cast<uint8_t>(old - 1)};
    mutated[position] = choices[random() % 8];
    visit(name + ": byte " + std::to_string(position) + " = " + std::to_string(mutated[position]),
          mutated);
  }
  const std::vector<Field> all = LengthFields(document);
  std::vector<Field> fields;
  // With 10 fields and a limit of 4 this takes fields 0, 2, 5 and 7.
  for (size_t i = 0; i < all.size() && i < fieldLimit; ++i)
    fields.push_back(all[all.size() <= fieldLimit ? i : i * all.size() / fieldLimit]);
  for (const Field& field : fields) {
    const uint32_t value = Load(document, field);
    const uint32_t top = field.width == 4 ? 0xFFFFFFFFu : (1u << (8 * field.width)) - 1;
    const uint32_t half = (top >> 1) + 1;
    // Cut to the field's width on use: 0 minus 1 becomes top, and 0x9000 doubled in 2 bytes
    // becomes 0x2000.
    const uint32_t values[] = {0, 1, value - 1, value + 1, value * 2, half - 1, half, top};
    for (uint32_t v : values) {
      if (::testing::Test::HasFailure()) return;
      psdw::Bytes mutated = document;
      Store(mutated, field, v & top);
      visit(name + ": field at " + std::to_string(field.offset) + " = " + std::to_string(v & top),
            mutated);
    }
  }
}

void ForEachPrefix(const psdw::Bytes& document, const std::string& name, size_t everyBelow,
                   int spread, const VariantVisitor& visit, size_t part, size_t parts) {
  const size_t size = document.size();
  size_t index = 0;
  // Skipped lengths are counted too, which keeps the parts disjoint: part 1 of 3 takes the lengths
  // at index 1, 4, 7 and so on. `parts` must not be 0.
  auto cut = [&](size_t length) {
    if (index++ % parts != part) return;
    visit(name + ": first " + std::to_string(length) + " bytes",
          psdw::Bytes(document.begin(), document.begin() + static_cast<long>(length)));
  };
  for (size_t length = 0; length < size && length < everyBelow; ++length) {
    if (::testing::Test::HasFailure()) return;
    cut(length);
  }
  if (size <= everyBelow) return;
  // For 40 bytes, `everyBelow` 11 and `spread` 4, the cuts are 11, 18, 25 and 32; the full length
  // is never reached.
  for (int i = 0; i < spread && !::testing::Test::HasFailure(); ++i)
    cut(everyBelow + (size - everyBelow) * static_cast<size_t>(i) / static_cast<size_t>(spread));
}

}  // namespace regression
