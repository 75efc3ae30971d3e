// The font rewrite of extended dialog templates and the pixel-to-point conversion it needs.
// Fields are read byte by byte in little-endian order: resource data need not be aligned.
#include "framework/DialogTemplate.h"

#include <limits>
#include <string>
#include <utility>

#include "base/TextRules.h"

namespace {

constexpr uint16_t kExtendedVersion = 1;
constexpr uint16_t kExtendedSignature = 0xFFFF;
// DS_SETFONT; DS_SHELLFONT is DS_SETFONT with DS_FIXEDSYS, so this bit stands for both.
constexpr uint32_t kSetFontStyle = 0x40;
constexpr uint16_t kOrdinalMarker = 0xFFFF;
constexpr size_t kHelpIdAndExStyleSize = 8;
constexpr size_t kHeaderRectSize = 8;  // x, y, cx, cy
constexpr size_t kItemFixedSize = 24;  // helpID, exStyle, style, x, y, cx, cy, id
constexpr int64_t kPointsPerInch = 72;

size_t AlignToDword(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// Walks a template front to back. Every step checks the bytes it needs against the end first,
// so a short or malformed template fails the step instead of being read past.
class TemplateCursor {
 public:
  TemplateCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t Position() const { return m_position; }

  bool Skip(size_t count) {
    if (count > m_size - m_position) return false;
    m_position += count;
    return true;
  }

  bool Word(uint16_t& value) {
    if (m_size - m_position < 2) return false;
    value = static_cast<uint16_t>(m_data[m_position] | (m_data[m_position + 1] << 8));
    m_position += 2;
    return true;
  }

  bool Dword(uint32_t& value) {
    uint16_t low = 0;
    uint16_t high = 0;
    if (!Word(low) || !Word(high)) return false;
    value = (static_cast<uint32_t>(high) << 16) | low;
    return true;
  }

  // A UTF-16 string up to and including its terminator; `text`, when given, receives it.
  bool Text(std::u16string* text) {
    for (uint16_t unit = 0;;) {
      if (!Word(unit)) return false;
      if (unit == 0) return true;
      if (text != nullptr) text->push_back(static_cast<char16_t>(unit));
    }
  }

  // Menu, window class and item title fields: 0xFFFF and an ordinal, or a string (where an
  // empty one, the single 0x0000, means none).
  bool TextOrOrdinal() {
    uint16_t first = 0;
    if (!Word(first)) return false;
    if (first == kOrdinalMarker) return Skip(2);
    return first == 0 || Text(nullptr);
  }

  bool SkipToDword() { return Skip(AlignToDword(m_position) - m_position); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::optional<int32_t> PointSizeFromHeight(int32_t lfHeight, int32_t pixelsPerInch) {
  if (pixelsPerInch == 0) return std::nullopt;
  const int64_t height = lfHeight < 0 ? -static_cast<int64_t>(lfHeight) : lfHeight;
  const int64_t product = height * kPointsPerInch;
  const int64_t divisor = pixelsPerInch < 0 ? -static_cast<int64_t>(pixelsPerInch) : pixelsPerInch;
  // The product is not negative, so adding half the divisor rounds a half away from zero.
  int64_t points = (product + divisor / 2) / divisor;
  if (pixelsPerInch < 0) points = -points;
  if (points > std::numeric_limits<int32_t>::max() ||
      points < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(points);
}

std::optional<std::vector<uint8_t>> ReplaceTemplateFont(const uint8_t* data, size_t size,
                                                        const TemplateFont& from,
                                                        const TemplateFont& to) {
  // A face with U+0000 in it would end early in the copy, and an empty face or a zero size
  // names no font: keeping the template beats making one the system cannot honour.
  if (to.face.empty() || to.face.find(u'\0') != std::u16string_view::npos || to.pointSize == 0) {
    return std::nullopt;
  }

  TemplateCursor in(data, size);
  uint16_t version = 0;
  uint16_t signature = 0;
  uint32_t style = 0;
  uint16_t itemCount = 0;
  if (!in.Word(version) || !in.Word(signature) || version != kExtendedVersion ||
      signature != kExtendedSignature) {
    return std::nullopt;
  }
  if (!in.Skip(kHelpIdAndExStyleSize) || !in.Dword(style) || !in.Word(itemCount) ||
      !in.Skip(kHeaderRectSize)) {
    return std::nullopt;
  }
  // Without the style bit the bytes after the title are not a font block, whatever they hold.
  if ((style & kSetFontStyle) == 0) return std::nullopt;
  if (!in.TextOrOrdinal() || !in.TextOrOrdinal() || !in.Text(nullptr)) return std::nullopt;

  const size_t fontBlock = in.Position();
  uint16_t pointSize = 0;
  std::u16string face;
  if (!in.Word(pointSize) || !in.Skip(4) || !in.Text(&face)) return std::nullopt;
  // Face names select fonts without regard to case, so "ms sans serif" asks for the same font
  // as "MS Sans Serif" and gets the same treatment.
  if (!text::EqualsIgnoringAsciiCase<char16_t>(face, from.face)) return std::nullopt;

  // Every item is found before anything is written, so a template whose items run past its end
  // is refused whole rather than copied in part.
  std::vector<std::pair<size_t, size_t>> items;
  for (uint16_t i = 0; i < itemCount; ++i) {
    if (!in.SkipToDword()) return std::nullopt;
    const size_t begin = in.Position();
    uint16_t extraCount = 0;
    if (!in.Skip(kItemFixedSize) || !in.TextOrOrdinal() || !in.TextOrOrdinal() ||
        !in.Word(extraCount) || !in.Skip(extraCount)) {
      return std::nullopt;
    }
    items.emplace_back(begin, in.Position());
  }

  std::vector<uint8_t> out(data, data + fontBlock);
  // The rule maps the face, and the size 8 that templates of that face are drawn at, to the
  // system font and its own size. Another size was the template's choice and has no such
  // counterpart, so it stays as written while the face still changes.
  PutWord(out, pointSize == from.pointSize ? to.pointSize : pointSize);
  out.insert(out.end(), data + fontBlock + 2, data + fontBlock + 6);  // weight, italic, charset
  for (char16_t unit : to.face) PutWord(out, static_cast<uint16_t>(unit));
  PutWord(out, 0);
  for (const auto& [begin, end] : items) {
    out.resize(AlignToDword(out.size()), 0);
    out.insert(out.end(), data + begin, data + end);
  }
  return out;
}
