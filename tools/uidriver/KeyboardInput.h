// Real keystrokes for the foreground window, as a user would type them: the way the tests press
// Enter, Escape, Alt+F4 and F1 on the program's dialog.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace uidriver {

// Each key is a virtual key and whether it goes up; sent in one SendInput call.
void SendKeys(const std::vector<std::pair<WORD, bool>>& keys);

}  // namespace uidriver
