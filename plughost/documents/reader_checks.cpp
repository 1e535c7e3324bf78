/*
 * Follows the reader's path through a document to find the first step that would refuse it. The
 * image's memory is checked first, then the colour mode data, the image resources, the layer
 * section and, for some documents, the merged image. These steps share one cursor, and each starts
 * where the last one left it, so their order cannot change. Layer records are all parsed before
 * any channel is checked, because the records hold the lengths and rectangles the channel checks
 * need. A refusal carries its step and a reason in words.
 */
#include "documents/reader_checks.h"

#include <vector>

#include "documents/big_endian.h"
#include "documents/byte_cursor.h"
#include "documents/channel_checks.h"

namespace {

using Kind = ReaderVerdict::Kind;

constexpr uint64_t kHeaderSize = 26;
constexpr uint32_t kPaletteBytes = 768;
// The smallest layer record: rectangle, channel count, blend fields and the
// extra data length; the reader wants room for this many a layer.
constexpr uint64_t kSmallestRecord = 34;
// The largest height or width of a rectangle the reader takes.
constexpr int64_t kMaxExtent = INT32_MAX;

ReaderVerdict Damaged(const std::string& reason) { return ReaderVerdict{Kind::kDamaged, reason}; }

// The verdict of a step, the step named when it refuses.
ReaderVerdict In(ReaderStep step, ReaderVerdict verdict) {
  // A verdict that loads keeps its default step, so a step is set only together with a refusal.
  if (verdict.kind != Kind::kLoads) verdict.step = step;
  return verdict;
}

int32_t Signed32(const uint8_t* at) { return static_cast<int32_t>(BigEndian(at, 4)); }

int64_t Extent(int32_t from, int32_t to) {
  // Widened before subtracting, since the edges can lie up to 4294967295 apart, which overflows 32
  // bits. The sign is dropped, so a rectangle with swapped edges has the same size as one in
  // order.
  const int64_t difference = static_cast<int64_t>(to) - from;
  return difference < 0 ? -difference : difference;
}

struct Rectangle {
  int32_t top = 0, left = 0, bottom = 0, right = 0;

  static Rectangle From(const uint8_t* at) {
    return Rectangle{Signed32(at), Signed32(at + 4), Signed32(at + 8), Signed32(at + 12)};
  }
  // An empty rectangle fits, since only the upper limit is tested.
  bool Fits() const { return Extent(top, bottom) <= kMaxExtent && Extent(left, right) <= kMaxExtent; }
  std::string Text() const {
    return "(" + std::to_string(top) + ", " + std::to_string(left) + ", " + std::to_string(bottom) + ", " +
           std::to_string(right) + ")";
  }
};

struct Channel {
  int16_t id = 0;
  uint32_t length = 0;
};

// What the reader keeps of a layer record for reading its channels.
struct Record {
  Rectangle bounds;
  std::vector<Channel> channels;
  bool mask = false;  // a mask block of 20 bytes or more, whose rectangle the user mask takes
  Rectangle maskBounds;
  std::string name;
};

// A name as the reasons show it: bytes outside printable ASCII as '?'.
std::string Shown(const uint8_t* bytes, size_t length) {
  std::string shown;
  for (size_t i = 0; i < length; ++i)
    shown += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
  return shown;
}

std::string LayerLabel(int index, const std::string& name) {
  return "layer " + std::to_string(index) + (name.empty() ? "" : " \"" + name + "\"");
}

// The channels the compositor takes from the one gray or index channel, or
// the three colours.
std::string MissingRoles(const Record& record, unsigned mode) {
  bool present[3] = {false, false, false};
  // The range test keeps ids such as -1 and -2 from indexing outside the array.
  for (const Channel& channel : record.channels)
    if (channel.id >= 0 && channel.id <= 2) present[channel.id] = true;
  if (mode != 3) return present[0] ? "" : (mode == 2 ? "index" : "gray");
  const char* const colours[3] = {"red", "green", "blue"};
  std::vector<std::string> missing;
  for (int id = 0; id < 3; ++id)
    if (!present[id]) missing.push_back(colours[id]);
  if (missing.size() == 3) return "red, green or blue";
  // An RGB layer with only a green channel gives "red or blue", which ReadRecord sets between "no"
  // and "channel".
  if (missing.size() == 2) return missing[0] + " or " + missing[1];
  return missing.empty() ? "" : missing[0];
}

class ReaderWalk {
 public:
  ReaderWalk(CheckedFile* file, uint64_t fileSize, const CheckedHeader& header)
      : data(file, fileSize, kHeaderSize), header(header) {}

