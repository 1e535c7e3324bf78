// Files that must not outlive plughost: the temporary outputs and the copy
// of standard input. If SIGINT, SIGTERM or SIGHUP ends the process, each
// file still registered is removed before the signal takes its course.
#pragma once

#include <string>

// Installs the handler; main() calls it once, before any file is made.
void RemoveFilesOnEndingSignals();

// Registers `path`; answers a slot for ForgetFile, or -1 when every slot is taken.
int RegisterFile(const std::string& path);
// The file is gone or kept for good: a signal no longer removes it.
void ForgetFile(int slot);
