// The four exports of a plug-in module, and the host library functions that
// make the storages and the spinner the slot tables check.
#pragma once

#include "fixture.h"

namespace abi {

// Checks the exports by name and by ordinal and their answers; answers the
// module's class descriptor, LibClassDesc(0), or null.
void* CheckExports(Fixture& fixture, const Module& module, const char* description);

// Two storages from bmm.dll's BMMCreateStorage: indexed and RGB.
void MakeStorages(Fixture& fixture);
// A "SpinnerControl" window and its ISpinnerControl from core.dll, and a
// "CustEdit" window to link it to.
void MakeSpinner(Fixture& fixture);
void ReleaseSpinner(Fixture& fixture);

}  // namespace abi
