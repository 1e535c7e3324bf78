/*
 * Gathers what can be learnt about a document from its header and section lengths, then turns
 * those facts into a plain reason for refusing it. InspectDocument opens the file, decodes the
 * header, sends SectionWalk over the sections and, if asked and if the header raises no objection,
 * runs the reader's own checks. The functions after it only interpret the filled facts and read
 * nothing more. They share one order of precedence: failure to open, failure to read, the header,
 * then the reader's checks.
 */
#include "documents/document_facts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documents/big_endian.h"
#include "documents/layer_feature_tally.h"
#include "documents/layer_record_walk.h"
#include "system/checked_file.h"
#include "system/system_io.h"

namespace {

constexpr size_t kHeaderSize = 26;

// Reads the sections after the header by their lengths, seeking past their
// content, for what `info` describes; it stops where the file ends too early.
// (Whether the reader loads the document is CheckAsTheReader's, which reads
// as the reader does.)
class SectionWalk {
 public:
  // The walk starts right after the header, so the header must have been read in full.
  SectionWalk(CheckedFile* bytes, DocumentFacts* facts) : bytes(bytes), facts(facts), at(kHeaderSize) {}

  void Run() {
    // Each call steps over one block that begins with its own 4-byte length.
    if (!Skip() || !Skip()) return;  // colour mode data, image resources
    uint8_t length[4];
    if (!Read(length, 4)) return;
    const uint64_t layerStart = at;
    const uint64_t layerLength = BigEndian(length, 4);
    uint8_t counts[6];
    // Set once the section's length has been read, so 0 means a document without layers and -1 one
    // whose walk did not get this far.
    facts->layers = 0;
    // Six bytes are the inner length and the layer count; a shorter section cannot hold both, and
    // an inner length of 0 means no layers.
    if (layerLength >= 6 && Read(counts, 6) && BigEndian(counts, 4) > 0) {
      // The count is stored signed and only its size matters here: 0xFFFD is -3, so 3 layers.
      facts->layers = std::abs(static_cast<int16_t>(BigEndian(counts + 4, 2)));
      TallyLayerRecords(layerStart + layerLength);
    }
    // The jump is measured from the section's start, not from `at`, so it lands right however much
    // of the section was read.
    if (bytes->Failed() || !SeekTo(layerStart + layerLength)) return;
    uint8_t compression[2];
    if (at == facts->fileSize) return;  // no merged image
    if (!Read(compression, 2)) return;
    facts->mergedStored = true;
    facts->compression = static_cast<int>(BigEndian(compression, 2));
  }

 private:
  // False past the end of the file; a read that fails inside it is kept by `bytes`.
  bool Read(uint8_t* into, size_t count) {
    // SeekTo moves `at` past the bytes before they are read, so the starting offset is saved
    // first.
    const uint64_t from = at;
    return SeekTo(at + count) && bytes->ReadAt(from, into, count);
  }
  bool SeekTo(uint64_t end) {
    // The end itself is allowed, which lets a section finish exactly where the file does. On
    // refusal `at` stays put.
    if (end > facts->fileSize) return false;
    at = end;
    return true;
  }
  bool Skip() {
    uint8_t length[4];
    // Read has already moved `at` past the length when the sum is formed: at 26 with a length of
    // 8, the walk goes to 30 and then to 38.
    return Read(length, 4) && SeekTo(at + BigEndian(length, 4));
  }
  // The records follow the layer count; they are read no further than the
  // section and the file go.
  void TallyLayerRecords(uint64_t sectionEnd) {
    LayerFeatureTally tally;
    // The section's length comes from the document and may reach past the file, so the smaller
    // bound wins.
    const uint64_t end = sectionEnd < facts->fileSize ? sectionEnd : facts->fileSize;
    WalkLayerRecords(bytes, at, end, facts->layers,
                     [&tally](const RecordFacts& record) { tally.Take(record); });
    facts->layerFeatures = tally.Result();
  }
  CheckedFile* bytes;
  DocumentFacts* facts;
  uint64_t at;
};

}  // namespace

bool DocumentFacts::SignatureOk() const { return std::memcmp(signature, "8BPS", 4) == 0; }

bool DocumentFacts::ModeSupported() const { return depth == 8 && mode >= 1 && mode <= 3; }

std::string ModeName(unsigned mode) {
  switch (mode) {
    case 0: return "bitmap";
    case 1: return "grayscale";
    case 2: return "indexed";
    case 3: return "RGB";
    case 4: return "CMYK";
    case 7: return "multichannel";
    case 8: return "duotone";
    case 9: return "Lab";
    default: return "colour mode " + std::to_string(mode);
  }
}

std::string CompressionName(int compression) {
  switch (compression) {
    case 0: return "raw";
    case 1: return "RLE";
    case 2: return "ZIP";
    case 3: return "ZIP with prediction";
    default: return "compression " + std::to_string(compression);
  }
}

