// The Windows modules against the native build: the same documents loaded and
// the same filter passes give the same bytes, storage for storage.
#include <gtest/gtest.h>

#include <cstdlib>

#include "module_image.h"
#include "module_outputs.h"

namespace {

std::string Describe(const std::vector<uint8_t>& bytes, size_t at) {
  std::string text;
  for (size_t i = at; i < bytes.size() && i < at + 16; ++i) text += std::to_string(bytes[i]) + " ";
  return text;
}

// The native build's file: named when the suite was configured, or, for a run
// on another machine, by the environment variable of the same name.
std::string NativeOutputsFile() {
  const char* given = std::getenv("PLUGINS_NATIVE_OUTPUTS");
  return given && *given ? given : PLUGINS_NATIVE_OUTPUTS;
}

TEST(NativeOutputs, DocumentsAndFilterPassesGiveTheNativeBytes) {
  std::vector<outputs::Entry> native;
  const std::string file = NativeOutputsFile();
  ASSERT_TRUE(outputs::ReadFile(file, &native)) << "cannot read " << file;
  std::vector<outputs::Entry> here;
  std::string error;
  const std::string folder = wintest::BesideProgram("");
  ASSERT_TRUE(outputs::Compute(folder, &here, &error)) << error;

  ASSERT_EQ(here.size(), native.size());
  for (size_t i = 0; i < here.size(); ++i) {
    SCOPED_TRACE(here[i].name);
    ASSERT_EQ(here[i].name, native[i].name);
    EXPECT_GT(here[i].bytes.size(), 24u);
    if (here[i].bytes == native[i].bytes) continue;
    size_t at = 0;
    while (at < here[i].bytes.size() && at < native[i].bytes.size() &&
           here[i].bytes[at] == native[i].bytes[at])
      ++at;
    ADD_FAILURE() << "sizes " << here[i].bytes.size() << " and " << native[i].bytes.size()
                  << ", first difference at byte " << at << ": here " << Describe(here[i].bytes, at)
                  << "/ native " << Describe(native[i].bytes, at);
  }
}

}  // namespace
