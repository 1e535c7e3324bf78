// Inputs plughost must refuse: each gives one line naming the file, what is
// wrong in plain words and what the reader's error reporter was told, the
// right exit status, and leaves the folder as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "plughost_runner.h"
#include "psd_writer.h"

namespace {

psdw::Bytes Gray() { return psdw::FlatGray(2, 3, {{0, 1, 127}, {128, 254, 255}}).Build(); }

psdw::Bytes Cut(const psdw::Bytes& bytes, size_t size) {
  return psdw::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// A flat gray document whose one RLE row's byte count runs past the row: the
// merged image is there in full, only its packed bytes are wrong.
psdw::Bytes BadRunLengths() {
  psdw::Document document = psdw::FlatGray(1, 2, {{7, 8}}, psdw::kRle);
  document.merged.raw = psdw::Bytes{0, 1, 0, 2, 0x05, 7};  // a literal run of 6 in 2 bytes
  return document.Build();
}

psdw::Bytes WithHeader(const std::function<void(psdw::Header*)>& change) {
  psdw::Document document = psdw::FlatGray(1, 1, {{7}});
  change(&document.header);
  return document.Build();
}

struct Case {
  const char* name;
  // Makes the input in the folder and answers its path.
  std::function<std::string(const ScratchDir&)> make;
  int status;
  const char* reason;  // the line after "PATH: "
};

std::function<std::string(const ScratchDir&)> Document(psdw::Bytes bytes) {
  return [bytes](const ScratchDir& dir) { return dir.Put("in.psd", bytes); };
}

TEST(Refusals, OneLineEachAndNothingWritten) {
  const psdw::Bytes gray = Gray();
  const Case cases[] = {
      {"missing", [](const ScratchDir& dir) { return dir.File("in.psd"); }, 1, "no such file"},
      {"directory",
       [](const ScratchDir& dir) {
         mkdir(dir.File("in.psd").c_str(), 0755);
         return dir.File("in.psd");
       },
       1, "is a directory, not a document [reader: code 13]"},
      {"empty", Document({}), 1, "empty file, not a PSD document [reader: code 13]"},
      {"a PNG", Document({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}), 1,
       "not a PSD document (no 8BPS signature) [reader: code 13]"},
      {"lower-case signature",
       Document(WithHeader([](psdw::Header* h) { h->signature = {'8', 'b', 'p', 's'}; })), 1,
       "not a PSD document (signature \"8bps\" instead of 8BPS) [reader: code 13]"},
      {"short header", Document(Cut(gray, 20)), 1,
       "truncated: 20 bytes, shorter than the 26-byte header [reader: code 13]"},
      {"version 2", Document(WithHeader([](psdw::Header* h) { h->version = 2; })), 3,
       "a large-document file (version 2); the reader takes version 1 only [reader: code 13]"},
      {"CMYK", Document(WithHeader([](psdw::Header* h) { h->mode = 4; })), 3,
       "CMYK at 8 bits per channel is not supported; the reader takes grayscale, indexed and "
       "RGB at 8 bits [reader: \"Unsupported PSD Image File\"]"},
      {"bitmap", Document(WithHeader([](psdw::Header* h) { h->mode = 0; h->depth = 1; })), 3,
       "bitmap at 1 bit per channel is not supported; the reader takes grayscale, indexed and "
       "RGB at 8 bits [reader: \"Unsupported PSD Image File\"]"},
      {"16-bit gray", Document(WithHeader([](psdw::Header* h) { h->depth = 16; })), 3,
       "grayscale at 16 bits per channel is not supported; the reader takes grayscale, indexed "
       "and RGB at 8 bits [reader: \"Unsupported PSD Image File\"]"},
      {"cut in the colour mode data", Document(Cut(gray, 28)), 1,
       "truncated in the colour mode data: the file has 28 bytes, 30 needed [reader: a null text]"},
      {"cut in the merged image", Document(Cut(gray, gray.size() - 2)), 1,
       "truncated in the merged image data: the file has 44 bytes, 46 needed [reader: a null text]"},
      {"RGB in two channels",
       Document(WithHeader([](psdw::Header* h) { h->mode = 3; h->channels = 2; })), 1,
       "RGB with 2 channels, fewer than its colours need [reader: a null text]"},
      {"bad run lengths", Document(BadRunLengths()), 1,
       "the reader refused it without a reason (damage plughost does not check, or the reader "
       "ran out of memory) [reader: a null text]"},
      {"no rows", Document(WithHeader([](psdw::Header* h) { h->rows = 0; })), 1,
       "has no pixels (1 x 0); a PNG needs one at least"},
      {"too large for the storage",
       Document(WithHeader([](psdw::Header* h) { h->rows = h->columns = 60000; h->channels = 3; h->mode = 3; })),
       1, "the bitmap manager would not reserve memory for 60000 x 60000 pixels [reader: code 3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string in = c.make(dir);
    const std::vector<std::string> before = dir.Names();
    const RunResult load = RunPlughost({"load", in, dir.File("out.png")});
    EXPECT_EQ(load.status, c.status);
    EXPECT_EQ(load.out, "");
    EXPECT_EQ(load.err, in + ": " + c.reason + "\n");
    EXPECT_EQ(dir.Names(), before);
  }
}

// --verbose adds the calls made and what the session saw, the reporter's answer included.
TEST(Refusals, VerboseGivesTheReportersAnswer) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", psdw::Bytes{});
  const RunResult run =
      RunPlughost({"load", in, dir.File("out.png"), "--verbose", "--reader", PSD_MODULE_PATH});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plughost: reader " PSD_MODULE_PATH ": LoadDocument(" + in + ")\n" +
                         "plughost: reader: " + in +
                         ": error reporter was told code 13 (reporter answered 0x100D)\n" + in +
                         ": empty file, not a PSD document [reader: code 13]\n");

  // A file that is not there is no call of the reader's.
  const std::string missing = dir.File("missing.psd");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", missing}, {"load", missing, "--null"},
        {"filter", missing, dir.File("out.png")}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--verbose", "--reader", PSD_MODULE_PATH});
    const RunResult refused = RunPlughost(all);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_EQ(refused.err, missing + ": no such file\n") << args[0];
  }
}

// A file the user cannot read; root reads every file, so the row is left out for root.
TEST(Refusals, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files of any mode";
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", Gray());
  chmod(in.c_str(), 0);
  const RunResult run = RunPlughost({"load", in, dir.File("out.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, in + ": cannot be read (permission denied) [reader: a null text]\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.psd"});
}

}  // namespace
