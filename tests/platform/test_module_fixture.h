// The platform tests' small module, loaded for a test suite as the host loads
// it, so that its resources are found through its module handle.
#pragma once

#include <gtest/gtest.h>

#include "host/module_loader.h"
#include "platform/headless.h"

class TestModuleSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static HINSTANCE Instance();
  // The module's own resource table, as rcgen wrote it.
  static const ModuleResourceTable* Resources();

 private:
  static LoadedModule* module;
};
