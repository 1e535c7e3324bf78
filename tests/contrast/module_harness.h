// The filter module loaded once for a test program, as the host loads it.
#pragma once

#include "host/classdesc.h"
#include "host/flt.h"
#include "host/module_loader.h"

// The loaded module (null when it failed to load) and what the stand-in core
// had been asked right after the load.
LoadedModule* Module();
int InitCustomControlsCallsAtLoad();

// The descriptor of class 0 and a new filter from it (null without a module).
ClassDescriptor* Descriptor();
ImageFilter* NewFilter();
