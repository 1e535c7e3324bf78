/*
 * A global gtest environment loads the plug-in module before the first test and unloads it after
 * the last, and the accessors hand out that one module, its descriptor and new filters. They
 * answer null before the load or after a failed one. The caller owns each filter and must delete
 * it before the unload.
 */
#include "module_harness.h"

#include <gtest/gtest.h>

#include "host/standin.h"

namespace {

LoadedModule* loadedModule = nullptr;
int initCallsAtLoad = -1;

// Loading once per program keeps the module's once-per-load values meaningful
// however the tests are run.
class ModuleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StandInResetCoreCalls();
    char error[256] = "";
    loadedModule = LoadPluginModule(CONTRAST_MODULE_PATH, error, sizeof error);
    ASSERT_NE(loadedModule, nullptr) << error;
    // Kept now because a test may reset the core's counters later. It stays -1 if the load failed.
    initCallsAtLoad = StandInCoreCalls()->initCustomControlsCalls;
  }
  void TearDown() override {
    if (loadedModule != nullptr) UnloadPluginModule(loadedModule);
    loadedModule = nullptr;
  }
};

// Registration runs during static initialisation, ahead of the tests. gtest owns the environment
// and deletes it.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

}  // namespace

LoadedModule* Module() { return loadedModule; }

int InitCustomControlsCallsAtLoad() { return initCallsAtLoad; }

ClassDescriptor* Descriptor() {
  return loadedModule != nullptr ? loadedModule->libClassDesc(0) : nullptr;
}

ImageFilter* NewFilter() {
  ClassDescriptor* descriptor = Descriptor();
  return descriptor != nullptr ? static_cast<ImageFilter*>(descriptor->CreateInstance(0))
                               : nullptr;
}
