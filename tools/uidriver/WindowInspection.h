// Reading another process's windows: class names, texts, children, buttons and visibility, and
// dismissing a box the least committal way.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uidriver {

std::wstring ClassName(HWND hwnd);
// A control's text, asked of its own process.
std::string WindowText(HWND hwnd);
// A top-level window's caption, read without a message.
std::string Caption(HWND hwnd);
DWORD ProcessOf(HWND hwnd);
bool IsShown(HWND hwnd);

std::vector<HWND> VisibleTopLevelWindows();
// Every descendant, not only the direct children.
std::vector<HWND> Children(HWND parent);
bool IsIconStatic(HWND hwnd);

// The message text of a box or dialog.
std::string StaticText(HWND box);
// The visible buttons directly inside the box, by control id.
std::vector<HWND> Buttons(HWND box);
std::string JoinedButtonTexts(HWND box);
// The button ids joined by commas, "none" without buttons.
std::string ButtonIds(HWND box);
// Returns false when the click or close could not be posted.
bool PressDismissButton(HWND box);

}  // namespace uidriver
