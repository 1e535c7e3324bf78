// plughost info on documents whose layers use what the reader leaves out
// (groups, effects, adjustment and fill layers, fill opacity, blend keys it
// does not know): the lines and fields it adds after the reader's answers,
// nothing for a document without any, and what could be read of a damaged
// section. The load itself is the same with those blocks as without them.
#include <gtest/gtest.h>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

using psdw::Layer;

Layer Solid(uint8_t red, std::optional<uint8_t> alpha = std::nullopt) {
  return psdw::SolidRgbLayer(0, 0, 2, 2, red, 20, 30, alpha);
}

Layer With(Layer layer, const std::vector<psdw::TaggedBlock>& blocks) {
  layer.tagged.insert(layer.tagged.end(), blocks.begin(), blocks.end());
  return layer;
}

Layer Hidden(Layer layer) {
  layer.flags |= 2;
  return layer;
}

Layer Keyed(Layer layer, const char* key) {
  for (size_t i = 0; i < 4; ++i) layer.blendKey[i] = key[i];
  return layer;
}

// A group's records, bottom first: the closing marker, then its layers, then
// the opening record, which holds the group's visibility and opacity.
Layer Marker() { return With(psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0), {psdw::SectionDivider(3)}); }
Layer Opening(const char* blendKey = "pass") {
  return With(psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0), {psdw::SectionDivider(1, blendKey)});
}

psdw::Bytes Layered(const std::vector<Layer>& layers) { return psdw::LayeredRgb(2, 2, layers).Build(); }

