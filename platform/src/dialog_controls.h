// Button state inside dialogs.
#pragma once

#include "window.h"

bool IsButton(const PlatformWindow* window);
bool IsAutoRadio(const PlatformWindow* window);
// Checks `radio` and unchecks the other auto radio buttons of its group.
void CheckAutoRadio(PlatformWindow* dialog, PlatformWindow* radio);
