// plughost info FILE.psd... [--json]: what each document is, as plughost
// reads it from the header and the section lengths, whether the reader loads
// it (plughost's reading of it as the reader reads it, reader_checks.h), the
// size and type the reader's ReadImageInfo answers, then what its layers use
// that the reader leaves out (from plughost's walk over the layer records).
#include <cstdio>
#include <new>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "commands/outcome.h"
#include "documents/document_facts.h"
#include "documents/layer_features_text.h"
#include "host/standin.h"
#include "modules/reader_report.h"
#include "modules/reader_session.h"
#include "system/console.h"
#include "system/input_file.h"

namespace {

// Used for the text output only; the JSON gives the bare number. A value outside these four cases
// still gets a word, and PrintText prints the number beside it.
const char* TypeName(int type) {
  switch (type) {
    case kImageTypeIndexed8: return "8-bit indexed";
    case kImageTypeGray8: return "8-bit grayscale";
    case kImageTypeRgb8: return "8-bit RGB";
    case kImageTypeNone: return "not supported";
    default: return "unknown";
  }
}

std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of a non-ASCII character are negative and would pass the
    // test for control bytes below; as unsigned they are 0x80 or more.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      // Six characters and the closing NUL take seven bytes; a byte below 0x20 never needs more
      // than the four padded digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// A negative count means that the number of layers is not known; PrintJson tests for the same
// thing and writes null.
std::string Layers(const DocumentFacts& facts) {
  return facts.layers < 0 ? "unknown" : std::to_string(facts.layers);
}

// The compression field counts only when a merged image is stored. PrintJson tests the same flag
// first, so its output holds null and never the word "none".
std::string Compression(const DocumentFacts& facts) {
  return facts.mergedStored ? CompressionName(facts.compression) : "none";
}

void PrintText(const std::string& shown, const DocumentFacts& facts, const BitmapInfo& info,
               const std::string& refusal) {
  // Made before anything is printed, so that running out of memory prints nothing.
  const std::string layerFeatureLines = LayerFeatureLines(facts.layerFeatures);
  // The strings built inside this call live until the whole statement ends, so the pointers from
  // c_str() stay valid while it prints.
  PrintFormatted(stdout, "file: %s\ncolour mode: %s\nbits per channel: %u\nchannels: %u\n"
                         "size: %d x %d\nlayers: %s\nmerged image: %s\ncompression: %s\n"
                         "supported: %s\nwidth: %u\nheight: %u\ntype: %d (%s)\n",
                         shown.c_str(), ModeName(facts.mode).c_str(), facts.depth, facts.channels,
                         facts.columns, facts.rows, Layers(facts).c_str(),
                         facts.mergedStored ? "stored" : "not stored", Compression(facts).c_str(),
                         refusal.empty() ? "yes" : ("no, " + refusal).c_str(), info.width, info.height,
                         info.type, TypeName(info.type));
  Print(stdout, layerFeatureLines);
}

void PrintJson(const std::string& shown, const DocumentFacts& facts, const BitmapInfo& info,
               const std::string& refusal) {
  // The optional reason brings its own trailing comma, so leaving it out keeps the object valid:
  // "supported":true,"width":.. or "supported":false,"reason":"..","width":... The layer fields
  // follow the type's number directly, so their text has to bring its leading comma.
  PrintFormatted(stdout, "{\"file\":%s,\"mode\":%s,\"bits\":%u,\"channels\":%u,\"columns\":%d,\"rows\":%d,"
                         "\"layers\":%s,\"merged\":%s,\"compression\":%s,\"supported\":%s,%s"
                         "\"width\":%u,\"height\":%u,\"type\":%d%s}\n",
                         Json(shown).c_str(), Json(ModeName(facts.mode)).c_str(), facts.depth,
                         facts.channels, facts.columns, facts.rows,
                         facts.layers < 0 ? "null" : std::to_string(facts.layers).c_str(),
                         facts.mergedStored ? "true" : "false",
                         facts.mergedStored ? Json(Compression(facts)).c_str() : "null",
                         refusal.empty() ? "true" : "false",
                         refusal.empty() ? "" : ("\"reason\":" + Json(refusal) + ",").c_str(), info.width,
                         info.height, info.type, LayerFeatureJsonFields(facts.layerFeatures).c_str());
}

// Reads one document's description: prints it and answers 0 when the reader
// loads it, 3 for a kind the reader does not take and 1 for a damaged one,
// or answers the failure.
Outcome ReadDescription(const Options& options, ReaderSession* reader, const InputFile& input) {
  std::string error;
  BitmapInfo info;
  Detail("reader " + reader->ModulePath() + ": ReadImageInfo(" + input.Path() + ")");
  // The reader answers first. When it fails, plughost's own inspection is not run and nothing is
  // printed here, so the width, height and type shown further down come from a call that
  // succeeded.
  if (!reader->ReadInfo(input.Path(), &info, &error))
    return ReaderRefusal(input.Shown(), input.Path(), error);
  const DocumentFacts facts = InspectDocument(input.Path(), StandInReserveLimit());
  // What could not be read is not described.
  if (!facts.opened || !facts.readError.empty())
    return Outcome{kExitFailure, input.Shown() + ": " + PlainReason(facts)};
  // Read failures have returned above, so a reason left here says why the reader does not load the
  // document, and an empty one means that it does.
  const std::string refusal = PlainReason(facts);
  (options.json ? PrintJson : PrintText)(input.Shown(), facts, info, refusal);
  // An empty message tells DescribeOne that the description is already printed. A refused document
  // is described in full too, so only its status differs from a success.
  if (refusal.empty()) return Outcome{kExitSuccess, ""};
  return Outcome{KindNotSupported(facts) ? kExitNotSupported : kExitFailure, ""};
}

// Describes one document; answers its exit status.
int DescribeOne(const Options& options, ReaderSession* reader, const std::string& name) {
  std::string error;
  InputFile input(name);
  Outcome outcome{kExitFailure, ""};
  try {
    if (!input.OpenExisting(&error)) outcome.message = error;
    else outcome = ReadDescription(options, reader, input);
  } catch (const std::bad_alloc&) {
    // Caught for each document, so one that runs out of memory fails by itself and RunInfo goes on
    // to the next.
    outcome = OutOfMemory(input.Shown(), "reading the document");
  }
  // The message decides, not the status: a document the reader refuses has a non-zero status but
  // no line left to print.
  if (outcome.message.empty()) return outcome.status;
  if (options.json) {
    // The object names the file in a field of its own, so the name is cut from the front of the
    // message: "a.psd: is damaged" gives the error "is damaged". A message that does not begin
    // with the name is kept whole.
    const std::string prefix = input.Shown() + ": ";
    const bool named = outcome.message.compare(0, prefix.size(), prefix) == 0;
    PrintFormatted(stdout, "{\"file\":%s,\"error\":%s}\n", Json(input.Shown()).c_str(),
                           Json(named ? outcome.message.substr(prefix.size()) : outcome.message).c_str());
  }
  // With --json the full line goes to stderr as well, beside the object on stdout.
  PrintFormatted(stderr, "%s\n", outcome.message.c_str());
  return outcome.status;
}

int RunInfo(const Options& options) {
  ReaderSession reader;
  std::string error;
  // One reader serves all the documents. If it cannot be opened, the command ends before any of
  // them is described.
  if (!reader.Open(ReaderModulePath(options), &error)) return Fail(error);
  int status = kExitSuccess;
  for (size_t i = 0; i < options.positional.size(); ++i) {
    if (i > 0 && !options.json) PrintFormatted(stdout, "\n");
    const int one = DescribeOne(options, &reader, options.positional[i]);
    // A failure (1) outranks a document of an unsupported kind (3), which outranks success, in
    // whatever order they come: 0, 3, 1 ends as 1, and so does 1, 3, 0, while 3, 0 stays 3.
    if (status == kExitSuccess || one == kExitFailure) status = one;
  }
  return status;
}

}  // namespace

constexpr Command kInfoCommand{
    CommandId::kInfo, "info", RunInfo, Operands::kInputs, ModuleOption::kNamesTheReader,
    "  plughost info FILE.psd... [--json] [--reader PATH]\n"
    "      what each document is: colour mode, bits per channel, channels, size,\n"
    "      layers, merged image, compression, whether the reader takes it, and\n"
    "      the width, height and host image type the reader's ReadImageInfo\n"
    "      answers (--json: one object a line; a failure as {\"file\":..,\"error\":..})\n"};
