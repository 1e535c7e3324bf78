/*
 * Walks channel data without decoding it, to learn whether the reader would take it and, if not,
 * why. A compression word picks the path: raw data is only measured and skipped, run-length data
 * is followed row by row, anything else is refused. The run-length path uses two cursors over the
 * same file, one in the table of row byte counts and one in the rows, and they must advance in
 * step. Sizes are tested before each skip, because a cursor may be moved past the end without
 * complaint.
 */
#include "documents/channel_checks.h"

#include "documents/big_endian.h"

namespace {

using Kind = ReaderVerdict::Kind;

ReaderVerdict Refuse(Kind kind, const std::string& reason) { return ReaderVerdict{kind, reason}; }

// A run-length row of W samples takes at least one run per 128 samples, and
// every run at least two bytes: the reader asks the file for that much
// before it decodes a channel's rows.
uint64_t SmallestRows(uint64_t rows, uint64_t width) { return (width + 127) / 128 * 2 * rows; }

// One run-length row of `count` counted bytes from the cursor's position, as
// the reader decodes it: runs until the count is consumed (a last run that
// reaches past the count is taken whole, and the next row starts after it),
// no run past the row's width, and exactly `width` samples in the end.
std::string CheckRunLengthRow(ByteCursor& rows, uint32_t count, uint64_t width) {
  uint64_t consumed = 0, written = 0;
  const std::string cut = "the file ends inside it";
  // Checks one row against two totals, bytes consumed and samples written. A count of 0 skips the
  // loop, and the row then fails below unless its width is 0 too.
  while (consumed < count) {
    uint8_t header = 0;
    if (!rows.Next(&header)) return cut;
    if (header == 128) {  // appends nothing
      consumed += 1;
      continue;
    }
    const bool literal = header < 128;
    // Header 5 means 6 literal samples in 6 bytes; header 250 means one byte repeated 257 - 250 =
    // 7 times.
    const uint64_t samples = literal ? header + 1u : 257u - header;
    const uint64_t bytes = literal ? samples : 1;
    // `written` never exceeds `width`, so the subtraction cannot wrap; comparing this way keeps
    // that true after the addition below.
    if (samples > width - written)
      return "its runs make more samples than the row holds (" + std::to_string(width) + ")";
    if (!rows.Holds(bytes)) return cut;
    rows.Skip(bytes);
    written += samples;
    // The header byte counts too: a literal run of 6 samples consumes 7 bytes, a repeat run 2.
    consumed += 1 + bytes;
  }
  if (written != width)
    return "its runs make " + std::to_string(written) + " of the row's " + std::to_string(width) + " samples";
  return "";
}

// `rows` rows whose byte counts the cursor `counts` reads, from the cursor
// `data` on.
ReaderVerdict CheckRunLengthRows(ByteCursor& counts, ByteCursor& data, uint64_t rows, uint64_t width,
                                 const std::string& label) {
  for (uint64_t r = 0; r < rows; ++r) {
    uint8_t count[2];
    if (!counts.Read(count, 2))
      return Refuse(Kind::kDamaged, label + ": its row byte counts could not be read");
    // The data cursor is left where the row's last run ended, which is where the next row begins.
    const std::string wrong = CheckRunLengthRow(data, BigEndian(count, 2), width);
    if (!wrong.empty()) return Refuse(Kind::kDamaged, label + ", row " + std::to_string(r) + ": " + wrong);
  }
  return ReaderVerdict{};
}

// A compression word the reader does not take, in the user's terms.
ReaderVerdict WrongCompression(unsigned compression, const std::string& label, const char* taken,
                               const std::string& misplaced) {
  // ZIP is tested first because it is a known method the reader does not take, not damage; a
  // mismatch in the listed lengths does not change that answer.
  if (compression == 2 || compression == 3)
    return Refuse(Kind::kNotTaken, label + ": ZIP-compressed" + (compression == 3 ? " with prediction" : "") +
                                       "; the reader takes raw and run-length " + taken);
  if (!misplaced.empty())
    return Refuse(Kind::kDamaged, label + ": its data begins with compression " + std::to_string(compression) +
                                      ": " + misplaced);
  return Refuse(Kind::kDamaged,
                label + ": compression " + std::to_string(compression) + ", which the format does not define");
}

bool ReadCompression(ByteCursor& data, unsigned* compression) {
  uint8_t word[2];
  if (!data.Read(word, 2)) return false;
  *compression = BigEndian(word, 2);
  return true;
}

}  // namespace

