// Modal dialog machinery on DialogBoxParamA, with the help key, work-area centring and the
// system font on double-byte systems.
#include "framework/win/Dialog.h"

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "base/win/Win32Resources.h"
#include "framework/DialogTemplate.h"

namespace {

bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// While a modal dialog runs, F1 without Shift, Ctrl or Alt becomes the Help command.
LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wParam, LPARAM lParam) noexcept {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == VK_F1 &&
      !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
    AfxGetApp()->OnCmdMsg(ID_HELP);
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

constexpr TemplateFont kReplacedFont = {u"MS Sans Serif", 8};

// Double-byte systems show the template font "MS Sans Serif" 8 as the system font at its own
// size, since the former has no glyphs for their text. Nothing when that does not apply.
std::optional<std::vector<uint8_t>> TemplateInSystemFont(HINSTANCE instance, UINT templateId) {
  if (GetSystemMetrics(SM_DBCSENABLED) == 0) return std::nullopt;
  const HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  const HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;

  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  if (font == nullptr) font = GetStockObject(SYSTEM_FONT);
  LOGFONTW logFont{};
  if (font == nullptr || GetObjectW(font, sizeof logFont, &logFont) == 0) return std::nullopt;
  const win::UniqueWindowDc screen = win::GetDcOf(nullptr);
  const std::optional<int32_t> points =
      PointSizeFromHeight(logFont.lfHeight, GetDeviceCaps(screen.Get(), LOGPIXELSY));
  if (!points || *points < 1 || *points > 0xFFFF) return std::nullopt;
  // Read wide: under a double-byte code page the narrow face name would need converting back.
  const std::u16string face(logFont.lfFaceName,
                            logFont.lfFaceName + std::wcslen(logFont.lfFaceName));

  return ReplaceTemplateFont(static_cast<const uint8_t*>(bytes), SizeofResource(instance, resource),
                             kReplacedFont, {face, static_cast<uint16_t>(*points)});
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CDialog::DoModal() {
  const win::UniqueHook helpKey(
      SetWindowsHookExA(WH_MSGFILTER, HelpKeyFilter, nullptr, GetCurrentThreadId()));
  HWND parent = m_parent != nullptr ? m_parent->m_hWnd : nullptr;
  const HINSTANCE instance = AfxGetInstanceHandle();
  const auto self = reinterpret_cast<LPARAM>(this);
  if (const auto rewritten = TemplateInSystemFont(instance, m_templateId)) {
    return DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(rewritten->data()),
                                   parent, DialogProc, self);
  }
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(m_templateId), parent, DialogProc, self);
}

BOOL CDialog::OnInitDialog() {
  const LONG placement = DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE;
  if ((GetWindowLongA(m_hWnd, GWL_STYLE) & placement) == 0) CenterOnWorkArea();
  return TRUE;
}

void CDialog::CenterOnWorkArea() {
  RECT area;
  RECT window;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) || !GetWindowRect(m_hWnd, &window)) {
    return;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  int left = (area.left + area.right) / 2 - width / 2;
  int top = (area.top + area.bottom) / 2 - height / 2;
  // Back inside the work area where it sticks out; the top-left corner wins.
  if (left + width > area.right) left = area.right - width;
  if (left < area.left) left = area.left;
  if (top + height > area.bottom) top = area.bottom - height;
  if (top < area.top) top = area.top;
  SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
  // Escape, the close box and Alt+F4 arrive here as IDCANCEL, Enter as the default button.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(m_hWnd, LOWORD(wParam));
    result = TRUE;
    return true;
  }
  return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
    return dialog->OnInitDialog();
  }
  auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    dialog->m_hWnd = nullptr;
    return FALSE;
  }
  INT_PTR result = FALSE;
  return dialog->OnMessage(message, wParam, lParam, result) ? result : FALSE;
}
