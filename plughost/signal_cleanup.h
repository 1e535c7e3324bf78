// Files that must not outlive plughost and that the system does not remove
// by itself: the copy of standard input, and a temporary output while it has
// a name. If SIGINT, SIGTERM or SIGHUP ends the process (on Windows Ctrl-C,
// Ctrl-Break or the closing of the console, ending_signals.h), each file
// still registered is removed before the signal takes its course.
#pragma once

#include <string>

// Installs the handler; main() calls it once, before any file is made.
void RemoveFilesOnEndingSignals();

// Registers `path`; answers a slot for ForgetFile, or -1 when every slot is taken.
int RegisterFile(const std::string& path);
// The file is gone or kept for good: a signal no longer removes it.
void ForgetFile(int slot);
