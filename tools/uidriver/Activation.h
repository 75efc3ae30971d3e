// Bringing a window of another process to the front, as the keyboard and a click need it: the
// way the driver types into the dialog and presses the buttons of boxes.
#pragma once

#include <windows.h>

namespace uidriver {

// Throws DriverError when the window closes first or is not in front by `deadline` (a
// GetTickCount64 value).
void BringToFront(HWND hwnd, ULONGLONG deadline);

}  // namespace uidriver
