// The two modules as Windows loads them: PE32 DLLs for x86 whose four exports
// have fixed names and ordinals, whose texts come from real string tables,
// and which import nothing beyond the system and the host's libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "host/classdesc.h"
#include "module_image.h"

namespace {

using wintest::LoadedModule;

// One row of expectations per module. The rows are aggregate-initialised, so the values in
// kModules follow the order of these fields, and a field added in the middle needs a value at the
// same place in both rows.
struct ModuleCase {
  const char* file;
  const char* description;  // LibDescription
  const char* className;
  const char* category;
  DWORD superClass;
  ClassId identity;
  std::vector<std::pair<UINT, std::string>> strings;  // exact string table entries
  std::vector<UINT> ownTexts;                         // present, wording left to the module
  std::set<std::string> hostLibraries;                // the host DLLs it may import
  WORD stringLanguage;                                // of the string table; 0: any
};

// Texts 1 and 2 of the first module are tested for being present, not for their wording, and its
// language 0 skips the language check. Host library names are in lower case because the import
// test lowers a name before looking it up here.
const ModuleCase kModules[] = {
    {"PSD.bmi", "PSD I/O", "PSD", "PSD I/O", 2864, {0x03671933, 0},
     {{3, "PSD"}, {4, "PSD I/O"}, {5, "Unsupported PSD Image File"}}, {1, 2},
     {"bmm.dll", "core.dll"}, 0},
    {"Contrast.flt", "Image Contrast Filter", "Contrast", "Image Filter", 3584, {0x46554472, 0},
     {{1, "Contrast"}, {2, "Image Filter"}, {3, "Image Contrast Filter"}}, {},
     {"bmm.dll", "core.dll", "flt.dll"}, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
};

// GoogleTest finds this by argument-dependent lookup and prints a parameter with it instead of
// dumping its raw bytes.
void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.file; }

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, so the lambda takes each
  // character as unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class ModuleTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleTest, IsAnX86DllExportingFourFunctionsByNameAndOrdinal) {
  LoadedModule module(GetParam().file);
  ASSERT_NE(module.Handle(), nullptr) << "LoadLibraryA failed: " << GetLastError();
  const wintest::ImageFacts facts = wintest::ReadImageFacts(module.Handle());
  EXPECT_EQ(facts.machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(facts.characteristics & IMAGE_FILE_DLL);

  // The position in this array is the ordinal less one: LibClassDesc, at index 2, must have
  // ordinal 3.
  const char* const names[] = {"LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion"};
  EXPECT_EQ(facts.exportCount, 4u);
  ASSERT_EQ(facts.exports.size(), 4u);
  for (unsigned ordinal = 1; ordinal <= 4; ++ordinal) {
    const char* name = names[ordinal - 1];
    SCOPED_TRACE(name);
    auto entry = std::find_if(facts.exports.begin(), facts.exports.end(),
                              [&](const wintest::ExportEntry& e) { return e.name == name; });
    // A missing name ends the test here, because the end iterator must not be dereferenced below.
    ASSERT_NE(entry, facts.exports.end());
    EXPECT_EQ(entry->ordinal, ordinal);
    const FARPROC byName = module.Export(name);
    ASSERT_NE(byName, nullptr);
    // The int argument picks the ordinal overload of Export. Name, ordinal and the address worked
    // out from the export directory must all lead to the same function.
    EXPECT_EQ(byName, module.Export(static_cast<int>(ordinal)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(byName), entry->address);
  }
  EXPECT_EQ(module.Export(5), nullptr);
}

TEST_P(ModuleTest, ImportsOnlySystemAndHostLibraries) {
  LoadedModule module(GetParam().file);
  ASSERT_NE(module.Handle(), nullptr);
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
  std::set<std::string> hostSeen;
  for (const std::string& name : wintest::ReadImageFacts(module.Handle()).imports) {
    const std::string lower = Lower(name);
    if (GetParam().hostLibraries.count(lower)) {
      hostSeen.insert(lower);
    } else {
      EXPECT_TRUE(system.count(lower)) << "unexpected import " << name;
    }
  }
  // The loop rejects unexpected names; this equality catches the opposite case, a listed host
  // library that the image does not import. System libraries are optional.
  EXPECT_EQ(hostSeen, GetParam().hostLibraries);
}

TEST_P(ModuleTest, ExportsAndDescriptorAnswer) {
  const ModuleCase& c = GetParam();
  LoadedModule module(c.file);
  ASSERT_NE(module.Handle(), nullptr);
  auto description = wintest::As<LibDescriptionFn>(module.Export("LibDescription"));
  auto classCount = wintest::As<LibNumberClassesFn>(module.Export("LibNumberClasses"));
  auto classDesc = wintest::As<LibClassDescFn>(module.Export("LibClassDesc"));
  auto version = wintest::As<LibVersionFn>(module.Export("LibVersion"));
  // The pointers are called below, so a missing export has to stop the test first.
  ASSERT_TRUE(description && classCount && classDesc && version);

  ASSERT_NE(description(), nullptr);
  EXPECT_STREQ(description(), c.description);
  EXPECT_EQ(classCount(), 1);
  EXPECT_EQ(version(), 200u);
  // With one class the valid index is 0, so 1 and -1 are the nearest values out of range on either
  // side.
  EXPECT_EQ(classDesc(1), nullptr);
  EXPECT_EQ(classDesc(-1), nullptr);

  ClassDescriptor* descriptor = classDesc(0);
  ASSERT_NE(descriptor, nullptr);
  ASSERT_NE(descriptor->ClassName(), nullptr);
  EXPECT_STREQ(descriptor->ClassName(), c.className);
  ASSERT_NE(descriptor->Category(), nullptr);
  EXPECT_STREQ(descriptor->Category(), c.category);
  EXPECT_EQ(descriptor->SuperClassId(), c.superClass);
  // Both modules expect partB to be 0. Starting from a nonzero pattern exposes a descriptor that
  // leaves a part unwritten.
  ClassId identity = {0xdeadbeef, 0xdeadbeef};
  EXPECT_EQ(descriptor->ClassIdentity(&identity), &identity);
  EXPECT_EQ(identity.partA, c.identity.partA);
  EXPECT_EQ(identity.partB, c.identity.partB);
}

TEST_P(ModuleTest, TextsComeFromTheStringTable) {
  LoadedModule module(GetParam().file);
  ASSERT_NE(module.Handle(), nullptr);
  for (const auto& entry : GetParam().strings) {
    EXPECT_EQ(wintest::LoadText(module.Handle(), entry.first), entry.second) << entry.first;
  }
  for (UINT id : GetParam().ownTexts) {
    EXPECT_FALSE(wintest::LoadText(module.Handle(), id).empty()) << id;
  }
  // The texts read above do not show the language they are stored under, so the resource is looked
  // up by language here.
  if (GetParam().stringLanguage != 0) {
    // Strings 1 to 16 make up the first block of the table.
    EXPECT_NE(FindResourceExA(module.Handle(), MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(1),
                              GetParam().stringLanguage),
              nullptr);
  }
}

// Windows hands a second LoadLibraryA of a loaded file the same image without
// a second attach: the module keeps its instance handle until the last FreeLibrary.
TEST_P(ModuleTest, SecondLoadSharesTheImageUntilTheLastFree) {
  const std::string path = wintest::BesideProgram(GetParam().file);
  // The counting below holds only if nothing else has the module loaded: a handle kept by an
  // earlier test would leave it mapped after the last FreeLibrary. GetModuleHandleA itself adds no
  // reference.
  ASSERT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "module already loaded";
  HMODULE first = LoadLibraryA(path.c_str());
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryA(path.c_str());
  EXPECT_EQ(second, first);
  auto description = wintest::As<LibDescriptionFn>(GetProcAddress(second, "LibDescription"));
  ASSERT_NE(description, nullptr);
  EXPECT_STREQ(description(), GetParam().description);

  // This takes the load count from 2 to 1, so the address in description still points into mapped
  // code and can be called.
  FreeLibrary(second);
  EXPECT_EQ(GetModuleHandleA(path.c_str()), first);
  EXPECT_STREQ(description(), GetParam().description);
  FreeLibrary(first);
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);

  // A load after the detach attaches afresh.
  LoadedModule again(GetParam().file);
  ASSERT_NE(again.Handle(), nullptr);
  // The earlier pointer belonged to the unmapped image, and a new load may land at another
  // address, so the function is looked up again.
  auto fresh = wintest::As<LibDescriptionFn>(again.Export("LibDescription"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_STREQ(fresh(), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleTest, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) {
                           // Test name suffixes may not contain a dot, which rules out the file
                           // name.
                           return std::string(info.param.className);
                         });

}  // namespace
