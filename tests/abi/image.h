// A loaded module seen as its image: where it lies, which parts are code,
// its import thunks and import address table. The checks use these to say
// what a slot of a table of virtual operations points at.
#pragma once

#include <cstdint>

#include "system.h"

namespace abi {

struct Module {
  const char* name;  // file name, as the import tables spell it
  HMODULE handle;
  const uint8_t* base;
  uint32_t size;     // SizeOfImage
};

// Describes a loaded module; `handle` may be null (then nothing lies in it).
Module DescribeModule(const char* name, HMODULE handle);
// Makes a module known to DescribeAddress.
void KnowModule(const Module* module);

bool InImage(const Module& module, const void* address);
// In an executable section of the module.
bool InCode(const Module& module, const void* address);

// The import address table entry that a `jmp dword ptr [entry]` thunk
// (bytes FF 25 and the entry's address) at `code` jumps through, when that
// entry lies in `module`'s image; null otherwise.
void* const* ThunkEntry(const Module& module, const void* code);

// The library and function name that `entry`, an entry of the module's import
// address table, was bound to. False when it is none of them.
bool ImportNameOf(const Module& module, const void* const* entry, const char** library,
                  const char** function);
// The import address table entry for library!function (library compared
// without regard to case), or null.
void** FindImport(const Module& module, const char* library, const char* function);
// Writes `value` into an import address table entry; answers the old value.
void* ReplaceImport(void** entry, void* value);

// A readable account of a code address: "bmm.dll!?Name@..." through one of
// the known modules' import thunks, "code of PSD.bmi +0x1234", or the raw
// address. Answers `text`.
const char* DescribeAddress(const void* address, char* text, int size);

}  // namespace abi
