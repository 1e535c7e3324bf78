// Module-wide values of the reader module and the loader of its string table.
#pragma once

#include "platform/win.h"

// String table ids.
enum : unsigned {
  kTextCopyright = 1,
  kTextAuthor = 2,
  kTextShortName = 3,    // "PSD"
  kTextLongName = 4,     // "PSD I/O"
  kTextUnsupported = 5,  // "Unsupported PSD Image File"
};

// The module instance handle: null before process attach and after detach.
HINSTANCE ModuleInstance();

// Loads string `id` into the module's one 256-byte text buffer and answers it,
// or null when the instance handle is not set or the string is missing or
// empty. The text stays valid only until the next text is loaded.
char* LoadModuleText(unsigned id);