psdw::Bytes Cut(psdw::Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Where the first layer record begins in a LayeredRgb document (no colour
// data, no resources): header, two empty section lengths, section length,
// layer info length and count.
constexpr size_t kFirstRecord = 26 + 4 + 4 + 4 + 4 + 2;

// A tagged block whose data is padded as `padTo` says, its length counting
// the padding or not.
psdw::TaggedBlock Padded(const char* key, size_t dataSize, size_t padTo, bool lengthPadded) {
  psdw::TaggedBlock block = psdw::Tagged(key, psdw::Bytes(dataSize, 0x41));
  block.padTo = padTo;
  if (lengthPadded) block.length = static_cast<uint32_t>((dataSize + padTo - 1) / padTo * padTo);
  return block;
}

struct Case {
  const char* name;
  psdw::Bytes document;
  const char* lines;   // after the "type:" line
  const char* fields;  // after "type":6
};

// The part of `out` after the first `marker`'s line (text) or after the
// marker itself (JSON).
std::string After(const std::string& out, const std::string& marker, bool toLineEnd) {
  const size_t at = out.find(marker);
  if (at == std::string::npos) return "<no " + marker + " in " + out + ">";
  const size_t end = at + marker.size();
  return out.substr(toLineEnd ? out.find('\n', end) + 1 : end);
}

TEST(InfoLayerFeatures, TextLinesAndJsonFields) {
  psdw::TaggedBlock lostLength = psdw::Tagged("lfx2", psdw::Bytes(4, 0));
  lostLength.length = 0xFFFFFFF0u;
  psdw::TaggedBlock foreignSignature = psdw::Tagged("lfx2");
  foreignSignature.signature = {'X', 'X', 'X', 'X'};
  Layer lostExtra = Solid(2);
  lostExtra.extraLength = 0x7FFFFFFFu;
  const psdw::Bytes twoWithEffects = Layered({With(Solid(1), {psdw::Tagged("lfx2")}),
                                              With(Solid(2), {psdw::Tagged("lrFX")})});

  const Case cases[] = {
      // Blocks of other kinds say nothing: the output is as it always was.
      {"nothing left out",
       Layered({With(Solid(1), {psdw::Tagged("luni", {0, 0, 0, 1, 0, 'a'})}), Solid(2)}), "",
       ""},
      {"hidden groups holding visible layers",
       Layered({Marker(), Marker(), Solid(1), Hidden(Opening()), Solid(2), Hidden(Solid(3)),
                Hidden(Opening()), Marker(), Hidden(Solid(4)), Hidden(Opening()), Marker(),
                Opening()}),
       "layer groups: 4\nhidden groups with visible layers: 2\nvisible layers in hidden groups: 2\n",
       ",\"groups\":4,\"hiddenGroupsWithVisibleLayers\":2,\"visibleLayersInHiddenGroups\":2"},
      // A group's blend is the divider's key, else the record's; "pass" is
      // what flattening amounts to, unless the opacity is lowered.
      {"group blends and opacity",
       [] {
         Layer faded = Opening();
         faded.opacity = 128;
         Layer keyless = With(Keyed(psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0), "vLit"),
                              {psdw::SectionDivider(2)});
         return Layered({Marker(), Solid(1), Opening("mul "), Marker(), Opening("lddg"), Marker(),
                         faded, Marker(), keyless, Marker(), Opening(), Marker(),
                         Hidden(Opening("div "))});
       }(),
       "layer groups: 6\ngroups with a blend or opacity of their own: 4\n"
       "unknown blend keys on groups: \"div \" 1, \"lddg\" 1, \"vLit\" 1\n",
       ",\"groups\":6,\"groupsWithOwnBlendOrOpacity\":4,"
       "\"unknownGroupBlendKeys\":{\"div \":1,\"lddg\":1,\"vLit\":1}"},
      // Each layer once whatever it holds; a layer hidden itself not at all.
      {"effects, adjustments, fills, fill opacity",
       Layered({With(Solid(1), {psdw::Tagged("lrFX"), psdw::Tagged("lfx2")}),
                With(Solid(2), {psdw::Tagged("levl", {0, 2}), psdw::Tagged("hue2")}),
                With(Solid(3), {psdw::Tagged("SoCo"), psdw::FillOpacity(128)}),
                With(Solid(4), {psdw::Tagged("GdFl"), psdw::FillOpacity(255)}),
                With(Solid(5), {psdw::Tagged("clrL"), psdw::Tagged("lmfx")}),
                Hidden(With(Solid(6), {psdw::Tagged("lfx2"), psdw::Tagged("curv"),
                                       psdw::Tagged("PtFl"), psdw::FillOpacity(0)}))}),
       "layers with effects: 2\nadjustment layers: 2\nfill layers: 2\n"
       "layers with fill opacity below 255: 1\n",
       ",\"layersWithEffects\":2,\"adjustmentLayers\":2,\"fillLayers\":2,"
       "\"layersWithFillOpacityBelow255\":1"},
      // Keys compare exactly; other bytes are shown escaped.
      {"unknown blend keys on layers",
       Layered({Keyed(Solid(1), "lddg"), Keyed(Solid(2), "Norm"), Keyed(Solid(3), "lddg"),
                Keyed(Solid(4), "\x01q\"\xe9"), Keyed(Solid(5), "mul "),
                Hidden(Keyed(Solid(6), "pLit"))}),
       "unknown blend keys on layers: \"\\x01q\\\"\\xe9\" 1, \"Norm\" 1, \"lddg\" 2\n",
       ",\"unknownLayerBlendKeys\":{\"\\u0001q\\\"\\u00e9\":1,\"Norm\":1,\"lddg\":2}"},
      // Padding to two or four bytes, counted in the length or not.
      {"padded blocks",
       Layered({With(Solid(1), {Padded("luni", 5, 2, false), psdw::Tagged("lfx2")}),
                With(Solid(2), {Padded("luni", 5, 4, false), psdw::Tagged("levl")}),
                With(Solid(3), {Padded("luni", 5, 4, true), psdw::FillOpacity(9)}),
                With(Solid(4), {Padded("luni", 3, 1, false), psdw::Tagged("SoCo")})}),
       "layers with effects: 1\nadjustment layers: 1\nfill layers: 1\n"
       "layers with fill opacity below 255: 1\n",
       ",\"layersWithEffects\":1,\"adjustmentLayers\":1,\"fillLayers\":1,"
       "\"layersWithFillOpacityBelow255\":1"},
      // Damage inside a record's extra data ends the reading of that record;
      // damage to its frame ends the walk, keeping the records before it.
      {"block longer than the extra data",
       Layered({With(Solid(1), {lostLength}), With(Solid(2), {psdw::Tagged("lfx2")})}),
       "layers with effects: 1\n", ",\"layersWithEffects\":1"},
      {"signature of no block",
       Layered({With(Solid(1), {foreignSignature, psdw::Tagged("lfx2")})}), "", ""},
      {"extra data past the section",
       Layered({With(Solid(1), {psdw::Tagged("lfx2")}), With(lostExtra, {psdw::Tagged("lfx2")})}),
       "layers with effects: 1\n", ",\"layersWithEffects\":1"},
      {"file cut inside the second record",
       Cut(twoWithEffects, kFirstRecord + psdw::EncodeLayerRecord(Solid(1)).size() + 12 + 30),
       "layers with effects: 1\n", ",\"layersWithEffects\":1"},
      {"file cut inside the first record",
       Cut(twoWithEffects, kFirstRecord + psdw::EncodeLayerRecord(Solid(1)).size() + 12 - 2), "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.Put("doc.psd", c.document);
    // A damaged document is still described; its status is the reader's verdict.
    const int loads = RunPlughost({"load", path, "--null"}).status;
    const RunResult text = RunPlughost({"info", path});
    EXPECT_EQ(text.status, loads) << text.err;
    EXPECT_EQ(After(text.out, "\ntype: 6 (8-bit RGB)", true), c.lines);
    const RunResult json = RunPlughost({"info", path, "--json"});
    EXPECT_EQ(json.status, loads) << json.err;
    EXPECT_EQ(After(json.out, "\"type\":6", false), std::string(c.fields) + "}\n");
  }
}

PngFile Load(const psdw::Bytes& document) {
  ScratchDir dir;
  const RunResult run = RunPlughost({"load", dir.Put("in.psd", document), dir.File("out.png")});
  EXPECT_EQ(run.status, 0) << run.err;
  PngFile png;
  std::string error;
  EXPECT_TRUE(ReadPngFile(dir.File("out.png"), &png, &error)) << error;
  return png;
}

// Groups, effects, fill opacity and all: the reader draws the same pixels as
// without those blocks.
TEST(InfoLayerFeatures, LoadIsTheSameWithoutTheBlocks) {
  std::vector<Layer> layers{
      Solid(200),
      Marker(),
      With(Keyed(Solid(60, 128), "lddg"), {psdw::Tagged("lfx2"), psdw::FillOpacity(10)}),
      With(Keyed(Solid(90, 200), "mul "), {psdw::Tagged("SoCo")}),
      Hidden(Opening("scrn")),
  };
  const PngFile with = Load(Layered(layers));
  for (Layer& layer : layers) layer.tagged.clear();
  const PngFile without = Load(Layered(layers));
  EXPECT_EQ(with.samples, without.samples);
  EXPECT_EQ(with.samples.size(), 2u * 2u * 3u);
}

}  // namespace
