// @LIST: a file naming one input path a line, for more files than a command
// line holds (32,767 characters on Windows).
//
// Each line is a path exactly as it would be typed, relative paths from the
// current folder; nothing in it is expanded (no wildcards, no @). Lines end
// in LF or CR LF, the last one may end in neither; empty lines and lines of
// only spaces and tabs are passed over; a UTF-8 byte order mark at the start
// is dropped. A list with NUL bytes (UTF-16 text, for one) is refused.
#pragma once

#include <string>
#include <vector>

// The paths the list file `path` names, appended to `paths`; false with a
// line naming the list and what is wrong.
bool ReadListFile(const std::string& path, std::vector<std::string>* paths, std::string* error);
