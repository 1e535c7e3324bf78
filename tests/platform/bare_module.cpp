// A shared library that is no plug-in module: it has an entry but none of the
// four exports.
#include "host/api.h"
#include "platform/win.h"

MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
MODULE_EXPORT int SomethingElse() { return 1; }
