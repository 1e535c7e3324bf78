// Where plughost looks for the plug-in modules by default: beside itself.
#pragma once

#include <string>

// The folder that holds the running program, with a trailing separator;
// "" when it can't be found (the modules are then looked for by bare name).
std::string ProgramFolder();

// `chosen` when given; else `fileName` in the folder that the environment
// variable PLUGHOST_MODULE_DIR names, when it is set and not empty; else
// `fileName` in the program's folder.
std::string ModulePath(const std::string& chosen, const char* fileName);

constexpr const char* kModuleDirVariable = "PLUGHOST_MODULE_DIR";

constexpr const char* kReaderModuleName = "PSD.bmi";
constexpr const char* kFilterModuleName = "Contrast.flt";
