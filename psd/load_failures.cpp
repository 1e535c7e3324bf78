// The table of a load's failures and the report each one makes.
#include "psd/load_failures.h"

#include "common/module_entry.h"
#include "psd/module_text.h"

namespace {

// Builds a row's report from one of the kIOError codes; being constexpr, it lets the whole table
// be a compile-time constant that the check below can read.
constexpr LoadReport Code(int code) { return {LoadReport::kCode, code}; }
// The 0 here and in kNullText only fills the field: ReportLoadFailure reads the code for kCode
// alone.
constexpr LoadReport kUnsupported = {LoadReport::kUnsupportedText, 0};
constexpr LoadReport kNullText = {LoadReport::kNullText, 0};

constexpr StorageOnFailure kNoStorage = StorageOnFailure::kNoneMade;
constexpr StorageOnFailure kDestroyed = StorageOnFailure::kDestroyed;
constexpr LayerSetOnFailure kNoSet = LayerSetOnFailure::kNoneHeld;
constexpr LayerSetOnFailure kReleased = LayerSetOnFailure::kReleased;

// One row per stage, in stage order.
constexpr LoadFailure kFailures[] = {
    // stage                      report                        storage     layer set
    {LoadStage::kOpenState,       Code(kIOErrorAlreadyOpen),    kNoStorage, kNoSet},
    {LoadStage::kOpenFile,        kNullText,                    kNoStorage, kNoSet},
    {LoadStage::kHeader,          Code(kIOErrorHeader),         kNoStorage, kNoSet},
    {LoadStage::kSupportedType,   kUnsupported,                 kNoStorage, kNoSet},
    {LoadStage::kCreateStorage,   Code(kIOErrorNoStorage),      kNoStorage, kNoSet},
    {LoadStage::kReserveImage,    Code(kIOErrorReserve),        kDestroyed, kNoSet},
    {LoadStage::kColorModeData,   kNullText,                    kDestroyed, kNoSet},
    {LoadStage::kImageResources,  kNullText,                    kDestroyed, kNoSet},
    {LoadStage::kLayerSection,    kNullText,                    kDestroyed, kNoSet},
    {LoadStage::kMergedImage,     kNullText,                    kDestroyed, kNoSet},
    {LoadStage::kComposite,       kNullText,                    kDestroyed, kReleased},
};

// FailureAt uses the stage's value as the index, so a row out of place would give a stage another
// one's report and cleanup.
constexpr bool RowsInStageOrder() {
  for (int i = 0; i < static_cast<int>(sizeof kFailures / sizeof kFailures[0]); ++i)
    if (static_cast<int>(kFailures[i].stage) != i) return false;
  // The loop can't see a row missing at the end, but the length can: stages run from kOpenState at
  // 0 to kComposite at 10, so kNone is 11 and eleven rows are needed. A stage added before kNone
  // fails the build until it has its row.
  return static_cast<int>(sizeof kFailures / sizeof kFailures[0]) == static_cast<int>(LoadStage::kNone);
}
static_assert(RowsInStageOrder(), "one row per stage, in stage order");

}  // namespace

// The index is not checked, so the caller must rule out kNone, whose value is one past the last
// row.
const LoadFailure& FailureAt(LoadStage stage) { return kFailures[static_cast<int>(stage)]; }

BMMRES ReportLoadFailure(BitmapIO& reporter, BitmapInfo* info, const LoadReport& report) {
  switch (report.form) {
    case LoadReport::kCode:
      return reporter.ProcessImageIOError(info, report.code);
    case LoadReport::kUnsupportedText:
      // A text that can't be loaded is null, and reported as such.
      return reporter.ProcessImageIOError(info, LoadModuleText(kTextUnsupported));
    case LoadReport::kNullText:
      break;
  }
  // The cast selects the text form of ProcessImageIOError, so the null arrives as a text and not
  // as a code.
  return reporter.ProcessImageIOError(info, static_cast<char*>(nullptr));
}