std::string FileHas(uint64_t fileSize, uint64_t needed, bool atLeast) {
  return "the file has " + std::to_string(fileSize) + " bytes, " + (atLeast ? "at least " : "") +
         std::to_string(needed) + " needed";
}

std::string Truncation(const std::string& section, uint64_t fileSize, uint64_t needed, bool atLeast) {
  return "truncated in " + section + ": " + FileHas(fileSize, needed, atLeast);
}

// Needs the cursor at the compression word. The stages run from cheap to costly: the word, the
// size of the table, the least size of the rows, then the walk over the runs.
ReaderVerdict CheckLayerChannel(ByteCursor& data, const ChannelCheck& channel) {
  const std::string& label = channel.label;
  // Kept because reading the word moves the cursor, and both the truncation message and the
  // comparison with the listed start need the place where the channel began.
  const uint64_t start = data.Position();
  unsigned compression = 0;
  if (!ReadCompression(data, &compression))
    return Refuse(Kind::kDamaged, label + ": truncated: " + FileHas(data.FileSize(), start + 2));
  if (compression == 0) {
    const uint64_t bytes = channel.rows * channel.width;
    if (!data.Holds(bytes))
      return Refuse(Kind::kDamaged, label + ": truncated: " + FileHas(data.FileSize(), data.Position() + bytes));
    data.Skip(bytes);
    return ReaderVerdict{};
  }
  if (compression != 1) {
    // If the listed lengths put this channel at 5000 but the walk arrived at 4990, the odd word is
    // probably not a compression word at all, and the reason says so.
    const bool moved = channel.listedStart && channel.listedAt != start;
    return WrongCompression(compression, label, "channels",
                            moved ? "the lengths of the channels before it do not match their data" : "");
  }
  const uint64_t countBytes = channel.rows * 2;
  if (!data.Holds(countBytes))
    return Refuse(Kind::kDamaged, label + ": truncated: " + FileHas(data.FileSize(), data.Position() + countBytes));
  // A second cursor stays at the table while `data` jumps over it to the rows.
  ByteCursor counts = data.At(data.Position());
  data.Skip(countBytes);
  // A width of 300 needs at least 3 runs, so 6 bytes a row and 60 for 10 rows. The true size is
  // known only after the walk, hence "at least" in the message.
  const uint64_t smallest = SmallestRows(channel.rows, channel.width);
  if (!data.Holds(smallest))
    return Refuse(Kind::kDamaged,
                  label + ": truncated: " + FileHas(data.FileSize(), data.Position() + smallest, true));
  return CheckRunLengthRows(counts, data, channel.rows, channel.width, label);
}

ReaderVerdict CheckMergedImage(ByteCursor& data, unsigned channels, uint64_t rows, uint64_t width) {
  const std::string section = "the merged image data";
  const uint64_t start = data.Position();
  unsigned compression = 0;
  if (!ReadCompression(data, &compression)) {
    // A file that ends exactly here has no merged image; one that ends a byte later has a cut one,
    // which gets the other message.
    if (start == data.FileSize())
      return Refuse(Kind::kDamaged, "truncated: no image data after the layer section");
    return Refuse(Kind::kDamaged, Truncation(section, data.FileSize(), start + 2));
  }
  if (compression == 0) {
    for (unsigned k = 0; k < channels; ++k) {
      if (!data.Holds(rows * width))
        return Refuse(Kind::kDamaged, Truncation(section, data.FileSize(), data.Position() + rows * width));
      data.Skip(rows * width);
    }
    return ReaderVerdict{};
  }
  if (compression != 1) return WrongCompression(compression, "the merged image", "images", "");
  // The table covers all planes: 3 channels of 100 rows take 600 bytes.
  const uint64_t countBytes = rows * channels * 2;
  if (!data.Holds(countBytes))
    return Refuse(Kind::kDamaged, Truncation(section, data.FileSize(), data.Position() + countBytes));
  // Made once, outside the loop, so that it runs on from plane to plane; with 100 rows, channel 1
  // starts at the 101st count.
  ByteCursor counts = data.At(data.Position());
  data.Skip(countBytes);
  for (unsigned k = 0; k < channels; ++k) {
    // Asked again for each plane, since where a plane starts is known only once the one before it
    // has been walked.
    const uint64_t smallest = SmallestRows(rows, width);
    if (!data.Holds(smallest))
      return Refuse(Kind::kDamaged, Truncation(section, data.FileSize(), data.Position() + smallest, true));
    const ReaderVerdict verdict =
        CheckRunLengthRows(counts, data, rows, width, "the merged image, channel " + std::to_string(k));
    if (verdict.kind != Kind::kLoads) return verdict;
  }
  return ReaderVerdict{};
}
