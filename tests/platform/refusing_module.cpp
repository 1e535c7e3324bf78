// A module whose library entry refuses every attach.
#include "host/api.h"
#include "host/classdesc.h"
#include "platform/win.h"

MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return FALSE; }
MODULE_EXPORT const char* LibDescription() { return "refusing"; }
MODULE_EXPORT int LibNumberClasses() { return 0; }
MODULE_EXPORT ClassDescriptor* LibClassDesc(int) { return nullptr; }
MODULE_EXPORT DWORD LibVersion() { return 200; }
