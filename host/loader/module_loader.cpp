// Loads plug-in modules as the host does. Off Windows the dynamic loader's
// handle is the module handle, and the loader runs the module's library entry
// itself, as Windows would; on Windows the system does that. A module that
// can't be loaded is explained in plain words: no such file, a library it
// needs missing (named when the module's import table shows which), not a
// 32-bit Windows module, an entry that refused to attach, exports missing.
#include "host/module_loader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "common/owned_array.h"

#ifdef _WIN32
#include "pe_image.h"
#define PLATFORM_MODULE_SYMBOL(module, name) \
  reinterpret_cast<void*>(GetProcAddress(module, name))
#else
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/headless.h"
#define PLATFORM_MODULE_SYMBOL(module, name) PlatformModuleSymbol(module, name)
#endif

namespace {

void SetError(char* error, size_t errorSize, const char* format, ...) {
  if (!error || !errorSize) return;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(error, errorSize, format, arguments);
  va_end(arguments);
}

constexpr const char* kEntryRefused = "its library entry refused to attach";
constexpr const char* kNoSuchFile = "no such file";
constexpr const char* kFolder = "a folder, not a module file";

#ifdef _WIN32
// Module files are named in UTF-8; `wide` holds nothing when the path is not
// UTF-8 (the ANSI call takes it then) or memory ran out.
void WidePath(const char* path, OwnedArray<wchar_t>* wide) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 0 || !wide->Allocate(static_cast<size_t>(length))) return;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide->Get(), length) != length)
    wide->Drop();
}

// The system's text for `code` in UTF-8, without its closing full stop.
void SetSystemText(DWORD code, char* error, size_t errorSize) {
  wchar_t text[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, 512, nullptr);
  if (length == 0 ||
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length) + 1, error,
                          static_cast<int>(errorSize), nullptr, nullptr) == 0) {
    SetError(error, errorSize, "the system refused it with error %lu", static_cast<unsigned long>(code));
    return;
  }
  size_t end = std::strlen(error);
  while (end > 0 && std::strchr(" \r\n.", error[end - 1])) --end;
  error[end] = '\0';
}

// The whole module file, for a look at its headers; `bytes` holds nothing
// when it can't be read.
void ReadModuleFile(const wchar_t* wide, const char* path, OwnedArray<unsigned char>* bytes, size_t* size) {
  HANDLE file = wide ? CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                     : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  constexpr LONGLONG kLargestRead = 256 << 20;  // far larger than any module
  LARGE_INTEGER length;
  DWORD got = 0;
  if (GetFileSizeEx(file, &length) && length.QuadPart <= kLargestRead &&
      bytes->Allocate(static_cast<size_t>(length.QuadPart) + 1) &&
      (!ReadFile(file, bytes->Get(), static_cast<DWORD>(length.QuadPart), &got, nullptr) ||
       got != static_cast<DWORD>(length.QuadPart)))
    bytes->Drop();
  CloseHandle(file);
  *size = got;
}

// The first imported library the system does not find where it would look
// for it while loading the module.
struct MissingLibrary {
  char name[261] = "";
};

bool SystemFindsLibrary(const char* name, void* context) {
  if (GetModuleHandleA(name)) return true;
  // Mapped as data, the library's own code and imports are left alone.
  if (HMODULE found = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    FreeLibrary(found);
    return true;
  }
  std::snprintf(static_cast<MissingLibrary*>(context)->name, sizeof MissingLibrary::name, "%s", name);
  return false;
}

// Why LoadLibrary failed with `code` on the file at `path`, in plain words.
void ExplainRefusal(const wchar_t* wide, const char* path, DWORD code, char* error, size_t errorSize) {
  const DWORD attributes = wide ? GetFileAttributesW(wide) : GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) SetError(error, errorSize, "%s", kNoSuchFile);
    else SetSystemText(why, error, errorSize);
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetError(error, errorSize, "%s", kFolder);
    return;
  }
  size_t size = 0;
  OwnedArray<unsigned char> bytes;
  ReadModuleFile(wide, path, &bytes, &size);
  const PeKind kind = bytes.Held() ? ClassifyPe(bytes.Get(), size) : PeKind::kPe32X86;
  MissingLibrary missing;
  if (bytes.Held() && kind == PeKind::kPe32X86 && code == ERROR_MOD_NOT_FOUND)
    ForEachImportedLibrary(bytes.Get(), size, SystemFindsLibrary, &missing);
  if (kind != PeKind::kPe32X86) SetError(error, errorSize, "%s", PeKindRefusal(kind));
  else if (missing.name[0]) SetError(error, errorSize, "a library it needs is missing: %s", missing.name);
  else if (code == ERROR_MOD_NOT_FOUND)
    SetError(error, errorSize, "a library it needs, or one that library needs, is missing");
  else if (code == ERROR_DLL_INIT_FAILED) SetError(error, errorSize, "%s", kEntryRefused);
  else SetSystemText(code, error, errorSize);
}

