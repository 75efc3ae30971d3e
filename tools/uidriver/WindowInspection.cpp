// Window inspection across processes: messages where the text lives in the other process, stored
// captions where it may be busy, and the button and icon controls of a box.
#include "tools/uidriver/WindowInspection.h"

#include <algorithm>

#include "tools/uidriver/Text.h"

namespace uidriver {
namespace {

constexpr int kMessageBoxTextId = 0xFFFF;

// Named callbacks: a lambda does not convert to the stdcall pointer type with every compiler.
BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM param) noexcept {
  if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectAll(HWND hwnd, LPARAM param) noexcept {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

bool IsStatic(HWND hwnd) { return _wcsicmp(ClassName(hwnd).c_str(), L"Static") == 0; }
bool IsButton(HWND hwnd) { return _wcsicmp(ClassName(hwnd).c_str(), L"Button") == 0; }

}  // namespace

std::wstring ClassName(HWND hwnd) {
  wchar_t buf[256] = {};
  const int n = GetClassNameW(hwnd, buf, 256);
  return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

// WM_GETTEXT is marshalled across processes; GetWindowText would skip controls of another process.
std::string WindowText(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
    return {};
  }
  std::wstring buf(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(&buf[0]),
                           SMTO_ABORTIFHUNG, 1000, &copied)) {
    return {};
  }
  buf.resize(std::min<size_t>(static_cast<size_t>(copied), buf.size()));
  return Utf8(buf);
}

// A top-level caption without a message: the program may be busy, and its caption is stored.
std::string Caption(HWND hwnd) {
  wchar_t buf[512] = {};
  const int n = GetWindowTextW(hwnd, buf, 512);
  return Utf8(std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0)));
}

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

bool IsShown(HWND hwnd) { return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd); }

std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectAll, reinterpret_cast<LPARAM>(&children));
  return children;
}

bool IsIconStatic(HWND hwnd) {
  return IsStatic(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// The static with the message box text id, else the first static with text.
std::string StaticText(HWND box) {
  std::string fallback;
  for (HWND child : Children(box)) {
    if (GetParent(child) != box || !IsStatic(child) || IsIconStatic(child)) continue;
    if (GetDlgCtrlID(child) == kMessageBoxTextId) return WindowText(child);
    if (fallback.empty()) fallback = WindowText(child);
  }
  return fallback;
}

std::vector<HWND> Buttons(HWND box) {
  std::vector<HWND> buttons;
  for (HWND child : Children(box)) {
    if (GetParent(child) == box && IsButton(child) && IsWindowVisible(child)) {
      buttons.push_back(child);
    }
  }
  std::sort(buttons.begin(), buttons.end(),
            [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  return buttons;
}

std::string JoinedButtonTexts(HWND box) {
  std::string joined;
  for (HWND button : Buttons(box)) {
    if (!joined.empty()) joined += "|";
    joined += WindowText(button);
  }
  return joined;
}

std::string ButtonIds(HWND box) {
  std::string ids;
  for (HWND button : Buttons(box)) {
    if (!ids.empty()) ids += ",";
    ids += std::to_string(GetDlgCtrlID(button));
  }
  return ids.empty() ? "none" : ids;
}

// Ends a box the way its least committal button does: OK, Cancel or No, else its first button.
bool PressDismissButton(HWND box) {
  for (int id : {IDOK, IDCANCEL, IDNO}) {
    if (HWND button = GetDlgItem(box, id); button && IsWindowVisible(button)) {
      return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
    }
  }
  const std::vector<HWND> buttons = Buttons(box);
  if (!buttons.empty()) return PostMessageW(buttons.front(), BM_CLICK, 0, 0) != FALSE;
  return PostMessageW(box, WM_CLOSE, 0, 0) != FALSE;
}

}  // namespace uidriver
