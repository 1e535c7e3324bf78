// Loads the built modules the way the host does (LoadLibraryA from the
// program's own folder) and reads what their PE images say about themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wintest {

// An export address as the function type it has; through void(*)() because
// FARPROC's own type (stdcall, no arguments) matches none of them.
template <typename Function>
Function As(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Full path of a file next to the running test program.
std::string BesideProgram(const char* fileName);

// LoadLibraryA on construction, FreeLibrary on destruction.
class LoadedModule {
 public:
  explicit LoadedModule(const char* fileName);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  HMODULE Handle() const { return handle; }
  FARPROC Export(const char* name) const { return GetProcAddress(handle, name); }
  FARPROC Export(int ordinal) const { return GetProcAddress(handle, MAKEINTRESOURCEA(ordinal)); }

 private:
  HMODULE handle;
};

struct ExportEntry {
  std::string name;
  unsigned ordinal;
  uintptr_t address;
};

struct ImageFacts {
  WORD machine = 0;
  WORD characteristics = 0;
  std::vector<ExportEntry> exports;  // by name, in the export directory's order
  unsigned exportCount = 0;          // functions in the address table (named or not)
  std::vector<std::string> imports;  // DLL names, as the image lists them
};

// Reads the headers, the export directory and the import directory of a mapped image.
ImageFacts ReadImageFacts(HMODULE module);

// A string table entry loaded with LoadStringA; "" when it is missing.
std::string LoadText(HMODULE module, UINT id);

}  // namespace wintest
