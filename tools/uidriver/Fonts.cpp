// Font facts for the Wine tests: GetTextFace on the faces a Windows desktop has, and the
// program's dialog template measured in both fonts, by dialogs this process creates and destroys.
#include "tools/uidriver/Fonts.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "base/win/Win32Resources.h"
#include "framework/DialogTemplate.h"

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

// The system font as a double-byte system puts it in a dialog: the stock GUI font's face, at
// its height in points on this screen.
bool SystemFont(std::u16string& face, uint16_t& points) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  if (font == nullptr) font = GetStockObject(SYSTEM_FONT);
  LOGFONTW logFont{};
  if (font == nullptr || GetObjectW(font, sizeof logFont, &logFont) == 0) return false;
  const win::UniqueWindowDc screen = win::GetDcOf(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  if (pixelsPerInch <= 0) return false;
  points =
      static_cast<uint16_t>((std::abs(logFont.lfHeight) * 72 + pixelsPerInch / 2) / pixelsPerInch);
  face.assign(logFont.lfFaceName, logFont.lfFaceName + std::wcslen(logFont.lfFaceName));
  return points > 0;
}

}  // namespace

Record FacesRecord() {
  const win::UniqueWindowDc screen = win::GetDcOf(nullptr);
  const win::UniqueMemoryDc dc(CreateCompatibleDC(screen.Get()));
  Record record("faces");
  record.Str("marlett", SelectedFace(dc.Get(), L"Marlett"))
      .Str("ms_sans_serif", SelectedFace(dc.Get(), L"MS Sans Serif"))
      .Str("ms_shell_dlg", SelectedFace(dc.Get(), L"MS Shell Dlg"))
      .Num("dbcs", GetSystemMetrics(SM_DBCSENABLED))
      .Num("codepage", GetACP());
  return record;
}

std::optional<Record> TemplateSizesRecord(const std::string& exe, int templateId) {
  const win::UniqueModule program(LoadLibraryExA(
      exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  const HRSRC resource =
      program ? FindResourceA(program.Get(), MAKEINTRESOURCEA(templateId), RT_DIALOG) : nullptr;
  const HGLOBAL loaded = resource != nullptr ? LoadResource(program.Get(), resource) : nullptr;
  const auto* bytes =
      static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) return std::nullopt;
  const std::vector<uint8_t> asBuilt(bytes, bytes + SizeofResource(program.Get(), resource));

  std::u16string face;
  uint16_t points = 0;
  if (!SystemFont(face, points)) return std::nullopt;
  const auto inSystemFont =
      ReplaceTemplateFont(asBuilt.data(), asBuilt.size(), {u"MS Sans Serif", 8}, {face, points});
  if (!inSystemFont) return std::nullopt;

  Record record("template");
  record.Num("id", templateId)
      .Raw("template_font", OuterSize(asBuilt))
      .Raw("system_font", OuterSize(*inSystemFont))
      .Str("system_face", Utf8(std::wstring(face.begin(), face.end())))
      .Num("system_points", points);
  return record;
}

}  // namespace uidriver
