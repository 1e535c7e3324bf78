// The loader's reading of a Windows module's headers: which kind of image a
// file is, and the libraries its import table names, on small images built
// here: one section holding the import table and the names.
#include "pe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

void Put16(Bytes* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<unsigned char>(v);
  (*b)[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

constexpr size_t kPe = 0x80;
constexpr size_t kOptional = kPe + 24;
constexpr size_t kSection = kOptional + 0xE0;
constexpr uint32_t kSectionAddress = 0x1000;  // at file offset 0x200

// A 32-bit x86 image importing `libraries`, in that order.
Bytes Image(const std::vector<std::string>& libraries, uint16_t machine = 0x14C,
            uint16_t magic = 0x10B) {
  Bytes b(0x400, 0);
  b[0] = 'M', b[1] = 'Z';
  Put32(&b, 0x3C, kPe);
  b[kPe] = 'P', b[kPe + 1] = 'E';
  Put16(&b, kPe + 4, machine);
  Put16(&b, kPe + 6, 1);       // one section
  Put16(&b, kPe + 20, 0xE0);   // the size of a PE32 optional header
  Put16(&b, kOptional, magic);
  Put32(&b, kOptional + 104, kSectionAddress);  // the import table, at the section's start
  Put32(&b, kSection + 8, 0x200);
  Put32(&b, kSection + 12, kSectionAddress);
  Put32(&b, kSection + 16, 0x200);
  Put32(&b, kSection + 20, 0x200);
  size_t name = 0x300;  // the names, after the descriptors
  for (size_t i = 0; i < libraries.size(); ++i) {
    Put32(&b, 0x200 + 20 * i + 12, static_cast<uint32_t>(kSectionAddress + name - 0x200));
    for (char c : libraries[i]) b[name++] = static_cast<unsigned char>(c);
    b[name++] = 0;
  }
  return b;
}

bool Collect(const char* name, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(name);
  return true;
}

bool StopAtFirst(const char* name, void* context) {
  *static_cast<std::string*>(context) = name;
  return false;
}

TEST(PeImage, KindOfImage) {
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'u', 'l', 'e'};
  Bytes noPe = Image({});
  noPe[kPe] = 'X';
  Bytes cut = Image({});
  cut.resize(kPe + 10);
  const struct {
    const char* what;
    Bytes bytes;
    PeKind kind;
  } cases[] = {
      {"32-bit x86", Image({}), PeKind::kPe32X86},
      {"64-bit", Image({}, 0x8664, 0x20B), PeKind::kPe64},
      {"32-bit ARM", Image({}, 0x1C4), PeKind::kOtherProcessor},
      {"text", text, PeKind::kNotPe},
      {"MZ without PE", noPe, PeKind::kNotPe},
      {"cut in the headers", cut, PeKind::kNotPe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClassifyPe(c.bytes.data(), c.bytes.size()), c.kind);
  }
  EXPECT_EQ(PeKindRefusal(PeKind::kPe32X86), nullptr);
  EXPECT_STREQ(PeKindRefusal(PeKind::kPe64), "a 64-bit Windows module, not a 32-bit one");
}

TEST(PeImage, ImportedLibrariesInTheTablesOrder) {
  const Bytes image = Image({"bmm.dll", "KERNEL32.dll", "flt.dll"});
  std::vector<std::string> names;
  EXPECT_TRUE(ForEachImportedLibrary(image.data(), image.size(), Collect, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"bmm.dll", "KERNEL32.dll", "flt.dll"}));

  std::string first;
  EXPECT_TRUE(ForEachImportedLibrary(image.data(), image.size(), StopAtFirst, &first));
  EXPECT_EQ(first, "bmm.dll");

  const Bytes none = Image({});
  names.clear();
  EXPECT_TRUE(ForEachImportedLibrary(none.data(), none.size(), Collect, &names));
  EXPECT_TRUE(names.empty());
}

TEST(PeImage, DamagedImportTablesAreNotRead) {
  Bytes outside = Image({"bmm.dll"});
  Put32(&outside, kOptional + 104, 0x9000);  // in no section
  Bytes cutName = Image({"bmm.dll"});
  cutName.resize(0x303);  // in the middle of the name, no end to it
  Bytes wide = Image({"bmm.dll"}, 0x8664, 0x20B);
  for (const Bytes* image : {&outside, &cutName, &wide}) {
    std::vector<std::string> names;
    EXPECT_FALSE(ForEachImportedLibrary(image->data(), image->size(), Collect, &names));
    EXPECT_TRUE(names.empty());
  }
}

}  // namespace
