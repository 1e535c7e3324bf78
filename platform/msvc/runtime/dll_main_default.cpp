// The library entry of a DLL that has nothing of its own to do on attach or
// detach (the stand-in host libraries).
#include "platform/win.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
