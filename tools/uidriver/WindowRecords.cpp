// The fields of the dialog, message box and help box records, read from another process's
// windows: styles after creation, the default and focused controls, position and work area.
#include "tools/uidriver/WindowRecords.h"

#include "base/win/Win32Resources.h"
#include "tools/uidriver/IconDetection.h"
#include "tools/uidriver/ProcessInspection.h"
#include "tools/uidriver/Text.h"
#include "tools/uidriver/WindowInspection.h"

namespace uidriver {
namespace {

std::string Style(HWND hwnd, int which) {
  return Hex32(static_cast<DWORD>(GetWindowLongW(hwnd, which)));
}

std::string HasOwner(HWND hwnd) { return GetWindow(hwnd, GW_OWNER) ? "1" : "0"; }

bool OwnedBy(HWND hwnd, HWND owner) { return owner && GetWindow(hwnd, GW_OWNER) == owner; }

// The thread's focus, once it has one, or null after `waitMs`.
HWND FocusOf(HWND dlg, GUITHREADINFO& info, DWORD waitMs) {
  const DWORD thread = GetWindowThreadProcessId(dlg, nullptr);
  const ULONGLONG deadline = GetTickCount64() + waitMs;
  for (;;) {
    info = GUITHREADINFO{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus) return info.hwndFocus;
    if (GetTickCount64() >= deadline) return nullptr;
    Sleep(10);
  }
}

// Wine refuses WM_GETICON from another process (the send itself fails): "unknown" then.
std::string IconState(HWND dlg, WPARAM which) {
  DWORD_PTR icon = 0;
  if (!SendMessageTimeoutW(dlg, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, 1000, &icon)) {
    return "unknown";
  }
  return icon ? "1" : "0";
}

int DefaultButtonId(HWND dlg) {
  DWORD_PTR defId = 0;
  SendMessageTimeoutW(dlg, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &defId);
  return HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0;
}

int DefaultStyledButtonId(HWND dlg) {
  for (HWND button : Buttons(dlg)) {
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return GetDlgCtrlID(button);
    }
  }
  return 0;
}

}  // namespace

Record DialogRecord(HWND dlg, const std::string& answer, DWORD waitMs) {
  GUITHREADINFO gui{};
  HWND focus = FocusOf(dlg, gui, waitMs);
  const int focusId = !focus ? 0 : (IsChild(dlg, focus) ? GetDlgCtrlID(focus) : -1);
  RECT rect{};
  GetWindowRect(dlg, &rect);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);

  Record record("dialog");
  record.Str("caption", Caption(dlg)).Str("text", StaticText(dlg));
  for (int id : {IDOK, IDCANCEL}) {
    const char* key = id == IDOK ? "yes" : "no";
    const char* styleKey = id == IDOK ? "yes_style" : "no_style";
    if (HWND control = GetDlgItem(dlg, id)) {
      record.Str(key, WindowText(control)).Raw(styleKey, Style(control, GWL_STYLE));
    } else {
      record.Raw(key, "none");
    }
  }
  record.Str("buttons", JoinedButtonTexts(dlg))
      .Raw("button_ids", ButtonIds(dlg))
      .Raw("style", Style(dlg, GWL_STYLE))
      .Raw("exstyle", Style(dlg, GWL_EXSTYLE))
      .Raw("owner", HasOwner(dlg))
      .Num("default", DefaultButtonId(dlg))
      .Num("defstyle", DefaultStyledButtonId(dlg))
      .Num("focus", focusId)
      .Flag("active", gui.hwndActive == dlg)
      .Flag("foreground", GetForegroundWindow() == dlg)
      .Raw("bigicon", IconState(dlg, ICON_BIG))
      .Raw("smallicon", IconState(dlg, ICON_SMALL))
      .Raw("rect", RectText(rect))
      .Raw("workarea", RectText(work))
      .Str("answer", answer);
  return record;
}

Record MessageBoxRecord(HWND box, HWND dialog, DWORD waitMs) {
  Record record("msgbox");
  record.Str("caption", Caption(box))
      .Str("text", StaticText(box))
      .Raw("owner", HasOwner(box))
      .Flag("owner_is_dialog", OwnedBy(box, dialog))
      .Flag("dialog_open", IsShown(dialog))
      .Str("icon", DetectIcon(box, GetTickCount64() + waitMs))
      .Str("buttons", JoinedButtonTexts(box))
      .Raw("button_ids", ButtonIds(box))
      .Raw("style", Style(box, GWL_STYLE))
      .Raw("exstyle", Style(box, GWL_EXSTYLE));
  return record;
}

Record HelpBoxRecord(HWND box, HWND dialog, bool fromProgram) {
  Record record("helpbox");
  record.Str("caption", Caption(box))
      .Str("text", StaticText(box))
      .Str("class", Utf8(ClassName(box)))
      .Str("buttons", JoinedButtonTexts(box))
      .Raw("process", fromProgram ? "target" : "other")
      .Raw("owner", HasOwner(box))
      .Flag("owner_is_dialog", OwnedBy(box, dialog));
  if (!fromProgram) {
    const win::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ProcessOf(box)));
    record.Str("image", process ? ProcessImage(process.Get()) : std::string())
        .Str("helper_cmdline", process ? ProcessCommandLine(process.Get()) : std::string());
  }
  return record;
}

}  // namespace uidriver
