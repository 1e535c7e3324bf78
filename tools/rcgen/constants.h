// The named constants a resource script may use in styles and identifiers.
#pragma once

#include <string>

// Answers false for a name this tool does not know.
bool LookUpConstant(const std::string& name, long long* value);