namespace {

// An unsupported kind is claimed only for a complete header with the right signature; otherwise
// the version and mode could be meaningless.
bool HeaderKindNotSupported(const DocumentFacts& facts) {
  return facts.readError.empty() && facts.headerRead && facts.SignatureOk() &&
         (facts.version != 1 || !facts.ModeSupported());
}

// Call it only when HeaderKindNotSupported holds: the last return takes for granted that the mode
// or depth is at fault.
std::string KindReason(const DocumentFacts& facts) {
  if (facts.version == 2) return "a large-document file (version 2); the reader takes version 1 only";
  if (facts.version != 1)
    return "version " + std::to_string(facts.version) + " is not a PSD version the reader knows (it takes 1)";
  return ModeName(facts.mode) + " at " + std::to_string(facts.depth) + " bit" +
         (facts.depth == 1 ? "" : "s") +
         " per channel is not supported; the reader takes grayscale, indexed and RGB at 8 bits";
}

// The refusals of the 26-byte header, in the reader's order: signature and
// version, then the mode, depth and size it takes.
std::string HeaderReason(const DocumentFacts& facts) {
  if (facts.fileSize == 0) return "empty file, not a PSD document";
  if (!facts.SignatureOk()) {
    // Tells a signature in the wrong case, such as "8bps", from an unrelated file. At least 4
    // bytes are required, so that the message quotes bytes the file has.
    bool sameLetters = facts.fileSize >= 4;
    for (int i = 0; i < 4 && sameLetters; ++i)
      sameLetters = std::toupper(static_cast<unsigned char>(facts.signature[i])) == "8BPS"[i];
    if (sameLetters)
      return "not a PSD document (signature \"" + std::string(facts.signature, 4) +
             "\" instead of 8BPS)";
    return "not a PSD document (no 8BPS signature)";
  }
  // Tested after the signature: 10 bytes that start with 8BPS are a truncated document, while 10
  // others are not a document at all.
  if (!facts.headerRead)
    return "truncated: " + std::to_string(facts.fileSize) + " bytes, shorter than the 26-byte header";
  if (HeaderKindNotSupported(facts)) return KindReason(facts);
  if (facts.rows < 0 || facts.columns < 0)
    return "has no pixels (" + std::to_string(facts.columns) + " x " + std::to_string(facts.rows) + ")";
  if (facts.rows > 65535 || facts.columns > 65535)
    return std::to_string(facts.columns) + " x " + std::to_string(facts.rows) +
           " is larger than the host's 65535 x 65535";
  return "";
}

}  // namespace

DocumentFacts InspectDocument(const std::string& path, uint64_t reserveLimit, Inspection depth) {
  DocumentFacts facts;
  const PathInfo where = InspectPath(path);
  if (where.kind == PathKind::kMissing) {
    facts.openError = "no such file";
    return facts;
  }
  if (where.kind == PathKind::kDirectory) {
    facts.openError = "is a directory, not a document";
    return facts;
  }
  const ClosingFile file(OpenStream(path, "rb"));
  if (file == nullptr) {
    facts.openError = "cannot be read (" + LastSystemError() + ")";
    return facts;
  }
  facts.opened = true;
  facts.fileSize = where.size;
  CheckedFile bytes(file.get());
  uint8_t header[kHeaderSize];
  // A stream (a FIFO, standard input) has no size to read or walk by.
  const bool sized = where.kind == PathKind::kRegular;
  // A 10-byte file is asked for 10 bytes, so being short is not mistaken for a read failure.
  const size_t wanted = sized && where.size < kHeaderSize ? static_cast<size_t>(where.size) : kHeaderSize;
  size_t got = wanted;
  if (!sized) got = bytes.ReadSome(header, wanted);
  else if (!bytes.ReadAt(0, header, wanted)) got = 0;
  // `header` is not initialised, so no more is copied than arrived; after a failed read `got` is
  // 0.
  std::memcpy(facts.signature, header, got < 4 ? got : 4);
  facts.headerRead = got == kHeaderSize;
  if (facts.headerRead) {
    facts.version = BigEndian(header + 4, 2);
    facts.channels = BigEndian(header + 12, 2);
    facts.rows = static_cast<int32_t>(BigEndian(header + 14, 4));
    facts.columns = static_cast<int32_t>(BigEndian(header + 18, 4));
    facts.depth = BigEndian(header + 22, 2);
    facts.mode = BigEndian(header + 24, 2);
    if (facts.SignatureOk() && facts.version == 1 && sized) {
      SectionWalk(&bytes, &facts).Run();
      // The reader's checks are the costly part and rely on a mode and size that the header tests
      // have passed.
      if (depth == Inspection::kAsTheReader && HeaderReason(facts).empty()) {
        const CheckedHeader checked{facts.mode, facts.channels, facts.rows, facts.columns};
        const ReaderVerdict verdict = CheckAsTheReader(&bytes, facts.fileSize, checked, reserveLimit);
        facts.refusal = verdict.reason;
        facts.refusalNotTaken = verdict.kind == ReaderVerdict::Kind::kNotTaken;
        facts.refusalStep = verdict.step;
      }
    }
  }
  // Taken last, so that it covers the header, the walk and the reader's checks alike.
  facts.readError = bytes.Failure();
  return facts;
}

// A read failure comes before the other reasons because facts gathered around it may be
// incomplete. An empty answer means that nothing was found wrong.
std::string PlainReason(const DocumentFacts& facts) {
  if (!facts.opened) return facts.openError;
  if (!facts.readError.empty()) return "cannot be read (" + facts.readError + ")";
  const std::string header = HeaderReason(facts);
  return header.empty() ? facts.refusal : header;
}

// A refusal by the reader's checks counts here too, for instance ZIP-compressed channels, unless
// reading failed.
bool KindNotSupported(const DocumentFacts& facts) {
  return HeaderKindNotSupported(facts) || (facts.readError.empty() && facts.refusalNotTaken);
}

// Follows PlainReason's order, so that the step and the reason describe the same refusal. With a
// full header, the right signature and version 1, what the header can still fail on is mode, depth
// or size, hence kSupportedType; version 2 gives kHeader.
ReaderStep RefusingStep(const DocumentFacts& facts) {
  if (!facts.opened || !facts.readError.empty()) return ReaderStep::kOpen;
  if (!HeaderReason(facts).empty())
    return facts.headerRead && facts.SignatureOk() && facts.version == 1 ? ReaderStep::kSupportedType
                                                                          : ReaderStep::kHeader;
  return facts.refusalStep;
}
