// The part of the comparison of names (file_identity.h) that each system
// answers in its own way: file_identity_win32.cpp, file_identity_posix.cpp.
#pragma once

#include <string>

// For two names of which neither exists: true when they would name one
// file once made, their folders being one and their last parts one name as
// the file system compares names.
bool SameMissingName(const std::string& a, const std::string& b);
