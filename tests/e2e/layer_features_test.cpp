// plughost info on documents whose layers use what the reader leaves out
// (groups, effects, adjustment and fill layers, fill opacity, blend keys it
// does not know): the lines and fields it adds after the reader's answers,
// nothing for a document without any, and what could be read of a damaged
// section; the note load prints of each such document, which --quiet
// silences. The load itself is the same with those blocks as without them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "plughost/documents/blend_key_names.h"
#include "plughost_runner.h"
#include "png_file.h"
#include "psd/blend_keys.h"
#include "psd_writer.h"

namespace {

using psdw::Layer;

// Keys that no document carries as a blend key, so that these cases hold
// whatever keys the reader learns: the format's blend keys are letters,
// with a space at the end at most, and these have digits.
constexpr char kStrayKey[] = "x0x1";
constexpr char kOtherStrayKey[] = "x0x2";
constexpr char kThirdStrayKey[] = "x0x3";

// A key documents carry that the reader does not know (the first of
// plughost's names that the reader's table lacks), to show its name by;
// null once the reader knows them all. Chosen from the tables, so that a
// key the reader learns takes nothing here.
const BlendKeyName* NamedUnknownKey() {
  for (const BlendKeyName& entry : kBlendKeyNames) {
    BlendKey key;
    std::memcpy(key.code, entry.code, 4);
    if (std::strcmp(entry.code, "pass") != 0 && BlendKeyIndex(key) == kUnknownBlendKey) return &entry;
  }
  return nullptr;
}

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
  std::string lines;   // after the "type:" line
  std::string fields;  // after "type":6
  bool loads;          // whether the reader loads the document
  std::string note;    // what load prints of it after "PATH: ", or "" for nothing
};

// The part of `out` after the first `marker`'s line (text) or after the
// marker itself (JSON).
std::string After(const std::string& out, const std::string& marker, bool toLineEnd) {
  const size_t at = out.find(marker);
  if (at == std::string::npos) return "<no " + marker + " in " + out + ">";
  const size_t end = at + marker.size();
  return out.substr(toLineEnd ? out.find('\n', end) + 1 : end);
}

// The last text line and JSON field, for the kinds a case's document uses.
const char kEffectsIgnored[] = "ignored by the reader: layer effects\n";
const char kEffectsIgnoredJson[] = ",\"ignoredByReader\":[\"effects\"]";