HINSTANCE OpenModuleFile(const char* path, char* error, size_t errorSize) {
  OwnedArray<wchar_t> wide;
  WidePath(path, &wide);
  // No box of the system's for a missing library: the caller is told instead.
  const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HINSTANCE handle = wide.Held() ? LoadLibraryW(wide.Get()) : LoadLibraryA(path);
  const DWORD code = GetLastError();
  SetErrorMode(mode);
  if (!handle) ExplainRefusal(wide.Get(), path, code, error, errorSize);
  return handle;
}
#else
// The dynamic loader's account without the path it starts with, and a
// missing library said plainly.
void ExplainRefusal(const char* path, const char* account, char* error, size_t errorSize) {
  if (!account) account = "the dynamic loader refused it";
  const size_t pathLength = std::strlen(path);
  if (std::strncmp(account, path, pathLength) == 0 &&
      std::strncmp(account + pathLength, ": ", 2) == 0)
    account += pathLength + 2;
  const char* notFound = std::strstr(account, ": cannot open shared object file");
  if (notFound)
    SetError(error, errorSize, "a library it needs is missing: %.*s",
             static_cast<int>(notFound - account), account);
  else
    SetError(error, errorSize, "%s", account);
}

HINSTANCE OpenModuleFile(const char* path, char* error, size_t errorSize) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle) return reinterpret_cast<HINSTANCE>(handle);
  // A refusal: the file itself is looked at first, since the dynamic
  // loader's words for a missing file or a folder are its own.
  const char* account = dlerror();
  struct stat status;
  if (stat(path, &status) != 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    SetError(error, errorSize, "%s", missing ? kNoSuchFile : std::strerror(errno));
  } else if (S_ISDIR(status.st_mode)) {
    SetError(error, errorSize, "%s", kFolder);
  } else {
    ExplainRefusal(path, account, error, errorSize);
  }
  return nullptr;
}
#endif

void CloseModuleFile(HINSTANCE handle) {
#ifdef _WIN32
  FreeLibrary(handle);
#else
  dlclose(reinterpret_cast<void*>(handle));
#endif
}

// The open module file, closed when its holder goes.
using ModuleFile = OwnedHandle<std::remove_pointer<HINSTANCE>::type, CloseModuleFile>;

#ifndef _WIN32
// Windows runs a module's process attach once however often it is loaded, and
// its detach when the last load is freed; the dynamic loader hands out the
// same handle for each load of one file, so attachments are counted per handle.
struct Attachment {
  HINSTANCE handle;
  int loads;
  Attachment* next;
};
Attachment* attachments = nullptr;

Attachment* FindAttachment(HINSTANCE handle) {
  for (Attachment* a = attachments; a; a = a->next)
    if (a->handle == handle) return a;
  return nullptr;
}

// True when this load is the first of its file.
bool AddLoad(HINSTANCE handle, bool* first) {
  if (Attachment* a = FindAttachment(handle)) {
    ++a->loads;
    *first = false;
    return true;
  }
  Attachment* a = new (std::nothrow) Attachment{handle, 1, attachments};
  if (!a) return false;
  attachments = a;
  *first = true;
  return true;
}

// True when this was the last load of its file.
bool DropLoad(HINSTANCE handle) {
  for (Attachment** link = &attachments; *link; link = &(*link)->next) {
    Attachment* a = *link;
    if (a->handle != handle) continue;
    if (--a->loads > 0) return false;
    *link = a->next;
    delete a;
    return true;
  }
  return false;
}

