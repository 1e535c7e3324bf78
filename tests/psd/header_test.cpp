// The document header and the image information query, read back through the
// stand-in host's record of the last reported error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__linux__)
#include <filesystem>
#endif

#include "host/standin.h"
#include "psd/psd_reader.h"
#include "psd_writer.h"

namespace {

using psdw::Bytes;
using psdw::Header;

Bytes HeaderBytes(const Header& header) { return psdw::EncodeHeader(header); }

// Rows and columns differ so that a mix-up of width and height shows in the cases built on it.
Header Rgb8() {
  Header header;
  header.rows = 300;
  header.columns = 200;
  return header;
}

// The size and type are compared only when the query succeeds; the failing cases leave them 0.
struct InfoCase {
  const char* what;
  Bytes bytes;
  int errorForm;  // kStandInErrorNone when the query succeeds
  int width, height, type;
};

// The first five cases fail in the header itself. The rest are readable, and those of an
// unsupported kind still succeed, with their size filled in and type 0, so a caller must look at
// the type as well as at the result.
std::vector<InfoCase> InfoCases() {
  std::vector<InfoCase> cases;
  const Bytes good = HeaderBytes(Rgb8());
  cases.push_back({"empty file", {}, kStandInErrorCode, 0, 0, 0});
  cases.push_back({"25 bytes", Bytes(good.begin(), good.end() - 1), kStandInErrorCode, 0, 0, 0});
  Header lower = Rgb8();
  lower.signature = {'8', 'b', 'p', 's'};
  cases.push_back({"lower-case signature", HeaderBytes(lower), kStandInErrorCode, 0, 0, 0});
  Header version2 = Rgb8();
  version2.version = 2;
  cases.push_back({"version 2", HeaderBytes(version2), kStandInErrorCode, 0, 0, 0});
  // The version is stored high byte first, so 01 00 reads as 256; a reader that took it in the
  // opposite order would accept it as 1.
  Bytes swapped = good;
  swapped[4] = 1;
  swapped[5] = 0;
  cases.push_back({"version bytes 01 00", swapped, kStandInErrorCode, 0, 0, 0});

  Header reserved = Rgb8();
  reserved.reserved = {1, 2, 3, 4, 5, 6};
  cases.push_back({"reserved bytes set", HeaderBytes(reserved), kStandInErrorNone, 200, 300, 6});
  Header deep = Rgb8();
  deep.depth = 16;
  cases.push_back({"RGB depth 16", HeaderBytes(deep), kStandInErrorNone, 200, 300, 0});
  Header cmyk = Rgb8();
  cmyk.mode = 4;
  cmyk.channels = 4;
  cases.push_back({"CMYK", HeaderBytes(cmyk), kStandInErrorNone, 200, 300, 0});
  Header bitmap = Rgb8();
  bitmap.mode = 0;
  bitmap.depth = 1;
  bitmap.channels = 1;
  cases.push_back({"bitmap mode", HeaderBytes(bitmap), kStandInErrorNone, 200, 300, 0});
  // The width keeps just the low 16 bits, 70000 - 65536 = 4464, while 65535 rows are the most that
  // fit unchanged.
  Header wide = Rgb8();
  wide.columns = 70000;
  wide.rows = 65535;
  cases.push_back({"columns 70000", HeaderBytes(wide), kStandInErrorNone, 4464, 65535, 6});
  Header indexed = Rgb8();
  indexed.mode = 2;
  indexed.channels = 1;
  cases.push_back({"indexed", HeaderBytes(indexed), kStandInErrorNone, 200, 300, 2});
  Header gray = Rgb8();
  gray.mode = 1;
  gray.channels = 2;
  cases.push_back({"gray with 2 channels", HeaderBytes(gray), kStandInErrorNone, 200, 300, 3});
  Header rgba = Rgb8();
  rgba.channels = 5;
  Bytes longer = HeaderBytes(rgba);
  longer.resize(1000, 0xEE);  // only the first 26 bytes matter
  cases.push_back({"RGB with 5 channels", longer, kStandInErrorNone, 200, 300, 6});
  return cases;
}

// Listing the folder opens a descriptor of its own, which both calls count alike, so the
// difference is unaffected. On other systems both answers are 0 and the comparison always holds.
size_t OpenFileCount() {
#if defined(__linux__)
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
#else
  return 0;
#endif
}

TEST(ImageInfo, AnswersOrReportsEachHeader) {
  const size_t filesBefore = OpenFileCount();
  for (const InfoCase& c : InfoCases()) {
    SCOPED_TRACE(c.what);
    psdw::TempFile file(c.bytes);
    BitmapInfo info;
    info.SetPath(file.CPath());
    // Values the query would not produce, so that 1.0 and 0 below prove it wrote these fields.
    info.pixelAspect = 7.0f;
    info.firstFrame = info.lastFrame = 9;
    // Clears the host's error record, so that the count of calls below belongs to this query
    // alone.
    StandInResetBitmapState();
    PsdReader reader;
    const BMMRES result = reader.ReadImageInfo(&info);
    const StandInErrorRecord* error = StandInLastError();
    if (c.errorForm == kStandInErrorNone) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(error->calls, 0);
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
      EXPECT_EQ(info.type, c.type);
      EXPECT_EQ(info.pixelAspect, 1.0f);
      EXPECT_EQ(info.firstFrame, 0);
      EXPECT_EQ(info.lastFrame, 0);
    } else {
      EXPECT_EQ(result, kStandInCodeResult + kIOErrorHeader);
      EXPECT_EQ(error->calls, 1);
      EXPECT_EQ(error->form, kStandInErrorCode);
      EXPECT_EQ(error->code, kIOErrorHeader);
      EXPECT_EQ(error->info, &info);
    }
  }
  // Checked after all cases, so the failing queries must have closed their files as well.
  EXPECT_EQ(OpenFileCount(), filesBefore);
}

