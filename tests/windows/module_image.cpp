/*
 * Finds modules beside the running program, keeps them loaded for the life of an object, and reads
 * facts straight from their mapped PE headers. The module handle doubles as the image's base
 * address, so each table is reached by adding a relative address to it. The strings are copied
 * out, so the results stay usable after the module is freed.
 */
#include "module_image.h"

#include <cstring>

namespace wintest {

std::string BesideProgram(const char* fileName) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("\\/");
  // The separator is kept, so the file name can be appended directly; without one the folder is
  // empty.
  folder.resize(slash == std::string::npos ? 0 : slash + 1);
  return folder + fileName;
}

LoadedModule::LoadedModule(const char* fileName)
    : handle(LoadLibraryA(BesideProgram(fileName).c_str())) {}

LoadedModule::~LoadedModule() {
  // The handle is null when loading failed, and then there is nothing to release.
  if (handle) FreeLibrary(handle);
}

ImageFacts ReadImageFacts(HMODULE module) {
  ImageFacts facts;
  const BYTE* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  facts.machine = nt->FileHeader.Machine;
  facts.characteristics = nt->FileHeader.Characteristics;

  const IMAGE_DATA_DIRECTORY& exportDir =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A relative address of 0 means that the image has no such directory.
  if (exportDir.VirtualAddress != 0) {
    const auto* dir =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exportDir.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
    const auto* functions = reinterpret_cast<const DWORD*>(base + dir->AddressOfFunctions);
    // The linker may start the table below the first ordinal; an ordinal
    // that names no function has a zero entry.
    for (DWORD i = 0; i < dir->NumberOfFunctions; ++i) {
      if (functions[i] != 0) ++facts.exportCount;
    }
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
      ExportEntry entry;
      entry.name = reinterpret_cast<const char*>(base + names[i]);
      // The ordinal table holds indexes into the address table, not final ordinals: with Base 1,
      // index 2 is ordinal 3.
      entry.ordinal = dir->Base + ordinals[i];
      entry.address = reinterpret_cast<uintptr_t>(base + functions[ordinals[i]]);
      facts.exports.push_back(entry);
    }
  }

  const IMAGE_DATA_DIRECTORY& importDir =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (importDir.VirtualAddress != 0) {
    // The import list has no count; a descriptor with a zero Name ends it.
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + importDir.VirtualAddress);
         entry->Name != 0; ++entry) {
      facts.imports.push_back(reinterpret_cast<const char*>(base + entry->Name));
    }
  }
  return facts;
}

std::string LoadText(HMODULE module, UINT id) {
  char buffer[256];
  const int length = LoadStringA(module, id, buffer, sizeof buffer);
  // LoadStringA returns 0 for a missing text and cuts longer ones to 255 characters.
  return std::string(buffer, length > 0 ? length : 0);
}

}  // namespace wintest