void ForgetLoad(HINSTANCE handle) { DropLoad(handle); }

// A load counted by AddLoad, dropped when its holder goes (without process
// detach: the holder goes only when the attach did not happen or was refused).
using CountedLoad = OwnedHandle<std::remove_pointer<HINSTANCE>::type, ForgetLoad>;
#endif

template <typename Fn>
bool FindExport(HINSTANCE handle, const char* name, Fn* out) {
  void* symbol = PLATFORM_MODULE_SYMBOL(handle, name);
  *out = reinterpret_cast<Fn>(symbol);
  return symbol != nullptr;
}

constexpr int kExportCount = 4;
const char* const kExportNames[kExportCount] = {"LibDescription", "LibNumberClasses", "LibClassDesc",
                                                "LibVersion"};

// Finds the four exports; false, with the ones missing named in `error`.
bool FindPluginExports(LoadedModule* module, char* error, size_t errorSize) {
  const bool found[kExportCount] = {
      FindExport(module->handle, kExportNames[0], &module->libDescription),
      FindExport(module->handle, kExportNames[1], &module->libNumberClasses),
      FindExport(module->handle, kExportNames[2], &module->libClassDesc),
      FindExport(module->handle, kExportNames[3], &module->libVersion)};
  int missing = 0;
  for (bool one : found) missing += one ? 0 : 1;
  if (missing == 0) return true;
  if (missing == kExportCount) {
    SetError(error, errorSize,
             "exports none of LibDescription, LibNumberClasses, LibClassDesc and LibVersion: "
             "not a plug-in module");
    return false;
  }
  char names[128] = "";
  int named = 0;
  for (int i = 0; i < kExportCount; ++i) {
    if (found[i]) continue;
    const char* joint = named == 0 ? "" : named + 1 == missing ? " and " : ", ";
    std::strncat(names, joint, sizeof names - std::strlen(names) - 1);
    std::strncat(names, kExportNames[i], sizeof names - std::strlen(names) - 1);
    ++named;
  }
  SetError(error, errorSize, "does not export %s, which a plug-in module exports", names);
  return false;
}

}  // namespace

LoadedModule* LoadPluginModule(const char* path, char* error, size_t errorSize) {
  SetError(error, errorSize, "%s", "");
  if (!path) {
    SetError(error, errorSize, "%s", "no module path");
    return nullptr;
  }
  // Each step's holder undoes it on a refusal, the last step's first: the
  // load counted, the file closed, the record freed.
  OwnedObject<LoadedModule> record;
  if (!record.Reset(new (std::nothrow) LoadedModule{})) {
    SetError(error, errorSize, "%s", "out of memory loading the module");
    return nullptr;
  }
  ModuleFile file;
  if (!file.Reset(OpenModuleFile(path, error, errorSize))) return nullptr;
  record->handle = file.Get();
  FindExport(record->handle, "DllMain", &record->libraryEntry);
#ifndef _WIN32
  bool first = false;
  if (!AddLoad(record->handle, &first)) {
    SetError(error, errorSize, "%s", "out of memory loading the module");
    return nullptr;
  }
  CountedLoad counted;
  counted.Reset(record->handle);
  if (first && !CallLibraryEntry(record.Get(), DLL_PROCESS_ATTACH)) {
    SetError(error, errorSize, "%s", kEntryRefused);
    return nullptr;
  }
  counted.Disown();
#endif
  // Attached: from here the module is undone as every loaded one is.
  file.Disown();
  LoadedModule* module = record.Disown();
  if (!FindPluginExports(module, error, errorSize)) {
    UnloadPluginModule(module);
    return nullptr;
  }
  return module;
}

void UnloadPluginModule(LoadedModule* module) {
  if (!module) return;
  // The file is closed, then the record freed, as their holders go.
  OwnedObject<LoadedModule> record;
  record.Reset(module);
  ModuleFile file;
  file.Reset(module->handle);
#ifndef _WIN32
  if (DropLoad(module->handle)) CallLibraryEntry(module, DLL_PROCESS_DETACH);
#endif
}

BOOL CallLibraryEntry(LoadedModule* module, DWORD reason) {
  if (!module || !module->libraryEntry) return TRUE;
  return module->libraryEntry(module->handle, reason, nullptr) ? TRUE : FALSE;
}
