// What the headers of a Windows module file say: whether it is a 32-bit x86
// module at all, and which libraries it imports. The loader reads them to
// say in plain words why the system would not load a file. Nothing here
// allocates or calls the system, so it works on any platform on the bytes
// of the file.
#pragma once

#include <cstddef>

enum class PeKind {
  kNotPe,           // no MZ and PE signatures: not a Windows module at all
  kPe64,            // a 64-bit (PE32+) image
  kOtherProcessor,  // a 32-bit image for a processor other than x86
  kPe32X86,         // a 32-bit x86 image, the kind the host loads
};

PeKind ClassifyPe(const unsigned char* bytes, size_t size);

// The reason a file of `kind` is not a module the host can load, in plain
// words; null for kPe32X86.
const char* PeKindRefusal(PeKind kind);

// Calls `each` with the name of every library in the import table of the
// PE32 image `bytes`, in the table's order, until it answers false. False
// when the image or its import table can't be read (a cut or damaged file).
typedef bool (*ImportedLibraryFn)(const char* name, void* context);
bool ForEachImportedLibrary(const unsigned char* bytes, size_t size, ImportedLibraryFn each,
                            void* context);
