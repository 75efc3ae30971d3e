// Font facts for the Wine tests: GetTextFace on the faces a Windows desktop has, the stock GUI
// font's LOGFONT, and the start prompt measured by a hidden dialog this process makes and ends.
#include "tools/uidriver/Fonts.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/win/Win32Resources.h"
#include "tools/uidriver/Text.h"

namespace uidriver {
namespace {

std::string SelectedFace(HDC dc, const wchar_t* face) {
  const win::UniqueGdiObject<HFONT> font(
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face));
  if (!font) return {};
  const win::UniqueSelection selected = win::SelectInto(dc, font.Get());
  wchar_t name[LF_FACESIZE] = {};
  const int length = GetTextFaceW(dc, LF_FACESIZE, name);
  return Utf8(std::wstring(name, length > 0 ? static_cast<size_t>(length - 1) : 0));
}

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) noexcept { return FALSE; }

std::string OuterSize(const std::vector<uint8_t>& dialogTemplate) {
  const win::UniqueWindow dialog(CreateDialogIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), nullptr,
      IgnoreMessages, 0));
  RECT rect{};
  if (!dialog || !GetWindowRect(dialog.Get(), &rect)) return "none";
  return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

}  // namespace

Record FacesRecord() {
  const win::UniqueWindowDc screen = win::GetDcOf(nullptr);
  const win::UniqueMemoryDc dc(CreateCompatibleDC(screen.Get()));
  LOGFONTW gui{};
  const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  const bool described = stock != nullptr && GetObjectW(stock, sizeof gui, &gui) != 0;
  Record record("faces");
  record.Str("marlett", SelectedFace(dc.Get(), L"Marlett"))
      .Str("ms_sans_serif", SelectedFace(dc.Get(), L"MS Sans Serif"))
      .Str("ms_shell_dlg", SelectedFace(dc.Get(), L"MS Shell Dlg"))
      .Num("dbcs", GetSystemMetrics(SM_DBCSENABLED))
      .Num("codepage", GetACP())
      .Str("gui_face", described ? Utf8(gui.lfFaceName) : std::string())
      .Raw("gui_height", described ? std::to_string(gui.lfHeight) : "none")
      .Num("dpi", GetDeviceCaps(screen.Get(), LOGPIXELSY));
  return record;
}

Record TemplateRecord(const DialogFont& font) {
  Record record("template");
  record.Str("face", Utf8(font.face))
      .Num("points", font.points)
      .Raw("size", OuterSize(PromptTemplate(font)));
  return record;
}

}  // namespace uidriver
