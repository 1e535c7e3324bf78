// The module loader: it opens a module file, runs its library entry as the
// system does (process attach once per file however often it is loaded,
// detach with the last unload), finds the four exports, and refuses modules
// that refuse to attach or lack an export, leaving nothing loaded, with the
// reason in plain words.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host/module_loader.h"
#include "platform/headless.h"

namespace {

// Keeps a module file mapped outside the loader, so that its counters can be
// read before the first load and after the last unload.
class PinnedFile {
 public:
  explicit PinnedFile(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~PinnedFile() {
    if (handle) dlclose(handle);
  }
  int Counter(const char* name) const {
    int* counter = static_cast<int*>(dlsym(handle, name));
    return counter ? *counter : -1;
  }
  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
  void* handle;
};

bool StillLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST(ModuleLoader, AttachesOncePerFileAndDetachesWithTheLastUnload) {
  PinnedFile pin(TEST_MODULE_PATH);
  ASSERT_NE(pin.handle, nullptr);
  const int attaches = pin.Counter("testAttachCalls");
  const int detaches = pin.Counter("testDetachCalls");
  auto description = pin.Function<LibDescriptionFn>("LibDescription");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description(), nullptr);  // no instance handle before the attach

  char error[256];
  LoadedModule* first = LoadPluginModule(TEST_MODULE_PATH, error, sizeof error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_STREQ(error, "");
  EXPECT_EQ(first->handle, reinterpret_cast<HINSTANCE>(pin.handle));
  EXPECT_NE(first->libraryEntry, nullptr);
  ASSERT_NE(first->libDescription, nullptr);
  ASSERT_NE(first->libNumberClasses, nullptr);
  ASSERT_NE(first->libClassDesc, nullptr);
  ASSERT_NE(first->libVersion, nullptr);
  EXPECT_EQ(pin.Counter("testAttachCalls"), attaches + 1);
  // The module was given its own handle: its strings are found through it.
  EXPECT_STREQ(first->libDescription(), "Short");
  EXPECT_EQ(first->libVersion(), 200u);

  LoadedModule* second = LoadPluginModule(TEST_MODULE_PATH, error, sizeof error);
  ASSERT_NE(second, nullptr) << error;
  EXPECT_EQ(second->handle, first->handle);
  EXPECT_EQ(pin.Counter("testAttachCalls"), attaches + 1);

  UnloadPluginModule(first);
  EXPECT_EQ(pin.Counter("testDetachCalls"), detaches);
  EXPECT_STREQ(second->libDescription(), "Short");
  UnloadPluginModule(second);
  EXPECT_EQ(pin.Counter("testDetachCalls"), detaches + 1);
  EXPECT_EQ(description(), nullptr);

  // Loaded again, the file attaches again.
  LoadedModule* again = LoadPluginModule(TEST_MODULE_PATH, nullptr, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pin.Counter("testAttachCalls"), attaches + 2);
  UnloadPluginModule(again);
  UnloadPluginModule(nullptr);
}

TEST(ModuleLoader, PassesEveryReasonToTheLibraryEntry) {
  PinnedFile pin(TEST_MODULE_PATH);
  LoadedModule* module = LoadPluginModule(TEST_MODULE_PATH, nullptr, 0);
  ASSERT_NE(module, nullptr);
  const int attaches = pin.Counter("testAttachCalls");
  // The module refuses a second attach while it holds its handle, and keeps it.
  EXPECT_FALSE(CallLibraryEntry(module, DLL_PROCESS_ATTACH));
  EXPECT_EQ(pin.Counter("testAttachCalls"), attaches + 1);
  EXPECT_STREQ(module->libDescription(), "Short");
  EXPECT_TRUE(CallLibraryEntry(module, DLL_THREAD_ATTACH));
  EXPECT_TRUE(CallLibraryEntry(module, DLL_THREAD_DETACH));
  EXPECT_STREQ(module->libDescription(), "Short");
  EXPECT_TRUE(CallLibraryEntry(nullptr, DLL_PROCESS_ATTACH));
  UnloadPluginModule(module);
}

TEST(ModuleLoader, RefusesWhatIsNoUsableModuleAndLeavesNothingLoaded) {
  struct Case {
    const char* what;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"entry refuses the attach", REFUSING_MODULE_PATH, "its library entry refused to attach"},
      {"no plug-in exports", BARE_MODULE_PATH,
       "exports none of LibDescription, LibNumberClasses, LibClassDesc and LibVersion: not a "
       "plug-in module"},
      {"two exports missing", PARTIAL_MODULE_PATH,
       "does not export LibClassDesc and LibVersion, which a plug-in module exports"},
      {"no such file", "/nonexistent-folder/none.bmi", "no such file"},
      {"a folder", "/", "a folder, not a module file"},
      {"no path", nullptr, "no module path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char error[512] = "stale";
    EXPECT_EQ(LoadPluginModule(c.path, error, sizeof error), nullptr);
    EXPECT_STREQ(error, c.message);
    if (c.path) {
      EXPECT_FALSE(StillLoaded(c.path));
    }
  }
}

TEST(ModuleLoader, ExportsAreTheModulesOwnDefinitions) {
  LoadedModule* module = LoadPluginModule(TEST_MODULE_PATH, nullptr, 0);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(PlatformModuleSymbol(module->handle, "LibVersion"),
            reinterpret_cast<void*>(module->libVersion));
  // Defined by a library the module links against, not by the module.
  EXPECT_NE(dlsym(reinterpret_cast<void*>(module->handle), "malloc"), nullptr);
  EXPECT_EQ(PlatformModuleSymbol(module->handle, "malloc"), nullptr);
  EXPECT_EQ(PlatformModuleSymbol(module->handle, "NoSuchExport"), nullptr);
  EXPECT_EQ(PlatformModuleSymbol(nullptr, "LibVersion"), nullptr);
  UnloadPluginModule(module);
}

}  // namespace
