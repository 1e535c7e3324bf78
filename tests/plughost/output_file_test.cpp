// An output's temporary file and its rename into place, by the system's own
// calls (the wide ones on Windows): names in any script arrive whole, and a
// rename that fails leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/output_file.h"
#include "system/system_io.h"

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    path = fs::temp_directory_path() / ("plughost-output-file-" + std::to_string(ProcessId()));
    fs::remove_all(path);
    fs::create_directory(path);
  }
  ~Folder() { fs::remove_all(path); }
  // A file's name in the folder as plughost holds it: UTF-8.
  std::string Name(const std::string& file) const {
    return reinterpret_cast<const char*>((path / fs::u8path(file)).u8string().c_str());
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(reinterpret_cast<const char*>(entry.path().filename().u8string().c_str()));
    return names;
  }

 private:
  fs::path path;
};

TEST(OutputFile, WrittenUnderAnyName) {
  Folder folder;
  for (const char* name : {"plain.png", "caf\xC3\xA9 cr\xC3\xA8me.png", "日本語.png",
                           "Кириллица.png", "\xF0\x9F\x98\x80 emoji.png", "한국어.png"}) {
    const std::string path = folder.Name(name);
    std::string error;
    {
      OutputFile output(path);
      ASSERT_TRUE(output.Write("bytes", 5, &error)) << error;
      ASSERT_TRUE(output.Commit(&error)) << error;
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes)) << name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes") << name;
    EXPECT_TRUE(RemoveFile(path)) << name;
  }
  EXPECT_TRUE(folder.Files().empty());
}

// A folder made where the output goes, once its temporary file is written,
// makes the rename fail on every system.
TEST(OutputFile, ARenameThatFailsRemovesTheTemporaryFile) {
  Folder folder;
  const std::string path = folder.Name("out.png");
  std::string error;
  OutputFile output(path);
  ASSERT_TRUE(output.Write("bytes", 5, &error)) << error;
  fs::create_directory(fs::u8path(path));
  EXPECT_FALSE(output.Commit(&error));
  EXPECT_EQ(error.rfind(path + ": cannot put the finished file in place (", 0), 0u) << error;
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.png"});
}

}  // namespace
