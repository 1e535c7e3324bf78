// @LIST: a file naming one input path a line, for more files than a command
// line holds (32,767 characters on Windows).
//
// Each line names one path, relative paths from the current folder; nothing
// in it is expanded (no wildcards, no @). Spaces and tabs around a name are
// dropped; a name in double quotes (what "copy as path" gives) is taken
// exactly as it stands between them, which is how a name that begins or
// ends with a space or begins with # is given. Lines that begin with # are
// comments, passed over, as are empty lines and lines of only spaces and
// tabs. Lines end in LF or CR LF, the last one may end in neither; a UTF-8
// byte order mark at the start is dropped. UTF-16 text, little- or big-endian with its byte order mark
// (what PowerShell's `>` writes), is read as the same text in UTF-8; one of
// an odd number of bytes or with an unpaired surrogate is refused, and so is
// any other list holding NUL bytes. @- reads the list from standard input.
#pragma once

#include <string>
#include <vector>

// The list name of @-.
constexpr const char* kListFromStandardInput = "-";

// The paths the list file `path` (or standard input, for "-") names, appended to `paths`; false with a
// line naming the list and what is wrong.
bool ReadListFile(const std::string& path, std::vector<std::string>* paths, std::string* error);
