/*
 * Builds, checks and prints the filter's settings as single bytes, so the stored block does not
 * depend on the machine's byte order. SettingsBlock takes a whole block from a file or puts one
 * together from the options, and SettingsOptions turns a block back into option text. A block from
 * a file passes CheckBlock before it reaches the caller's buffer, which a failure leaves
 * untouched.
 */
#include "modules/settings_block.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/input_file.h"
#include "system/system_io.h"

namespace {

// Lowest byte first: 100 is stored as 64 00 00 00 in hex.
void PutWord(unsigned char* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t GetWord(const unsigned char* at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | at[i];
  return word;
}

float GetFloat(const unsigned char* at) {
  const uint32_t bits = GetWord(at);
  float value = 0.0f;
  // Copies the bits, since reading them through a float pointer would break the aliasing rules;
  // 0x3E800000 becomes 0.25.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// "" when the value is one the dialog allows.
std::string CheckUnitValue(const char* name, float value) {
  // A NaN fails both comparisons below, so without this test it would be reported as out of range.
  if (std::isnan(value)) return std::string(name) + " is not a number";
  if (value >= -1.0f && value <= 1.0f) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%s %g is outside -1 to 1", name, static_cast<double>(value));
  return text;
}

std::string CheckBlock(const unsigned char* block) {
  const uint32_t version = GetWord(block);
  if (version != kSettingsVersion)
    return "settings version " + std::to_string(version) + "; the filter takes " +
           std::to_string(kSettingsVersion);
  const uint32_t mode = GetWord(block + 4);
  // The word is unsigned, so this one test also catches a stored -1, which reads as 4294967295.
  if (mode > 1) return "mode " + std::to_string(mode) + " is none the filter knows (0 derived, 1 absolute)";
  const std::string contrast = CheckUnitValue("contrast", GetFloat(block + 8));
  return contrast.empty() ? CheckUnitValue("brightness", GetFloat(block + 12)) : contrast;
}

// Tries one more digit until the text reads back as the same float: 0.25 is lost at one digit and
// returns at two.
std::string ShortestText(float value) {
  char text[32] = "";
  for (int digits = 1; digits <= 9; ++digits) {  // 9 significant digits give back any float
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<float>(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

bool ReadBlockFile(const std::string& name, unsigned char* block, std::string* error) {
  InputFile input(name);
  if (!input.Open(error)) return false;
  FILE* file = OpenStream(input.Path(), "rb");
  if (file == nullptr) {
    *error = input.Shown() + ": cannot open the settings file (" + LastSystemError() + ")";
    return false;
  }
  // The spare byte exposes a longer file: 17 bytes read means "more", whatever the real size.
  unsigned char bytes[kSettingsBlockSize + 1];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  // Asked while the stream is still open, and tested before the count, because a failed read can
  // come up short too.
  const std::string readError = ReadFailure(file, input.Path());
  std::fclose(file);
  if (!readError.empty()) {
    *error = input.Shown() + ": cannot read the settings file (" + readError + ")";
    return false;
  }
  if (got != kSettingsBlockSize) {
    *error = input.Shown() + ": a settings file is exactly 16 bytes; this one has " +
             (got > kSettingsBlockSize ? "more" : std::to_string(got));
    return false;
  }
  const std::string wrong = CheckBlock(bytes);
  if (!wrong.empty()) {
    *error = input.Shown() + ": " + wrong;
    return false;
  }
  std::memcpy(block, bytes, kSettingsBlockSize);
  return true;
}

}  // namespace

unsigned SettingsVersion(const unsigned char* block) { return GetWord(block); }

bool SettingsBlock(const Options& options, unsigned char* block, std::string* error) {
  // A settings file replaces the other options entirely; without one, options not given leave the
  // mode derived and both values 0.
  if (!options.settingsFile.empty()) return ReadBlockFile(options.settingsFile, block, error);
  PutWord(block, kSettingsVersion);
  PutWord(block + 4, options.absolute.value_or(false) ? 1 : 0);
  PutWord(block + 8, FloatBits(options.contrast.value_or(0.0f)));
  PutWord(block + 12, FloatBits(options.brightness.value_or(0.0f)));
  return true;
}

std::string SettingsOptions(const unsigned char* block) {
  return "--contrast " + ShortestText(GetFloat(block + 8)) + " --brightness " +
         ShortestText(GetFloat(block + 12)) + " --mode " +
         (GetWord(block + 4) != 0 ? "absolute" : "derived");
}
