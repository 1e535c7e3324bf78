// ProcessImageIOError in both forms: it records what it was told and answers
// a non-zero 16-bit result from which the code, or the text form, can be told.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/standin.h"

namespace {

// A reader with nothing of its own, to reach the base's error reporter.
class BareReader : public BitmapIO {
 public:
  int ExtensionCount() override { return 0; }
  const char* ExtensionText(int) override { return nullptr; }
  const char* LongDescription() override { return nullptr; }
  const char* ShortDescription() override { return nullptr; }
  const char* AuthorText() override { return nullptr; }
  const char* CopyrightText() override { return nullptr; }
  unsigned int VersionNumber() override { return 0; }
  int CapabilityFlags() override { return 0; }
  void ShowAboutBox(HWND) override {}
  int Operation12(DWORD, DWORD) override { return 0; }
  int Operation13() override { return 0; }
  int Operation14(DWORD) override { return 0; }
  int Operation15(DWORD) override { return 0; }
  BMMRES ReadImageInfo(BitmapInfo*) override { return 0; }
  BitmapStorage* LoadDocument(BitmapInfo*, Bitmap*, BMMRES*) override { return nullptr; }
  BMMRES OpenForOutput(BitmapInfo*, Bitmap*) override { return 0; }
  BMMRES WriteOutput(int) override { return 0; }
  int CloseOutput(int) override { return 0; }
};

TEST(ErrorReporter, RecordsEachFormAndAnswersDistinctResults) {
  StandInResetBitmapState();
  BareReader reader;
  BitmapInfo info;
  std::set<BMMRES> results;
  int calls = 0;
  for (int code : {kIOErrorReserve, kIOErrorAlreadyOpen, kIOErrorHeader, kIOErrorNoStorage}) {
    SCOPED_TRACE(code);
    const BMMRES result = reader.ProcessImageIOError(&info, code);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(results.insert(result).second);
    const StandInErrorRecord* record = StandInLastError();
    EXPECT_EQ(record->calls, ++calls);
    EXPECT_EQ(record->form, kStandInErrorCode);
    EXPECT_EQ(record->code, code);
    EXPECT_STREQ(record->text, "");
    EXPECT_EQ(record->info, &info);
  }

  char text[] = "Unsupported PSD Image File";
  const BMMRES textResult = reader.ProcessImageIOError(&info, text);
  EXPECT_NE(textResult, 0);
  EXPECT_EQ(results.count(textResult), 0u);  // unlike every code's
  EXPECT_EQ(StandInLastError()->form, kStandInErrorText);
  EXPECT_STREQ(StandInLastError()->text, text);
  EXPECT_EQ(StandInLastError()->code, 0);

  BitmapInfo other;
  EXPECT_EQ(reader.ProcessImageIOError(&other, static_cast<char*>(nullptr)), textResult);
  EXPECT_EQ(StandInLastError()->form, kStandInErrorNullText);
  EXPECT_STREQ(StandInLastError()->text, "");
  EXPECT_EQ(StandInLastError()->info, &other);
  EXPECT_EQ(StandInLastError()->calls, calls + 2);

  // A text longer than the record is kept as far as it goes.
  std::string longText(600, 't');
  reader.ProcessImageIOError(&info, &longText[0]);
  EXPECT_EQ(std::string(StandInLastError()->text), longText.substr(0, 255));

  StandInResetBitmapState();
  EXPECT_EQ(StandInLastError()->calls, 0);
  EXPECT_EQ(StandInLastError()->form, kStandInErrorNone);
}

}  // namespace
