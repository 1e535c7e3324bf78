/*
 * Turns a failed read into an exit status and a message for the user. ReaderRefusal takes the
 * host's last error as text from ReporterWasTold, then looks for a reason: first a storage
 * refusal, then what InspectDocument found in the file, then a general sentence. The host's record
 * is read at the time of the call, so it must still be that of the failed read.
 */
#include "reader_report.h"

#include "console.h"
#include "document_facts.h"
#include "exit_status.h"
#include "host/standin.h"

std::string ReporterWasTold() {
  const StandInErrorRecord* record = StandInLastError();
  // With no calls counted, the form is not consulted and the answer is "not called".
  switch (record->calls == 0 ? kStandInErrorNone : record->form) {
    case kStandInErrorCode: return "code " + std::to_string(record->code);
    case kStandInErrorText: return "\"" + std::string(record->text) + "\"";
    case kStandInErrorNullText: return "a null text";
    default: return "not called";
  }
}

namespace {

// The host's codes for a storage the bitmap manager would not make: the
// document may be sound, only too large for the memory at hand.
std::string StorageRefusal(const std::string& told, const DocumentFacts& facts) {
  const std::string size = std::to_string(facts.columns) + " x " + std::to_string(facts.rows);
  // These strings must match ReporterWasTold's wording exactly. A text error reading code 3 comes
  // with quotes around it and so does not match.
  if (told == "code 3") return "the bitmap manager would not reserve memory for " + size + " pixels";
  if (told == "code 14") return "the bitmap manager made no storage for it";
  return "";
}

}  // namespace

Outcome ReaderRefusal(const std::string& shown, const std::string& path,
                      const std::string& sessionError) {
  Detail("reader: " + sessionError);
  const std::string told = ReporterWasTold();
  Outcome outcome{kExitFailure, sessionError};
  if (told == "not called") return outcome;  // refused before the reader was asked
  const DocumentFacts facts = InspectDocument(path);
  std::string reason = StorageRefusal(told, facts);
  if (reason.empty()) reason = PlainReason(facts);
  if (reason.empty()) reason = "the reader could not read it (damaged, or content plughost does not check)";
  // The status depends on the document's facts alone, whichever reason was chosen above.
  outcome.status = KindNotSupported(facts) ? kExitNotSupported : kExitFailure;
  outcome.message = shown + ": " + reason + " [reader: " + told + "]";
  return outcome;
}
