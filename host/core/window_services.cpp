#include "host/standin.h"
BOOL CenterWindow(HWND, HWND) { return TRUE; }
void InitCustomControls(HINSTANCE) {}
ISpinnerControl* GetISpinner(HWND) { return nullptr; }
void ReleaseISpinner(ISpinnerControl*) {}
void RGBtoHSV(DWORD, int* h, int* s, int* v) { *h = *s = *v = 0; }
DWORD HSVtoRGB(int, int, int) { return 0; }
const StandInCoreRecord* StandInCoreCalls() { static StandInCoreRecord r; return &r; }
void StandInResetCoreCalls() {}
BOOL StandInSpinner(HWND, StandInSpinnerState*) { return FALSE; }
BOOL StandInSetSpinnerValue(HWND, float) { return FALSE; }
long StandInLiveSpinners() { return 0; }
