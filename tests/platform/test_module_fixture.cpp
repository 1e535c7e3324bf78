/*
 * Loads the module once per suite into a static pointer shared by its tests, stops each test
 * before its body when that load failed, and clears the pointer after unloading.
 */
#include "test_module_fixture.h"

LoadedModule* TestModuleSuite::module = nullptr;

void TestModuleSuite::SetUpTestSuite() {
  char error[512];
  module = LoadPluginModule(TEST_MODULE_PATH, error, sizeof error);
  if (!module) ADD_FAILURE() << error;
}

void TestModuleSuite::TearDownTestSuite() {
  UnloadPluginModule(module);
  module = nullptr;
}

void TestModuleSuite::SetUp() { ASSERT_NE(module, nullptr); }

HINSTANCE TestModuleSuite::Instance() { return module ? module->handle : nullptr; }

const ModuleResourceTable* TestModuleSuite::Resources() {
  return static_cast<const ModuleResourceTable*>(
      PlatformModuleSymbol(Instance(), PLATFORM_RESOURCE_SYMBOL));
}
