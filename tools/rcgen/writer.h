// Writes resources as the C++ source of a module's PlatformModuleResources table.
#pragma once

#include <string>

#include "script_model.h"

std::string WriteResourceTable(const ScriptResources& resources, const std::string& scriptName);