// A file that cannot be opened is told apart from one with a bad header: the error is reported as
// a null text instead of a code.
TEST(ImageInfo, MissingFileIsReportedWithNullText) {
  BitmapInfo info;
  info.SetPath("/nonexistent-folder/none.psd");
  StandInResetBitmapState();
  PsdReader reader;
  EXPECT_EQ(reader.ReadImageInfo(&info), kStandInTextResult);
  EXPECT_EQ(StandInLastError()->calls, 1);
  EXPECT_EQ(StandInLastError()->form, kStandInErrorNullText);
}

TEST(DocumentHeader, FieldsAreConvertedAndTheFileStandsAtByte26) {
  Header header = Rgb8();
  // Each byte of the number differs, so a wrong byte order would show as 0x0201. The negative row
  // count below checks the sign, and that this step converts sizes without judging them.
  header.channels = 0x0102;
  header.rows = -2;
  header.columns = 0x01020304;
  header.depth = 8;
  header.mode = 3;
  header.reserved = {9, 8, 7, 6, 5, 4};
  Bytes bytes = HeaderBytes(header);
  // One byte beyond the header, so that standing at 26 means the reader stopped there and did not
  // merely run into the end.
  bytes.push_back(0xAB);
  psdw::TempFile file(bytes);
  FILE* stream = std::fopen(file.CPath(), "rb");
  ASSERT_NE(stream, nullptr);
  PsdReader reader;
  ASSERT_EQ(reader.ReadDocumentHeader(stream), 1);
  EXPECT_EQ(std::ftell(stream), 26);
  const DocumentHeader& read = reader.Header();
  // The record is packed: copy each field out rather than bind to it.
  EXPECT_EQ(int{read.version}, 1);
  EXPECT_EQ(int{read.channels}, 0x0102);
  EXPECT_EQ(int32_t{read.rows}, -2);
  EXPECT_EQ(int32_t{read.columns}, 0x01020304);
  EXPECT_EQ(int{read.mode}, 3);
  // The four characters have no terminator, hence the explicit length.
  EXPECT_EQ(std::string(read.signature, 4), "8BPS");
  EXPECT_EQ(read.reserved[0], 9);
  EXPECT_EQ(read.reserved[5], 4);
  std::fclose(stream);
}

}  // namespace
