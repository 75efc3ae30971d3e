// The start prompt's header as ui/Sarnivox.rc gives it (DIALOGEX 0, 0, 200, 63, its STYLE,
// EXSTYLE, CAPTION and FONT lines), written out as the DLGTEMPLATEEX layout.
#include "tools/uidriver/PromptTemplate.h"

#include <windows.h>

namespace uidriver {
namespace {

// The .rc's style without WS_VISIBLE.
constexpr DWORD kStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;
constexpr int16_t kWidth = 200;
constexpr int16_t kHeight = 63;
constexpr wchar_t kCaption[] = L"NetMeeting";
constexpr uint16_t kWeight = 0;
constexpr uint8_t kItalic = 0;
constexpr uint8_t kCharset = DEFAULT_CHARSET;

class TemplateWriter {
 public:
  void Word(uint16_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  void Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Byte(uint8_t value) { m_bytes.push_back(value); }
  void Text(const std::wstring& text) {
    for (wchar_t unit : text) Word(static_cast<uint16_t>(unit));
    Word(0);
  }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace

const DialogFont& PromptTemplateFont() {
  static const DialogFont font{L"MS Sans Serif", 8};
  return font;
}

std::vector<uint8_t> PromptTemplate(const DialogFont& font) {
  TemplateWriter out;
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature: extended
  out.Dword(0);      // helpID
  out.Dword(kExStyle);
  out.Dword(kStyle);
  out.Word(0);  // no controls
  out.Word(0);  // x
  out.Word(0);  // y
  out.Word(static_cast<uint16_t>(kWidth));
  out.Word(static_cast<uint16_t>(kHeight));
  out.Word(0);  // no menu
  out.Word(0);  // the predefined dialog class
  out.Text(kCaption);
  out.Word(font.points);
  out.Word(kWeight);
  out.Byte(kItalic);
  out.Byte(kCharset);
  out.Text(font.face);
  return out.Take();
}

}  // namespace uidriver
