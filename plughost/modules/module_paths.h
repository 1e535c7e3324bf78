// Where plughost looks for the plug-in modules: the path an option names;
// else the folder PLUGHOST_MODULE_DIR names, when it is set; else beside the
// program, then in the folder above it (the release package keeps the
// modules in its top folder and plughost in tools/ below it).
#pragma once

#include <string>
#include <vector>

// The folders a module is looked for in, in order, each with a trailing
// separator: the one PLUGHOST_MODULE_DIR names when it is set and not empty,
// else the program's folder (ProgramFolder, system_io.h) and the one above
// it ({""} when the program's folder can't be found: the current folder).
std::vector<std::string> ModuleFolders();

// `chosen` when given; else `fileName` in the first of ModuleFolders() that
// holds a file of that name; "" when none does.
std::string ModulePath(const std::string& chosen, const char* fileName);

// The line for a module ModulePath found nowhere: the module, the places
// looked in, and how to choose one (`option` names a module file).
std::string ModuleNotFound(const char* fileName, const char* option);

constexpr const char* kModuleDirVariable = "PLUGHOST_MODULE_DIR";

constexpr const char* kReaderModuleName = "PSD.bmi";
constexpr const char* kFilterModuleName = "Contrast.flt";
