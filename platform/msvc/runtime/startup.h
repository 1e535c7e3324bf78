// What the Microsoft-ABI build's own start-up code shares between its DLL and
// program entries: static construction and the functions registered to run at
// the end (a module is built without any compiler's C++ runtime).
#pragma once

namespace msvc_runtime {

// Runs the compiler's list of static initialisers, once.
void RunInitializers();
// Runs the functions registered with atexit, last first, once.
void RunExitFunctions();

}  // namespace msvc_runtime
