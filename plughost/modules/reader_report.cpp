#include "modules/reader_report.h"

#include "commands/exit_status.h"
#include "documents/document_facts.h"
#include "host/standin.h"
#include "system/console.h"

std::string ReporterWasTold() {
  const StandInErrorRecord* record = StandInLastError();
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
std::string StorageRefusal(const StandInErrorRecord& record, const DocumentFacts& facts) {
  if (record.calls == 0 || record.form != kStandInErrorCode) return "";
  const std::string size = std::to_string(facts.columns) + " x " + std::to_string(facts.rows);
  if (record.code == kIOErrorReserve)
    return "the bitmap manager would not reserve memory for " + size + " pixels";
  if (record.code == kIOErrorNoStorage) return "the bitmap manager made no storage for it";
  return "";
}

}  // namespace

Outcome ReaderRefusal(const std::string& shown, const std::string& path,
                      const std::string& sessionError) {
  Detail("reader: " + sessionError);
  const StandInErrorRecord& record = *StandInLastError();
  Outcome outcome{kExitFailure, sessionError};
  if (record.calls == 0) return outcome;  // refused before the reader was asked
  const DocumentFacts facts = InspectDocument(path, StandInReserveLimit());
  std::string reason = StorageRefusal(record, facts);
  if (reason.empty()) reason = PlainReason(facts);
  // plughost reads the document as the reader does and finds every refusal
  // the reader makes of a document; what is left is the reader's memory.
  if (reason.empty())
    reason = "the reader refused it without a reason: plughost finds nothing wrong with the document, "
             "so the reader most likely ran out of memory";
  outcome.status = KindNotSupported(facts) ? kExitNotSupported : kExitFailure;
  outcome.message = shown + ": " + reason;
  return outcome;
}
