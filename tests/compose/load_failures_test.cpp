// Each stage of a load made to refuse in turn: the load must name that
// stage, make the report the failure table gives it, and leave no storage,
// no heap block and no open file behind.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "allocation_meter.h"
#include "load_harness.h"

// The stage's name as the code spells it. A switch without a default: the
// warnings, errors here, name any stage it leaves out.
static const char* LoadStageName(LoadStage stage) {
  switch (stage) {
    case LoadStage::kOpenState: return "kOpenState";
    case LoadStage::kOpenFile: return "kOpenFile";
    case LoadStage::kHeader: return "kHeader";
    case LoadStage::kSupportedType: return "kSupportedType";
    case LoadStage::kCreateStorage: return "kCreateStorage";
    case LoadStage::kReserveImage: return "kReserveImage";
    case LoadStage::kColorModeData: return "kColorModeData";
    case LoadStage::kImageResources: return "kImageResources";
    case LoadStage::kLayerSection: return "kLayerSection";
    case LoadStage::kMergedImage: return "kMergedImage";
    case LoadStage::kComposite: return "kComposite";
    case LoadStage::kNone: return "kNone";
  }
  return "a stage of no name";  // a value outside the enumeration
}

// For GoogleTest's messages, which find it beside LoadStage: a stage by its name.
static void PrintTo(LoadStage stage, std::ostream* out) { *out << LoadStageName(stage); }

namespace {

using compose_test::LoadOutcome;
using psdw::Bytes;
using psdw::Document;

enum class Report { kCode, kUnsupportedText, kNullText };

struct StageCase {
  const char* what;
  LoadStage stage;
  Report report;
  int code;                                // for Report::kCode
  Bytes bytes;                             // no file is written when empty
  std::function<void(PsdReader&)> before;  // on the reader, before the load
  void (*arm)();                           // on the stand-in host, right before the load
};

Document SmallRgb() {
  return psdw::FlatRgb(2, 3, {psdw::PatternPlane(2, 3, 10), psdw::PatternPlane(2, 3, 100),
                              psdw::PatternPlane(2, 3, 200)});
}

Bytes Prefix(const Bytes& bytes, size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length));
}

// A gray layer of two run-length rows whose second row ends at its count
// one sample short. Placed by the counts, the row is found out only while it
// is composited; the sections are then taken again with every row scanned,
// and the layer section refuses.
Bytes BrokenRowFoundWhileCompositing() {
  Document doc = psdw::FlatGray(2, 2, psdw::UniformPlane(2, 2, 0));
  psdw::Layer layer = psdw::SolidGrayLayer(0, 0, 2, 2, 9, std::nullopt, psdw::kRle);
  layer.channels[0].encoded = Bytes{0, 3, 0, 3, 0x01, 5, 6, 0x00, 7, 0x80};
  doc.layers.present = true;
  doc.layers.layers = {layer};
  return doc.Build();
}

std::vector<StageCase> StageCases() {
  const Bytes rgb = SmallRgb().Build();
  const auto nothing = [](PsdReader&) {};
  const auto none = [] {};
  Document deep = SmallRgb();
  deep.header.depth = 16;
  Document noLayers = psdw::LayeredRgb(2, 2, {psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3)});
  noLayers.layers.layerCount = 0;
  Document badMerged = SmallRgb();
  badMerged.merged.compression = 2;
  return {
      {"opened for output", LoadStage::kOpenState, Report::kCode, kIOErrorAlreadyOpen, rgb,
       [](PsdReader& reader) {
         static Bitmap bitmap(StandInManager(), nullptr);  // the reader keeps it
         BitmapInfo output;
         reader.OpenForOutput(&output, &bitmap);
       },
       none},
      {"no such file", LoadStage::kOpenFile, Report::kNullText, 0, {}, nothing, none},
      {"header cut short", LoadStage::kHeader, Report::kCode, kIOErrorHeader, Prefix(rgb, 25),
       nothing, none},
      {"16 bits per channel", LoadStage::kSupportedType, Report::kUnsupportedText, 0,
       deep.Build(), nothing, none},
      {"no storage", LoadStage::kCreateStorage, Report::kCode, kIOErrorNoStorage, rgb, nothing,
       StandInFailNextCreateStorage},
      {"reserve refused", LoadStage::kReserveImage, Report::kCode, kIOErrorReserve, rgb, nothing,
       StandInFailNextReserve},
      {"colour mode data length cut short", LoadStage::kColorModeData, Report::kNullText, 0,
       Prefix(rgb, 28), nothing, none},
      {"image resources length cut short", LoadStage::kImageResources, Report::kNullText, 0,
       Prefix(rgb, 32), nothing, none},
      {"layer count 0", LoadStage::kLayerSection, Report::kNullText, 0, noLayers.Build(), nothing,
       none},
      {"broken row found while compositing", LoadStage::kLayerSection, Report::kNullText, 0,
       BrokenRowFoundWhileCompositing(), nothing, none},
      {"merged image compression 2", LoadStage::kMergedImage, Report::kNullText, 0,
       badMerged.Build(), nothing, none},
  };
}

