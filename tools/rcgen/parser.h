// Reads the token stream of a resource script into its resources.
#pragma once

#include <string>
#include <vector>

#include "lexer.h"
#include "script_model.h"

// Answers false with `error` ("line N: ...") on anything outside the subset.
bool ParseScript(const std::vector<Token>& tokens, ScriptResources* resources, std::string* error);