  ReaderVerdict Run() {
    ReaderVerdict verdict = In(ReaderStep::kColourModeData, ColourModeData());
    if (verdict.kind == Kind::kLoads) verdict = In(ReaderStep::kImageResources, ImageResources());
    if (verdict.kind == Kind::kLoads) verdict = In(ReaderStep::kLayerSection, LayerSection());
    // Gray and RGB documents with at least one layer are done here, without a look at their merged
    // image. Indexed ones go on to it even when they have layers.
    if (verdict.kind == Kind::kLoads && (records.empty() || header.mode == 2)) {
      // After layers the cursor stands wherever the channel checks left it, so it is moved to the
      // declared end of the section. Without records, LayerSection has already left it there.
      if (!records.empty()) data.SeekTo(sectionEnd);
      verdict = In(ReaderStep::kMergedImage, MergedImage());
    }
    return verdict;
  }

 private:
  bool ReadLength(uint32_t* length) {
    uint8_t bytes[4];
    if (!data.Read(bytes, 4)) return false;
    *length = BigEndian(bytes, 4);
    return true;
  }
  // A section whose length carries the position past the end of the file
  // is where the file was cut, though the reader fails only at its next read.
  void SkipSection(const char* section, uint64_t length) {
    SeekInSection(section, data.Position() + length);
  }
  void SeekInSection(const char* section, uint64_t position) {
    data.SeekTo(position);
    // Only the first section to overrun is kept: later ones start past the end already and are not
    // the cause. The name is stored as a pointer, so callers must pass a string that outlives the
    // walk, as the literals here do.
    if (data.Position() > data.FileSize() && overrun == nullptr) {
      overrun = section;
      overrunEnd = data.Position();
    }
  }
  std::string Cut(const char* section, uint64_t count) const {
    // Blames the earlier section when the position is already past the end. In a 100-byte file
    // whose image resources start at byte 34 and declare 200 bytes, the layer section's length
    // cannot be read, but the reason names the image resources and their end at 234.
    if (overrun != nullptr && data.Position() > data.FileSize())
      return Truncation(overrun, data.FileSize(), overrunEnd);
    return Truncation(section, data.FileSize(), data.Position() + count);
  }

  ReaderVerdict ColourModeData() {
    uint32_t length = 0;
    if (!ReadLength(&length)) return Damaged(Cut("the colour mode data", 4));
    // Outside indexed mode the content does not matter and is skipped. An indexed document with a
    // length of 0 also passes this step; a palette is judged only when there is one.
    if (length == 0 || header.mode != 2) {
      SkipSection("the colour mode data", length);
      return ReaderVerdict{};
    }
    if (length < kPaletteBytes)
      return Damaged("indexed with a palette of " + std::to_string(length) + " bytes; the reader needs " +
                     std::to_string(kPaletteBytes));
    // Only the palette itself must be in the file here. If a longer section runs past the end,
    // SkipSection records it for a later step to report.
    if (!data.Holds(kPaletteBytes)) return Damaged(Cut("the colour mode data", kPaletteBytes));
    SkipSection("the colour mode data", length);
    return ReaderVerdict{};
  }

  ReaderVerdict ImageResources() {
    uint32_t length = 0;
    if (!ReadLength(&length)) return Damaged(Cut("the image resources", 4));
    SkipSection("the image resources", length);
    return ReaderVerdict{};
  }