std::vector<Case> Cases() {
  psdw::TaggedBlock lostLength = psdw::Tagged("lfx2", psdw::Bytes(4, 0));
  lostLength.length = 0xFFFFFFF0u;
  psdw::TaggedBlock foreignSignature = psdw::Tagged("lfx2");
  foreignSignature.signature = {'X', 'X', 'X', 'X'};
  Layer lostExtra = Solid(2);
  lostExtra.extraLength = 0x7FFFFFFFu;
  const psdw::Bytes twoWithEffects = Layered({With(Solid(1), {psdw::Tagged("lfx2")}),
                                              With(Solid(2), {psdw::Tagged("lrFX")})});
  const std::string stray = std::string("\"") + kStrayKey + "\"";
  const std::string otherStray = std::string("\"") + kOtherStrayKey + "\"";
  const std::string thirdStray = std::string("\"") + kThirdStrayKey + "\"";

  std::vector<Case> cases = {
      // Blocks of other kinds say nothing: the output is as it always was.
      {"nothing left out",
       Layered({With(Solid(1), {psdw::Tagged("luni", {0, 0, 0, 1, 0, 'a'})}), Solid(2)}), "", "",
       true, ""},
      // Groups that pass through at full opacity, shown, change nothing:
      // load says nothing of them.
      {"hidden groups holding visible layers",
       Layered({Marker(), Marker(), Solid(1), Hidden(Opening()), Solid(2), Hidden(Solid(3)),
                Hidden(Opening()), Marker(), Hidden(Solid(4)), Hidden(Opening()), Marker(),
                Opening()}),
       "layer groups: 4\nhidden groups with visible layers: 2\nvisible layers in hidden groups: 2\n"
       "ignored by the reader: layer groups (their visibility, opacity and blend mode)\n",
       ",\"groups\":4,\"hiddenGroupsWithVisibleLayers\":2,\"visibleLayersInHiddenGroups\":2,"
       "\"ignoredByReader\":[\"groups\"]",
       true, "2 layers in hidden groups drawn"},
      // A group's blend is the divider's key, else the record's; "pass" is
      // what flattening amounts to, unless the opacity is lowered.
      {"group blends and opacity",
       [] {
         Layer faded = Opening();
         faded.opacity = 128;
         Layer keyless = With(Keyed(psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0), kOtherStrayKey),
                              {psdw::SectionDivider(2)});
         return Layered({Marker(), Solid(1), Opening("mul "), Marker(), Opening(kStrayKey), Marker(),
                         faded, Marker(), keyless, Marker(), Opening(), Marker(),
                         Hidden(Opening(kThirdStrayKey))});
       }(),
       "layer groups: 6\ngroups with a blend or opacity of their own: 4\n"
       "unknown blend keys on groups: " + stray + " 1, " + otherStray + " 1, " + thirdStray + " 1\n"
       "ignored by the reader: layer groups (their visibility, opacity and blend mode), "
       "blend modes it does not know (drawn as normal)\n",
       ",\"groups\":6,\"groupsWithOwnBlendOrOpacity\":4,\"unknownGroupBlendKeys\":{" + stray + ":1," +
           otherStray + ":1," + thirdStray + ":1},\"ignoredByReader\":[\"groups\",\"unknownBlendModes\"]",
       true, "drawn without the blend or opacity of 4 groups"},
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
       "layers with fill opacity below 255: 1\n"
       "ignored by the reader: layer effects, adjustment layers, fill layers, fill opacity\n",
       ",\"layersWithEffects\":2,\"adjustmentLayers\":2,\"fillLayers\":2,"
       "\"layersWithFillOpacityBelow255\":1,"
       "\"ignoredByReader\":[\"effects\",\"adjustmentLayers\",\"fillLayers\",\"fillOpacity\"]",
       true,
       "drawn without the effects of 2 layers, 2 adjustment layers and the fill opacity of 1 layer; "
       "2 fill layers drawn from their stored pixels"},
      // Keys compare exactly; other bytes are shown escaped.
      {"unknown blend keys on layers",
       Layered({Keyed(Solid(1), kStrayKey), Keyed(Solid(2), "Norm"), Keyed(Solid(3), kStrayKey),
                Keyed(Solid(4), "\x01q\"\xe9"), Keyed(Solid(5), "mul "),
                Hidden(Keyed(Solid(6), kOtherStrayKey))}),
       "unknown blend keys on layers: \"\\x01q\\\"\\xe9\" 1, \"Norm\" 1, " + stray + " 2\n"
       "ignored by the reader: blend modes it does not know (drawn as normal)\n",
       ",\"unknownLayerBlendKeys\":{\"\\u0001q\\\"\\u00e9\":1,\"Norm\":1," + stray + ":2},"
       "\"ignoredByReader\":[\"unknownBlendModes\"]",
       true,
       "4 layers with blend modes the reader does not know (\"\\x01q\\\"\\xe9\", \"Norm\", " + stray +
           ") drawn as normal"},
      // Padding to two or four bytes, counted in the length or not.
      {"padded blocks",
       Layered({With(Solid(1), {Padded("luni", 5, 2, false), psdw::Tagged("lfx2")}),
                With(Solid(2), {Padded("luni", 5, 4, false), psdw::Tagged("levl")}),
                With(Solid(3), {Padded("luni", 5, 4, true), psdw::FillOpacity(9)}),
                With(Solid(4), {Padded("luni", 3, 1, false), psdw::Tagged("SoCo")})}),
       "layers with effects: 1\nadjustment layers: 1\nfill layers: 1\n"
       "layers with fill opacity below 255: 1\n"
       "ignored by the reader: layer effects, adjustment layers, fill layers, fill opacity\n",
       ",\"layersWithEffects\":1,\"adjustmentLayers\":1,\"fillLayers\":1,"
       "\"layersWithFillOpacityBelow255\":1,"
       "\"ignoredByReader\":[\"effects\",\"adjustmentLayers\",\"fillLayers\",\"fillOpacity\"]",
       true,
       "drawn without the effects of 1 layer, 1 adjustment layer and the fill opacity of 1 layer; "
       "1 fill layer drawn from its stored pixels"},
      // Damage inside a record's extra data ends the reading of that record;
      // damage to its frame ends the walk, keeping the records before it.
      {"block longer than the extra data",
       Layered({With(Solid(1), {lostLength}), With(Solid(2), {psdw::Tagged("lfx2")})}),
       std::string("layers with effects: 1\n") + kEffectsIgnored,
       std::string(",\"layersWithEffects\":1") + kEffectsIgnoredJson, true,
       "drawn without the effects of 1 layer"},
      {"signature of no block",
       Layered({With(Solid(1), {foreignSignature, psdw::Tagged("lfx2")})}), "", "", true, ""},
      {"extra data past the section",
       Layered({With(Solid(1), {psdw::Tagged("lfx2")}), With(lostExtra, {psdw::Tagged("lfx2")})}),
       std::string("layers with effects: 1\n") + kEffectsIgnored,
       std::string(",\"layersWithEffects\":1") + kEffectsIgnoredJson, false, ""},
      {"file cut inside the second record",
       Cut(twoWithEffects, kFirstRecord + psdw::EncodeLayerRecord(Solid(1)).size() + 12 + 30),
       std::string("layers with effects: 1\n") + kEffectsIgnored,
       std::string(",\"layersWithEffects\":1") + kEffectsIgnoredJson, false, ""},
      {"file cut inside the first record",
       Cut(twoWithEffects, kFirstRecord + psdw::EncodeLayerRecord(Solid(1)).size() + 12 - 2), "",
       "", false, ""},
  };
  // A key with a name is shown by it too; JSON gives the names beside the
  // counts, which stay as they were.
  if (const BlendKeyName* named = NamedUnknownKey()) {
    const std::string key = std::string("\"") + named->code + "\"";
    const std::string name = named->name;
    cases.push_back(
        {"a key the format names",
         Layered({Keyed(Solid(1), named->code), Keyed(Solid(2), kStrayKey)}),
         "unknown blend keys on layers: " + key + " (" + name + ") 1, " + stray + " 1\n" +
             "ignored by the reader: blend modes it does not know (drawn as normal)\n",
         ",\"unknownLayerBlendKeys\":{" + key + ":1," + stray + ":1},\"unknownBlendKeyNames\":{" + key +
             ":\"" + name + "\"},\"ignoredByReader\":[\"unknownBlendModes\"]",
         true,
         "2 layers with blend modes the reader does not know (" + key + " " + name + ", " + stray +
             ") drawn as normal"});
  }
  return cases;
}

