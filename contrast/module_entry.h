// Module-wide values of the filter module. They are shared by every object
// of the module and guarded by nothing: the host calls one at a time.
#pragma once

#include "platform/win.h"

constexpr int kTextBufferSize = 256;

extern HINSTANCE ModuleInstance;  // set on process attach, null after detach
extern bool ControlsInitialised;  // InitCustomControls done for this load
extern char TextBuffer[kTextBufferSize];  // every text answer is loaded here

// String `id` of the module's string table in TextBuffer (valid until the
// next text is loaded), or null without a module handle or such a string.
const char* LoadModuleText(unsigned id);