  ReaderVerdict LayerSection() {
    const char* const section = "the layer and mask section";
    const uint64_t sectionStart = data.Position();
    uint32_t length = 0;
    if (!ReadLength(&length)) return Damaged(Cut(section, 4));
    // The length does not count its own four bytes, hence the 4. It is set before the early
    // returns below.
    sectionEnd = sectionStart + 4 + length;
    if (length == 0) return ReaderVerdict{};
    uint32_t infoLength = 0;
    if (!ReadLength(&infoLength)) return Damaged(Cut(section, 4));
    // The section may hold other data without layer information. Going to its end with no records
    // makes Run check the merged image.
    if (infoLength == 0) {
      SeekInSection(section, sectionEnd);
      return ReaderVerdict{};
    }
    uint8_t stored[2];
    if (!data.Read(stored, 2)) return Damaged(Cut(section, 2));
    // The count is signed, and its sign does not change how many records follow: stored bytes FF
    // FD mean -3, so 3 records are read.
    const int16_t count = static_cast<int16_t>(BigEndian(stored, 2));
    if (count == 0) return Damaged("the layer information holds no layers (a layer count of 0)");
    if (count == INT16_MIN) return Damaged("a layer count of -32768, which has no positive form");
    const int layers = count < 0 ? -count : count;
    // Tested before the resize, so a count the file cannot hold allocates nothing. Three layers
    // need at least 102 bytes from here.
    if (!data.Holds(kSmallestRecord * static_cast<uint64_t>(layers)))
      return Damaged(Truncation("the layer records", data.FileSize(),
                                data.Position() + kSmallestRecord * static_cast<uint64_t>(layers), true));
    records.resize(static_cast<size_t>(layers));
    for (int i = 0; i < layers; ++i) {
      const std::string wrong = ReadRecord(&records[static_cast<size_t>(i)]);
      // The record is filled in place, so the label shows the layer's name if it was read before
      // the refusal, as it is when a colour channel is missing.
      if (!wrong.empty()) return Damaged(LayerLabel(i, records[static_cast<size_t>(i)].name) + ": " + wrong);
    }
    return LayerChannels();
  }

  std::string CutIn(const char* part, uint64_t count) const {
    return "truncated in its " + std::string(part) + ": " + FileHas(data.FileSize(), data.Position() + count);
  }

  // One record as ReadLayerRecord reads it; the refusal, or empty.
  std::string ReadRecord(Record* record) {
    uint8_t fixed[18];
    if (!data.Read(fixed, sizeof fixed)) return CutIn("record", sizeof fixed);
    record->bounds = Rectangle::From(fixed);
    if (!record->bounds.Fits())
      return "its rectangle " + record->bounds.Text() + " is larger than the reader takes";
    const unsigned channels = BigEndian(fixed + 16, 2);
    // The whole list, six bytes a channel, must be in the file before the vector grows to the
    // stored count.
    if (!data.Holds(6ull * channels)) return CutIn("channel list", 6ull * channels);
    record->channels.resize(channels);
    for (Channel& channel : record->channels) {
      uint8_t entry[6];
      if (!data.Read(entry, 6)) return CutIn("channel list", 6);
      channel.id = static_cast<int16_t>(BigEndian(entry, 2));
      channel.length = BigEndian(entry + 2, 4);
    }
    uint8_t blend[16];
    if (!data.Read(blend, sizeof blend)) return CutIn("blend fields", sizeof blend);
    const uint32_t extraLength = BigEndian(blend + 12, 4);
    if (extraLength != 0) {
      const uint64_t extraStart = data.Position();
      const std::string wrong = ReadExtraData(record);
      if (!wrong.empty()) return wrong;
      // The next record starts at the declared end of the extra data.
      data.SeekTo(extraStart + extraLength);
    }
    // Runs even when there is no extra data, since the channel list alone decides it.
    const std::string missing = MissingRoles(*record, header.mode);
    if (!missing.empty()) return "no " + missing + " channel; the reader needs every colour of a layer";
    return "";
  }

  std::string ReadExtraData(Record* record) {
    uint32_t length = 0;
    if (!ReadLength(&length)) return CutIn("mask data", 4);
    // A shorter block is skipped and leaves `mask` false, so Decoded later passes over a channel
    // with id -2 instead of measuring it by an unset rectangle.
    if (length >= 20) {
      uint8_t mask[20];
      if (!data.Read(mask, sizeof mask)) return CutIn("mask data", sizeof mask);
      record->mask = true;
      record->maskBounds = Rectangle::From(mask);
      if (!record->maskBounds.Fits())
        return "its mask rectangle " + record->maskBounds.Text() + " is larger than the reader takes";
      data.Skip(length - 20);
    } else {
      data.Skip(length);
    }
    if (!ReadLength(&length)) return CutIn("blending ranges", 4);
    if (length >= 8) {
      if (!data.Holds(8)) return CutIn("blending ranges", 8);
      data.Skip(8);
      // Only whole groups of eight bytes must be present, while the skip covers the full length:
      // for 45 bytes, 32 of the remaining 37 are required and all 37 are skipped.
      const uint64_t pairs = (static_cast<uint64_t>(length) - 8) / 8 * 8;
      if (!data.Holds(pairs)) return CutIn("blending ranges", pairs);
      data.Skip(length - 8);
    } else {
      data.Skip(length);
    }
    uint8_t nameLength = 0;
    if (!data.Read(&nameLength, 1)) return CutIn("name", 1);
    // The length byte and the name together are padded to a multiple of four. A name of 5 takes 8
    // bytes, so 7 follow the length byte; the longest, 255, takes 256 and fits the buffer.
    const size_t stored = (static_cast<size_t>(nameLength) + 4) & ~static_cast<size_t>(3);
    uint8_t name[260];
    if (!data.Read(name, stored - 1)) return CutIn("name", stored - 1);
    record->name = Shown(name, nameLength);
    return "";
  }