TEST(InfoLayerFeatures, TextLinesJsonFieldsAndTheLoadNote) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.Put("doc.psd", c.document);
    const RunResult load = RunPlughost({"load", path, "--null"});
    EXPECT_EQ(load.status, c.loads ? 0 : 1) << load.err;
    EXPECT_EQ(load.out, c.note.empty() ? "" : path + ": " + c.note + "\n");
    // A damaged document is still described; its status is the reader's verdict.
    const RunResult text = RunPlughost({"info", path});
    EXPECT_EQ(text.status, load.status) << text.err;
    EXPECT_EQ(After(text.out, "\ntype: 6 (8-bit RGB)", true), c.lines);
    const RunResult json = RunPlughost({"info", path, "--json"});
    EXPECT_EQ(json.status, load.status) << json.err;
    EXPECT_EQ(After(json.out, "\"type\":6", false), c.fields + "}\n");
  }
}

// One note for each document, after its own line in a batch, on stderr
// when stdout carries the PNG; none with --quiet, whatever the output.
TEST(InfoLayerFeatures, LoadNotesEachDocumentUnlessQuiet) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  const std::string a = dir.Put("a.psd", Layered({With(Solid(1), {psdw::Tagged("lfx2")}),
                                                  Keyed(Solid(2), kStrayKey), Keyed(Solid(3), kStrayKey)}));
  const std::string b = dir.Put("b.psd", Layered({Solid(1)}));
  const std::string note = a + ": drawn without the effects of 1 layer; 2 layers with blend modes the "
                               "reader does not know (\"" + kStrayKey + "\") drawn as normal\n";
  const RunResult batch = RunPlughost({"load", a, b, "--out-dir", dir.File("out")});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, a + " -> " + dir.File("out/a.png") + "\n" + note + b + " -> " +
                           dir.File("out/b.png") + "\n2 of 2 files done, 0 failed\n");
  const RunResult one = RunPlughost({"load", a, dir.File("a.png")});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, note);
  // A PNG on stdout is the PNG alone.
  const RunResult piped = RunPlughost({"load", a, "-"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  const std::vector<unsigned char> png = FileBytes(dir.File("a.png"));
  EXPECT_EQ(piped.out, std::string(png.begin(), png.end()));
  EXPECT_EQ(piped.err, note);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"load", a, dir.File("a.png"), "--quiet"},
        std::vector<std::string>{"load", a, b, "--out-dir", dir.File("out"), "-q"},
        std::vector<std::string>{"load", a, "--null", "-q"}}) {
    const RunResult quiet = RunPlughost(args);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "") << args.back();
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
      With(Keyed(Solid(60, 128), kStrayKey), {psdw::Tagged("lfx2"), psdw::FillOpacity(10)}),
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
