// Finding a module's resource table from its handle.
#pragma once

#include "platform/resources.h"

// The table of `module`, or null when the handle is null or has none.
const ModuleResourceTable* FindModuleResources(HINSTANCE module);
