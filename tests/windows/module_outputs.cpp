/*
 * Runs both plugin modules over generated inputs and records each result as a named run of bytes
 * that can be saved, read back and compared. Compute loads the modules, then passes every document
 * through the reader and every parameter set through the filter, each case appending to its own
 * entry through a Sink. Inputs are computed from fixed formulas and seeds, so repeated runs start
 * from the same data. Entries are kept in a fixed order, which a comparison by position relies on.
 * WriteFile and ReadFile share one length-prefixed layout and must change together.
 */
#include "module_outputs.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/bmm.h"
#include "host/flt.h"
#include "host/module_loader.h"
#include "host/standin.h"
#include "platform/headless.h"
#include "psd/blend_keys.h"
#include "psd_writer.h"

namespace outputs {
namespace {

// Little-endian serialisation, the same on every build.
class Sink {
 public:
  // The vector is borrowed and only appended to, so it must outlive the sink.
  explicit Sink(std::vector<uint8_t>* out) : out(out) {}
  void U32(uint32_t value) {
    // The low byte goes first: 258 is stored as 2, 1, 0, 0. Shifting the value, rather than
    // copying its memory, keeps this independent of the machine's byte order.
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Bytes(const uint8_t* data, size_t size) { out->insert(out->end(), data, data + size); }

 private:
  std::vector<uint8_t>* out;
};

// Unloads whatever was loaded on every way out of Compute, including the case where the reader
// loads and the filter does not.
struct Modules {
  LoadedModule* reader = nullptr;
  LoadedModule* filter = nullptr;
  ~Modules() {
    if (filter) UnloadPluginModule(filter);
    if (reader) UnloadPluginModule(reader);
  }
};

// ---- documents ---------------------------------------------------------

psdw::Plane Scaled(int rows, int columns, int step, int seed) {
  // Samples wrap at 256, which gives ramps with jumps in them. With step 13 and seed 1, row 1,
  // column 2 is 37 + 26 + 1 = 64.
  psdw::Plane plane(rows, psdw::Bytes(columns));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      plane[r][c] = static_cast<uint8_t>((r * 37 + c * step + seed) & 255);
  return plane;
}

// A layer whose colour and transparency vary from pixel to pixel, so that the
// weights and every blend formula see many operands.
psdw::Layer PatternLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, int seed,
                         uint16_t compression) {
  // Bottom and right are exclusive: a layer from (2, 3) to (11, 14) has 9 rows and 11 columns.
  const int rows = bottom - top, columns = right - left;
  psdw::Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  // In PSD files channel -1 is transparency and 0, 1 and 2 are red, green and blue. Each gets its
  // own step and seed, so no two planes are alike.
  const int16_t ids[] = {-1, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    psdw::Channel channel;
    channel.id = ids[i];
    channel.compression = compression;
    channel.samples = Scaled(rows, columns, 11 + 6 * i, seed + 50 * i);
    layer.channels.push_back(channel);
  }
  return layer;
}

// The layer is taken by value, so the caller's copy is unchanged. The mask has its own rectangle,
// which need not match the layer's, and its samples travel as an extra channel with id -2, sized
// by the mask rectangle.
psdw::Layer WithUserMask(psdw::Layer layer, int32_t top, int32_t left, int32_t bottom,
                         int32_t right) {
  layer.mask = psdw::MaskBlock{top, left, bottom, right, 255, 0, 0, {}, {}};
  psdw::Channel channel;
  channel.id = -2;
  channel.samples = Scaled(bottom - top, right - left, 29, 7);
  layer.channels.push_back(channel);
  return layer;
}

struct DocumentCase {
  std::string name;
  psdw::Document document;
};

// The order and the names are part of the result: entries are compared by position and by name, so
// adding, moving or renaming a case makes a previously written file differ.
std::vector<DocumentCase> Documents() {
  std::vector<DocumentCase> cases;
  cases.push_back({"gray-flat-raw", psdw::FlatGray(7, 9, Scaled(7, 9, 13, 1))});
  cases.push_back({"gray-flat-rle", psdw::FlatGray(6, 130, psdw::PatternPlane(6, 130, 3), psdw::kRle)});
  cases.push_back({"rgb-flat-rle",
                   psdw::FlatRgb(5, 11, {Scaled(5, 11, 3, 0), Scaled(5, 11, 5, 80), Scaled(5, 11, 7, 160)},
                                 psdw::kRle)});
  psdw::Bytes palette(768);
  // Since 256 * 7 is a multiple of 256, i * 7 alone would repeat exactly in each third of the
  // palette. Adding i / 256 shifts the thirds: entries 0, 256 and 512 become 0, 1 and 2.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7 + i / 256);
  cases.push_back({"indexed-flat", psdw::FlatIndexed(8, 8, palette, Scaled(8, 8, 31, 5))});

  // One document per blend key but those that draw from the C runtime's
  // generator, whose sequence differs from one runtime to the next.
  for (const BlendKeyEntry& entry : kBlendKeys) {
    if (entry.draws) continue;
    const char* const key = entry.code;
    psdw::Layer base = PatternLayer(0, 0, 12, 14, 20, psdw::kRaw);
    psdw::Layer top = PatternLayer(2, 3, 11, 14, 90, psdw::kRle);
    // A blend key is exactly four bytes without a terminator, so any trailing space is part of it.
    std::memcpy(top.blendKey.data(), key, 4);
    top.opacity = 201;
    top.ranges.graySource = {{10, 40, 220, 250}};
    top.ranges.pairs.push_back({{0, 30, 230, 255, 5, 20, 240, 255}});
    psdw::Document document = psdw::LayeredRgb(12, 14, {base, top});
    std::string name = std::string("rgb-layers-") + key;
    // Only the case name loses the space: the key "mul " gives "rgb-layers-mul".
    if (name.back() == ' ') name.pop_back();
    cases.push_back({name, document});
  }

  psdw::Layer base = PatternLayer(0, 0, 10, 10, 0, psdw::kRle);
  // The mask starts at column 0 and the layer at column 1, so the mask reaches past the layer on
  // the left and falls short of it on the right.
  psdw::Layer masked = WithUserMask(PatternLayer(1, 1, 9, 10, 60, psdw::kRaw), 2, 0, 8, 8);
  psdw::Layer clipped = PatternLayer(0, 2, 10, 7, 120, psdw::kRaw);
  clipped.clipping = 1;
  clipped.opacity = 150;
  std::memcpy(clipped.blendKey.data(), "mul ", 4);
  psdw::Layer hidden = PatternLayer(0, 0, 10, 10, 200, psdw::kRaw);
  // Bit 1 of a PSD layer's flags marks it as not visible.
  hidden.flags = 2;
  cases.push_back({"rgb-mask-clip-hidden", psdw::LayeredRgb(10, 10, {base, masked, clipped, hidden})});

  psdw::Document gray = psdw::FlatGray(9, 9, Scaled(9, 9, 3, 9));
  gray.header.channels = 1;
  gray.layers.present = true;
  for (int i = 0; i < 3; ++i) {
    psdw::Layer layer = psdw::SolidGrayLayer(i, i, 9, 9 - i, static_cast<uint8_t>(60 + 70 * i),
                                             static_cast<uint8_t>(120 + 60 * i), psdw::kRle);
    // The replacement plane must have the layer's size. For i = 2 the layer spans rows 2 to 9 and
    // columns 2 to 7, so it takes 7 rows of 5 samples.
    layer.channels.back().samples = Scaled(9 - i, 9 - 2 * i, 17, 40 * i);
    const char* const grayKeys[] = {"norm", "scrn", "over"};
    std::memcpy(layer.blendKey.data(), grayKeys[i], 4);
    layer.opacity = static_cast<uint8_t>(255 - 40 * i);
    gray.layers.layers.push_back(layer);
  }
  cases.push_back({"gray-layers", gray});
  return cases;
}

// Records the answer to an information query first, then that of a full load, each with a fresh
// BitmapInfo so that nothing carries over. The temporary file is declared before the reader and so
// outlives it.
void LoadDocument(ClassDescriptor* descriptor, const DocumentCase& c, std::vector<uint8_t>* out) {
  Sink sink(out);
  psdw::TempFile file(c.document.Build());
  std::unique_ptr<BitmapIO> reader(static_cast<BitmapIO*>(descriptor->CreateInstance(0)));
  BitmapInfo query;
  query.SetPath(file.CPath());
  sink.U32(reader->ReadImageInfo(&query));
  sink.U32(query.width);
  sink.U32(query.height);
  sink.U32(static_cast<uint32_t>(query.type));

  BitmapInfo info;
  info.SetPath(file.CPath());
  Bitmap bitmap(StandInManager(), nullptr);
  // The preset gives the output a defined value even if the call leaves the status alone.
  BMMRES status = 0xFFFF;
  BitmapStorage* storage = reader->LoadDocument(&info, &bitmap, &status);
  sink.U32(status);
  StandInStorageView view = {};
  // A failed load ends the entry after six words, 24 bytes. The comparison test demands more than
  // 24, so a load that fails in both builds alike does not pass as agreement.
  if (storage == nullptr || !StandInViewStorage(storage, &view)) {
    sink.U32(0);
    delete storage;
    return;
  }
  sink.U32(1);
  sink.U32(static_cast<uint32_t>(view.type));
  sink.U32(static_cast<uint32_t>(view.width));
  sink.U32(static_cast<uint32_t>(view.height));
  sink.U32(static_cast<uint32_t>(view.bytesPerPixel));
  // Widening the first factor makes the whole product size_t arithmetic.
  sink.Bytes(view.pixels, static_cast<size_t>(view.width) * view.height * view.bytesPerPixel);
  sink.U32(static_cast<uint32_t>(view.paletteCount));
  for (int i = 0; view.palette && i < view.paletteCount; ++i) {
    sink.U32(view.palette[i].r);
    sink.U32(view.palette[i].g);
    sink.U32(view.palette[i].b);
  }
  // The pixels and palette have been copied out by now; the view must not be used after this.
  delete storage;
}

// ---- filter passes -----------------------------------------------------

struct FilterCase {
  // The name becomes part of the entry's name, so it has to stay in step with the stored results.
  const char* name;
  int32_t absolute;
  float contrast, brightness;
};

const FilterCase kFilterCases[] = {
    {"derived-c0.5", 0, 0.5f, 0.0f},        {"absolute-c0.5-b0.25", 1, 0.5f, 0.25f},
    {"derived-c-0.5", 0, -0.5f, 0.0f},      {"absolute-c-1", 1, -1.0f, 0.0f},
    {"derived-c1", 0, 1.0f, 0.0f},          {"derived-c0.3-b-0.4", 0, 0.3f, -0.4f},
    {"absolute-c0.7", 1, 0.7f, 0.0f},       {"derived-c0.123-b0.1", 0, 0.123f, 0.1f},
    {"absolute-c-0.2-b-0.05", 1, -0.2f, -0.05f}, {"derived-c0.999", 0, 0.999f, 0.0f},
    {"derived-b0.5", 0, 0.0f, 0.5f},        {"absolute-c0.01", 1, 0.01f, 0.0f},
};

// 256 x 257 pixels: the first 256 rows are grays through every 16-bit value,
// so the whole transfer table shows in the result; the last row mixes channels.
constexpr int kFilterWidth = 256, kFilterHeight = 257;

void FillFilterSource(uint8_t* pixels) {
  uint32_t random = 12345;
  for (int y = 0; y < kFilterHeight; ++y) {
    for (int x = 0; x < kFilterWidth; ++x) {
      BMM_Color_64 pixel;
      if (y < 256) {
        // Row 1, column 2 gives 258; the 256 rows run through 0 to 65535 without a gap.
        const uint16_t gray = static_cast<uint16_t>(y * 256 + x);
        // Multiplying by 257 spreads 0 to 255 over the full 16-bit range, as 255 * 257 = 65535.
        pixel = {gray, gray, gray, static_cast<uint16_t>(x * 257)};
      } else {
        uint16_t channel[4];
        for (uint16_t& value : channel) {
          // Unsigned overflow wraps by definition, so the sequence is the same with every
          // compiler. The shift drops the lowest bits, which repeat after short periods in a
          // generator of this kind.
          random = random * 1103515245u + 12345u;
          value = static_cast<uint16_t>(random >> 8);
        }
        pixel = {channel[0], channel[1], channel[2], channel[3]};
      }
      std::memcpy(pixels + (static_cast<size_t>(y) * kFilterWidth + x) * 8, &pixel, 8);
    }
  }
}

void RunFilter(ClassDescriptor* descriptor, HWND host, const FilterCase& c,
               std::vector<uint8_t>* out) {
  Sink sink(out);
  BitmapStorage* storage = BMMCreateStorage(StandInManager(), kImageTypeRgba16);
  BitmapInfo info;
  info.width = kFilterWidth;
  info.height = kFilterHeight;
  info.type = kImageTypeRgba16;
  if (!storage || !storage->ReserveImage(&info, StandInManager(), 1)) {
    // When no storage can be set up the entry is this single word, which is also too short for the
    // comparison test.
    sink.U32(0xFFFFFFFF);
    delete storage;
    return;
  }
  FillFilterSource(StandInStoragePixels(storage));
  Bitmap bitmap(StandInManager(), storage);
  std::unique_ptr<ImageFilter> filter(static_cast<ImageFilter*>(descriptor->CreateInstance(0)));
  // The settings are passed by address, so the order and the 4-byte size of these fields are the
  // layout handed to LoadSettings.
  struct {
    uint32_t version;
    int32_t absolute;
    float contrast, brightness;
  } block = {100, c.absolute, c.contrast, c.brightness};
  sink.U32(filter->LoadSettings(&block));
  filter->SetSource(&bitmap);
  sink.U32(filter->ApplyFilter(host));
  // The result is read from the storage that held the source. A full entry is two status words and
  // 256 * 257 * 8 bytes of pixels, 526344 bytes in all.
  sink.Bytes(StandInStoragePixels(storage), static_cast<size_t>(kFilterWidth) * kFilterHeight * 8);
  delete storage;
}

ClassDescriptor* Load(const std::string& path, LoadedModule** module, std::string* error) {
  char message[256] = "";
  *module = LoadPluginModule(path.c_str(), message, sizeof message);
  if (!*module) {
    *error = path + ": " + message;
    return nullptr;
  }
  // If this yields null, *module stays set, so the caller's Modules object still unloads the
  // module.
  ClassDescriptor* descriptor = (*module)->libClassDesc(0);
  if (!descriptor) *error = path + ": no class descriptor";
  return descriptor;
}

}  // namespace

bool Compute(const std::string& moduleFolder, std::vector<Entry>* entries, std::string* error) {
  Modules modules;
  ClassDescriptor* reader = Load(moduleFolder + "PSD.bmi", &modules.reader, error);
  if (!reader) return false;
  ClassDescriptor* filter = Load(moduleFolder + "Contrast.flt", &modules.filter, error);
  if (!filter) return false;
  // Cleared only after both modules have loaded, so a loading failure leaves the caller's entries
  // as they were.
  entries->clear();
  for (const DocumentCase& c : Documents()) {
    entries->push_back({"load " + c.name, {}});
    // The pointer into the last entry holds because nothing is added to the vector during the
    // call.
    LoadDocument(reader, c, &entries->back().bytes);
  }
  HWND host = CreateHostWindow(nullptr);
  for (const FilterCase& c : kFilterCases) {
    entries->push_back({std::string("filter ") + c.name, {}});
    RunFilter(filter, host, c, &entries->back().bytes);
  }
  if (host) DestroyWindow(host);
  return true;
}

// Layout: the entry count, then for each entry the name length, the name, the byte length and the
// bytes, with all numbers as little-endian 32-bit words.
bool WriteFile(const std::string& path, const std::vector<Entry>& entries) {
  std::vector<uint8_t> bytes;
  Sink sink(&bytes);
  sink.U32(static_cast<uint32_t>(entries.size()));
  for (const Entry& entry : entries) {
    sink.U32(static_cast<uint32_t>(entry.name.size()));
    sink.Bytes(reinterpret_cast<const uint8_t*>(entry.name.data()), entry.name.size());
    sink.U32(static_cast<uint32_t>(entry.bytes.size()));
    sink.Bytes(entry.bytes.data(), entry.bytes.size());
  }
  // Binary mode matters on Windows, where text mode would write each byte 10 as 13, 10.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports data that could not be flushed.
  return std::fclose(file) == 0 && written;
}

bool ReadFile(const std::string& path, std::vector<Entry>* entries) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  size_t at = 0;
  auto word = [&](uint32_t* value) {
    // Position never passes the end, so the subtraction cannot wrap. Comparing what is left, here
    // and for the lengths below, avoids a sum such as at + length, which could overflow 32 bits.
    if (bytes.size() - at < 4) return false;
    *value = 0;
    // The cast comes before the shift because a byte promoted to int could overflow when moved up
    // by 24 bits.
    for (int i = 0; i < 4; ++i) *value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    at += 4;
    return true;
  };
  uint32_t count = 0;
  if (!word(&count)) return false;
  entries->clear();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    Entry entry;
    // A cut-off file fails here or at the next length, and the entries read so far remain in the
    // output vector.
    if (!word(&length) || bytes.size() - at < length) return false;
    entry.name.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    if (!word(&length) || bytes.size() - at < length) return false;
    entry.bytes.assign(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
    entries->push_back(std::move(entry));
  }
  // Left-over bytes after the last entry count as failure too.
  return at == bytes.size();
}

}  // namespace outputs