void ExpectReport(const LoadOutcome& out, Report report, int code) {
  EXPECT_EQ(1, out.error.calls);
  switch (report) {
    case Report::kCode:
      EXPECT_EQ(kStandInErrorCode, out.error.form);
      EXPECT_EQ(code, out.error.code);
      EXPECT_EQ(kStandInCodeResult + code, out.status);
      break;
    case Report::kUnsupportedText:
      EXPECT_EQ(kStandInErrorText, out.error.form);
      EXPECT_STREQ("Unsupported PSD Image File", out.error.text);
      EXPECT_EQ(kStandInTextResult, out.status);
      break;
    case Report::kNullText:
      EXPECT_EQ(kStandInErrorNullText, out.error.form);
      EXPECT_EQ(kStandInTextResult, out.status);
      break;
  }
}

TEST(LoadFailures, EachStageRefusesWithItsReportAndLeavesNothing) {
  const bool metered = psdtest::AllocationMeterAvailable();
  for (const StageCase& c : StageCases()) {
    SCOPED_TRACE(c.what);
    std::optional<psdw::TempFile> file;
    if (!c.bytes.empty()) file.emplace(c.bytes);
    PsdReader reader;
    c.before(reader);
    BitmapInfo info;
    info.SetPath(file ? file->CPath() : "/nonexistent/folder/document.psd");
    std::optional<psdtest::AllocationMeter> meter;
    const LoadOutcome out = compose_test::LoadPath(reader, info, [&] {
      c.arm();
      meter.emplace();
    });
    EXPECT_EQ(nullptr, out.storage);
    EXPECT_EQ(c.stage, out.refusedAt);
    ExpectReport(out, c.report, c.code);
    EXPECT_EQ(0, out.liveStoragesAfter);
    EXPECT_EQ(0, out.filesLeftOpen);
    if (metered) {
      EXPECT_EQ(0, meter->Counts().liveBlocks) << "the layer set released";
    }
  }
}

// Stages that no document of StageCases can make refuse, each with the test
// of this file that covers it instead: only a lack of memory refuses the
// composite.
struct CoveredElsewhere {
  LoadStage stage;
  const char* test;  // "Suite.Name"
};
constexpr CoveredElsewhere kCoveredElsewhere[] = {
    {LoadStage::kComposite, "LoadFailures.ARefusedCompositeReleasesTheLayerSet"},
};

bool TestExists(const std::string& name) {
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < tests.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j)
      if (std::string(suite.name()) + "." + suite.GetTestInfo(j)->name() == name) return true;
  }
  return false;
}

// Every stage of the failure table, wherever it is added, comes with a
// document that makes it refuse, or with the test that covers it.
TEST(LoadFailures, EveryStageHasACase) {
  const std::vector<StageCase> cases = StageCases();
  for (int s = 0; s < static_cast<int>(LoadStage::kNone); ++s) {
    const LoadStage stage = static_cast<LoadStage>(s);
    bool found = false;
    for (const StageCase& c : cases) found = found || c.stage == stage;
    for (const CoveredElsewhere& other : kCoveredElsewhere) {
      if (other.stage != stage) continue;
      found = true;
      EXPECT_TRUE(TestExists(other.test)) << LoadStageName(stage) << " is said to be covered by "
                                          << other.test << ", which is no test";
    }
    EXPECT_TRUE(found) << "stage " << LoadStageName(stage)
                       << " has no case in StageCases nor a test in kCoveredElsewhere";
  }
}

// Only a lack of memory refuses the composite of a sound document: every
// request of a layered load fails in turn, and wherever that makes the
// composite refuse, the layer set read before it must be released. Raw
// rows: after rows placed by their counts, the load would take its
// sections again instead.
TEST(LoadFailures, ARefusedCompositeReleasesTheLayerSet) {
  if (!psdtest::AllocationFailureAvailable()) GTEST_SKIP() << "allocations cannot fail here";
  compose_test::AttachModuleTexts();
  psdw::TempFile file(psdw::LayeredRgb(4, 4, {psdw::SolidRgbLayer(0, 0, 4, 4, 1, 2, 3),
                                              psdw::SolidRgbLayer(1, 1, 3, 3, 9, 8, 7, uint8_t{100})})
                          .Build());
  for (const CompositorForm form :
       {CompositorForm::kBandedWideLanes, CompositorForm::kPerPixelWalk}) {
    int refusedComposites = 0;
    bool injected = true;
    for (uint64_t failing = 0; injected; ++failing) {
      SCOPED_TRACE(::testing::Message() << "request " << failing << " fails");
      StandInResetBitmapState();
      const long storagesBefore = StandInLiveStorages();
      PsdReader reader;
      reader.SetCompositorForm(form);
      BitmapInfo info;
      info.SetPath(file.CPath());
      Bitmap bitmap(StandInManager(), nullptr);
      BMMRES status = 0;
      LoadStage refusedAt = LoadStage::kNone;
      psdtest::AllocationCounts counts;
      {
        psdtest::AllocationMeter meter;
        meter.FailRequest(failing);
        delete reader.LoadNotingRefusal(&info, &bitmap, &status, &refusedAt);
        injected = meter.FailureInjected();
        counts = meter.Counts();
      }
      if (refusedAt != LoadStage::kComposite) continue;
      ++refusedComposites;
      EXPECT_EQ(kStandInTextResult, status);
      EXPECT_EQ(kStandInErrorNullText, StandInLastError()->form);
      EXPECT_EQ(storagesBefore, StandInLiveStorages());
      EXPECT_EQ(0, counts.liveBlocks);
    }
    EXPECT_GT(refusedComposites, 0);
  }
}

}  // namespace