  // The channels the compositor takes are read; the others are passed over
  // by their listed lengths: an id without a role (the real user mask -3
  // has a rectangle of its own), and a user mask -2 without a mask block.
  static bool Decoded(const Record& record, const Channel& channel) {
    if (channel.id == -2) return record.mask;
    return channel.id >= -1 && channel.id <= 2;
  }

  ReaderVerdict LayerChannels() {
    // Adds up the listed lengths separately from the cursor, so the check gets the start the
    // records imply as well as the cursor. Channels of 100 and 50 bytes from 1000 are listed at
    // 1000 and 1100.
    uint64_t listedAt = data.Position();
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& record = records[i];
      for (size_t k = 0; k < record.channels.size(); ++k) {
        const Channel& channel = record.channels[k];
        if (!Decoded(record, channel)) {
          data.Skip(channel.length);
        } else {
          ChannelCheck check;
          check.label = LayerLabel(static_cast<int>(i), record.name) + ", channel " + std::to_string(k);
          // The user mask has its own rectangle, so its rows and width differ from those of the
          // layer's other channels.
          const Rectangle& area = channel.id == -2 ? record.maskBounds : record.bounds;
          check.rows = static_cast<uint64_t>(Extent(area.top, area.bottom));
          check.width = static_cast<uint64_t>(Extent(area.left, area.right));
          check.listedStart = true;
          check.listedAt = listedAt;
          const ReaderVerdict verdict = CheckLayerChannel(data, check);
          if (verdict.kind != Kind::kLoads) return verdict;
        }
        // Passed-over channels count too, or the listed start of every channel after them would be
        // too low.
        listedAt += channel.length;
      }
    }
    return ReaderVerdict{};
  }

  ReaderVerdict MergedImage() {
    // The merged image's channels take the ids of their positions.
    const unsigned needed = header.mode == 3 ? 3 : 1;
    if (header.channels < needed) {
      const char* const mode = header.mode == 3 ? "RGB" : header.mode == 2 ? "indexed" : "grayscale";
      return Damaged(std::string(mode) + " with " + std::to_string(header.channels) + " channel" +
                     (header.channels == 1 ? "" : "s") + ", fewer than its colours need");
    }
    // An earlier overrun is reported before the image data is looked at. The empty section name
    // never shows, because this is the same condition under which Cut uses the recorded section.
    if (overrun != nullptr && data.Position() > data.FileSize()) return Damaged(Cut("", 0));
    return CheckMergedImage(data, header.channels, static_cast<uint64_t>(header.rows),
                            static_cast<uint64_t>(header.columns));
  }

  ByteCursor data;
  const CheckedHeader header;
  uint64_t sectionEnd = 0;
  // Stays empty until a valid layer count is read, which is how Run tells a document without
  // layers.
  std::vector<Record> records;
  const char* overrun = nullptr;  // the section that carried the position past the end
  uint64_t overrunEnd = 0;
};

}  // namespace

ReaderVerdict CheckAsTheReader(CheckedFile* file, uint64_t fileSize, const CheckedHeader& header,
                               uint64_t reserveLimit) {
  // The storage holds a byte a pixel of gray or indexes, three of RGB.
  const uint64_t pixelBytes = header.mode == 3 ? 3 : 1;
  // Both sides are widened before multiplying: 50000 by 50000 is 2500000000, more than a signed
  // 32-bit value holds.
  const uint64_t pixels = static_cast<uint64_t>(header.rows) * static_cast<uint64_t>(header.columns);
  // An RGB image of 1000 by 1000 needs 3000000 bytes; a limit of exactly that much is enough.
  // Nothing past the header is read when this refuses.
  if (pixels * pixelBytes > reserveLimit)
    return In(ReaderStep::kReserveImage,
              Damaged("the bitmap manager would not reserve memory for " + std::to_string(header.columns) +
                      " x " + std::to_string(header.rows) + " pixels"));
  return ReaderWalk(file, fileSize, header).Run();
}
