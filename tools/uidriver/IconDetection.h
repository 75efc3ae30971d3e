// Which system icon a message box shows, told from the icon control's pixels on screen: icon
// handles of another process cannot be compared.
#pragma once

#include <windows.h>

#include <string>

namespace uidriver {

// "information", "exclamation", "error", "question", "none", or "unknown" when no candidate
// matches by `deadline` (a GetTickCount64 value).
std::string DetectIcon(HWND box, ULONGLONG deadline);

}  // namespace uidriver
