// The module file as the host sees it: exports, descriptor, identity, texts
// and the library entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/standin.h"
#include "module_harness.h"

namespace {

// Building a std::string from null is undefined, so a missing text becomes a visible word that
// fails the comparison instead.
std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

TEST(ContrastModule, ExportsAnswerAsTheHostExpects) {
  LoadedModule* module = Module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->libNumberClasses(), 1);
  EXPECT_EQ(module->libVersion(), 200u);
  EXPECT_EQ(Text(module->libDescription()), "Image Contrast Filter");
  EXPECT_NE(module->libClassDesc(0), nullptr);
  // Two calls must give the same object: the descriptor is not made anew for each request.
  EXPECT_EQ(module->libClassDesc(0), module->libClassDesc(0));
  // With a single class only index 0 is valid. Both neighbours are tried, one past the end and one
  // below zero.
  EXPECT_EQ(module->libClassDesc(1), nullptr);
  EXPECT_EQ(module->libClassDesc(-1), nullptr);
}

TEST(ContrastModule, DescriptorNamesTheFilterClass) {
  ClassDescriptor* descriptor = Descriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(Text(descriptor->ClassName()), "Contrast");
  EXPECT_EQ(Text(descriptor->Category()), "Image Filter");
  EXPECT_EQ(descriptor->SuperClassId(), 3584u);
  // Both halves start at 1, which is neither expected value. Starting from zero would hide a partB
  // that was never written.
  ClassId id = {1, 1};
  EXPECT_EQ(descriptor->ClassIdentity(&id), &id);
  EXPECT_EQ(id.partA, 0x46554472u);
  EXPECT_EQ(id.partB, 0u);
}

// Every text answer is loaded into one module-wide buffer.
TEST(ContrastModule, TextAnswersShareOneBuffer) {
  ClassDescriptor* descriptor = Descriptor();
  ASSERT_NE(descriptor, nullptr);
  const char* name = descriptor->ClassName();
  ASSERT_NE(name, nullptr);
  const char* category = descriptor->Category();
  // This compares addresses, not texts. Asking for the category has overwritten the class name, so
  // a caller that needs both must copy the first before asking for the second.
  EXPECT_EQ(name, category);
  EXPECT_STREQ(name, "Image Filter");
}

TEST(ContrastModule, NewFilterIdentifiesItself) {
  ImageFilter* filter = NewFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(Text(filter->ShortDescription()), "Contrast");
  EXPECT_GT(std::strlen(filter->AuthorText()), 0u);
  EXPECT_GT(std::strlen(filter->CopyrightText()), 0u);
  EXPECT_EQ(filter->VersionNumber(), 100u);
  EXPECT_EQ(filter->CapabilityFlags(), 6u);
  EXPECT_EQ(filter->SettingsSize(), 16);

  // A new filter saves "Derived", contrast 0, brightness 0.
  unsigned char block[16];
  ASSERT_EQ(filter->SaveSettings(block), 1);
  // Elements not listed are zero, so this is version 100 with its low byte first, then twelve zero
  // bytes for the mode and the two floats.
  const unsigned char expected[16] = {100, 0, 0, 0};
  EXPECT_EQ(std::memcmp(block, expected, 16), 0);
  delete filter;
}

TEST(ContrastModule, CustomControlsRegisteredOncePerLoad) {
  LoadedModule* module = Module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(InitCustomControlsCallsAtLoad(), 1);
  // Other tests may have reset the counter since the load, so the check at the end looks for no
  // change from here rather than for a fixed number.
  const int calls = StandInCoreCalls()->initCustomControlsCalls;
  EXPECT_EQ(StandInCoreCalls()->lastCustomControlsModule, module->handle);

  // A second attach while the handle is held is refused and changes nothing.
  EXPECT_EQ(CallLibraryEntry(module, DLL_PROCESS_ATTACH), FALSE);
  // The text still loads, so the refused attach left the module's handle in place.
  EXPECT_EQ(Text(module->libDescription()), "Image Contrast Filter");
  // Thread notifications are accepted and do nothing.
  EXPECT_EQ(CallLibraryEntry(module, DLL_THREAD_ATTACH), TRUE);
  EXPECT_EQ(CallLibraryEntry(module, DLL_THREAD_DETACH), TRUE);

  // Detach and attach again within the same load: the controls stay registered.
  EXPECT_EQ(CallLibraryEntry(module, DLL_PROCESS_DETACH), TRUE);
  // The detach gave up the handle, so this attach is accepted where the earlier one was refused.
  EXPECT_EQ(CallLibraryEntry(module, DLL_PROCESS_ATTACH), TRUE);
  EXPECT_EQ(StandInCoreCalls()->initCustomControlsCalls, calls);
}

TEST(ContrastModule, TextsAreNullAfterProcessDetach) {
  LoadedModule* module = Module();
  ASSERT_NE(module, nullptr);
  // Made before the detach, to show that a filter already in use loses its texts along with the
  // handle and has them again after the next attach, without being created anew.
  ImageFilter* filter = NewFilter();
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(CallLibraryEntry(module, DLL_PROCESS_DETACH), TRUE);
  EXPECT_EQ(module->libDescription(), nullptr);
  EXPECT_EQ(module->libClassDesc(0)->ClassName(), nullptr);
  EXPECT_EQ(module->libClassDesc(0)->Category(), nullptr);
  EXPECT_EQ(filter->ShortDescription(), nullptr);
  EXPECT_EQ(CallLibraryEntry(module, DLL_PROCESS_ATTACH), TRUE);  // back for later tests
  EXPECT_EQ(Text(filter->ShortDescription()), "Contrast");
  delete filter;
}

}  // namespace
