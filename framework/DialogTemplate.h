// Dialog template surgery for the framework's dialogs: an extended template's font swapped for
// another, everything else kept byte for byte. Portable, so it is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A template font as the rewrite matches or writes it: the typeface and the point size.
struct TemplateFont {
  std::u16string_view face;
  uint16_t pointSize;
};

// The point size of a font `lfHeight` pixels high (either sign) at `pixelsPerInch`:
// |lfHeight| * 72 / pixelsPerInch, rounded half away from zero as MulDiv rounds. Nothing when
// pixelsPerInch is 0 or the result does not fit in 32 bits.
std::optional<int32_t> PointSizeFromHeight(int32_t lfHeight, int32_t pixelsPerInch);

// Returns a copy of the extended dialog template [data, data + size) whose typeface is
// `to.face` when the template asks for `from.face` (ASCII letters compared without regard to
// case, as the system matches face names), and whose point size is `to.pointSize` where it was
// `from.pointSize`; weight, italic, charset, the header, the title and every item are kept byte
// for byte, the items re-aligned to DWORDs counted from the start of the copy. Bytes after the
// last item are not copied.
// Returns nothing, and the caller uses its template unchanged, when the template is not a
// well-formed extended template (version 1, signature 0xFFFF) that lies wholly inside `size`,
// has no font block (neither DS_SETFONT nor DS_SHELLFONT), asks for another face, or when
// `to.face` is empty or holds U+0000, or `to.pointSize` is 0. Never reads outside the range.
std::optional<std::vector<uint8_t>> ReplaceTemplateFont(const uint8_t* data, size_t size,
                                                        const TemplateFont& from,
                                                        const TemplateFont& to);
