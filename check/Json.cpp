// The JSON string escapes of RFC 8259, section 7: the two-character forms where they exist,
// \u00XX for the other controls, and \uXXXX for each UTF-16 unit beyond ASCII.
#include "check/Json.h"

#include "check/Unicode.h"

namespace check {

void AppendJsonString(std::string& out, std::u16string_view text) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (const char16_t unit : text) {
    switch (unit) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\b':
        out += "\\b";
        break;
      case u'\f':
        out += "\\f";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        if (unit >= 0x20 && unit < 0x7F) {
          out += static_cast<char>(unit);
        } else {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
        }
    }
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  AppendJsonString(out, Utf16FromUtf8Replacing(utf8));
}

}  // namespace check
