// Every prefix of a few layered documents loads or is refused cleanly: one
// report, no storage left alive, no file left open (and, under the sanitizer
// build, nothing leaked).
#include <gtest/gtest.h>

#include "load_harness.h"

namespace {

using psdw::Bytes;
using psdw::Document;

// Fills nearly every optional part of a layered document, so a cut can land inside each of them:
// resources, mask data, a mask channel, blending ranges, clipping, extra layer data and the bytes
// after the layers. The mask rectangle spans 2 by 2 pixels and must agree with the 2 by 2 plane
// given to channel -2.
Document MaskedRgb() {
  psdw::Layer base = psdw::SolidRgbLayer(0, 0, 4, 5, 10, 20, 30, 200, psdw::kRle);
  base.name = "base layer";
  psdw::Layer top = psdw::SolidRgbLayer(1, 1, 3, 4, 200, 100, 50, 128);
  top.channels.push_back({-2, psdw::kRle, psdw::PatternPlane(2, 2, 30), std::nullopt, std::nullopt});
  psdw::MaskBlock mask;
  mask.top = 0;
  mask.left = 0;
  mask.bottom = 2;
  mask.right = 2;
  mask.flags = 1;
  top.mask = mask;
  top.ranges.pairs = {{{0, 0, 255, 255, 0, 0, 255, 255}}, {{20, 40, 200, 250, 0, 0, 255, 255}}};
  top.clipping = 1;
  std::copy_n("scrn", 4, top.blendKey.begin());
  top.additional = Bytes(8, 0x42);
  Document doc = psdw::LayeredRgb(4, 5, {base, top});
  doc.imageResources = Bytes(10, 0x11);
  doc.layers.afterLayers = Bytes(6, 0);
  return doc;
}

Document GrayLayers() {
  Document doc = psdw::FlatGray(3, 3, psdw::PatternPlane(3, 3, 0));
  doc.layers.present = true;
  doc.layers.layers = {psdw::SolidGrayLayer(0, 0, 3, 3, 90, std::nullopt, psdw::kRle),
                       psdw::SolidGrayLayer(1, 0, 2, 3, 180, 64)};
  // The count's size has to match the two layers above. In the PSD format a negative count also
  // says that the first alpha channel holds the merged transparency.
  doc.layers.layerCount = -2;
  return doc;
}

Document IndexedLayers() {
  Bytes palette(768, 0);
  // The cast wraps at 256, so byte 256 is 0 again and each 256-byte plane of the palette holds the
  // same ramp.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i);
  Document doc = psdw::FlatIndexed(2, 2, palette, psdw::PatternPlane(2, 2, 5), psdw::kRle);
  doc.layers.present = true;
  doc.layers.layers = {psdw::SolidGrayLayer(0, 0, 2, 2, 3)};
  doc.layers.afterLayers = Bytes(4, 0);
  return doc;
}

void SweepPrefixes(const Bytes& full) {
  // Without this check, a document refused at full length would let the sweep pass with every
  // prefix refused too.
  ASSERT_NE(nullptr, compose_test::LoadBytes(full).storage) << "the whole document loads";
  int refused = 0;
  for (size_t length = 0; length < full.size(); ++length) {
    const compose_test::LoadOutcome out =
        compose_test::LoadBytes(Bytes(full.begin(), full.begin() + length));
    ASSERT_EQ(0, out.filesLeftOpen) << length;
    ASSERT_EQ(0, out.liveStoragesAfter) << length;
    // A prefix may still load, for example when only merged image data is cut off behind complete
    // layers. Both outcomes are therefore accepted, but status and report count must agree with
    // the one that occurred.
    if (out.storage == nullptr) {
      ++refused;
      ASSERT_NE(0, out.status) << length;
      ASSERT_EQ(1, out.error.calls) << length;
    } else {
      ASSERT_EQ(0, out.status) << length;
      ASSERT_EQ(0, out.error.calls) << length;
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(Truncation, LayeredRgbWithMaskRangesAndClipping) { SweepPrefixes(MaskedRgb().Build()); }

TEST(Truncation, GrayWithLayers) { SweepPrefixes(GrayLayers().Build()); }

TEST(Truncation, IndexedWithLayers) { SweepPrefixes(IndexedLayers().Build()); }

// Documents without layers, built from their merged image: raw and run-length
// data, and colour mode data longer than the palette.
TEST(Truncation, FlatDocuments) {
  // A palette takes 768 bytes, so the last 32 are surplus the reader has to get past.
  Bytes palette(800, 0);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  Document indexed = psdw::FlatIndexed(2, 3, palette, psdw::PatternPlane(2, 3, 9), psdw::kRle);
  indexed.imageResources = Bytes(6, 0x22);
  Document gray = psdw::FlatGray(3, 2, psdw::PatternPlane(3, 2, 1), psdw::kRle);
  Document rgb = psdw::FlatRgb(2, 2, {psdw::PatternPlane(2, 2, 1), psdw::PatternPlane(2, 2, 2),
                                      psdw::PatternPlane(2, 2, 3)});
  rgb.colorModeData = Bytes(12, 0x33);
  // A failed assertion leaves only the current sweep; the remaining documents are still swept.
  for (const Document* doc : {&indexed, &gray, &rgb}) SweepPrefixes(doc->Build());
}

}  // namespace
