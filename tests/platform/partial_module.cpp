// A module with two of the four plug-in exports.
#include "host/api.h"
#include "platform/win.h"

MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
MODULE_EXPORT const char* LibDescription() { return "partial"; }
MODULE_EXPORT int LibNumberClasses() { return 0; }
