// The checker's own text handling: strict UTF-8, UTF-16 to UTF-8, the visible form of a value,
// and the JSON string escapes (tests/check/test_json.py holds those to Python's json module).
#include <gtest/gtest.h>

#include "check/Json.h"
#include "check/Unicode.h"
#include "check/VisibleText.h"

namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* why;
  std::string bytes;
  std::optional<std::u16string> text;  // nullopt: not well-formed
};

TEST(Utf8, OnlyWellFormedSequencesDecode) {
  const Utf8Case kCases[] = {
      {"ASCII", "start", u"start"},
      {"two bytes", "Caf\xc3\xa9", u"Caf\u00e9"},
      {"three bytes", "\xe6\x97\xa5", u"\u65e5"},
      {"four bytes become a surrogate pair", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"NUL is a character", "a\0b"s, u"a\0b"s},
      {"a lone continuation byte", "\x80", std::nullopt},
      {"1252's e acute", "caf\xe9", std::nullopt},
      {"an overlong form of /", "\xc0\xaf", std::nullopt},
      {"an overlong three-byte form", "\xe0\x80\xaf", std::nullopt},
      {"a surrogate", "\xed\xa0\x80", std::nullopt},
      {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
      {"cut short", "\xe6\x97", std::nullopt},
      {"a byte UTF-8 never uses", "\xff", std::nullopt},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(check::Utf16FromUtf8(row.bytes), row.text);
    if (row.text) {
      EXPECT_EQ(check::Utf8FromUtf16(*row.text), row.bytes);
    }
  }
}

TEST(Utf8, BeyondAsciiMeansWellFormedWithAtLeastOneSuchCharacter) {
  EXPECT_TRUE(check::IsUtf8BeyondAscii("Caf\xc3\xa9"));
  EXPECT_FALSE(check::IsUtf8BeyondAscii("Cafe"));
  EXPECT_FALSE(check::IsUtf8BeyondAscii("Caf\xe9"));
  EXPECT_FALSE(check::IsUtf8BeyondAscii(""));
}

TEST(Utf8, ReplacingDecoderKeepsWhatIsWellFormed) {
  EXPECT_EQ(check::Utf16FromUtf8Replacing("a\xff\xc3\xa9"), u"a\ufffd\u00e9");
  EXPECT_EQ(check::Utf8FromUtf16(u"a\xd800"), "a\xef\xbf\xbd");  // a lone surrogate
}

struct VisibleCase {
  const char* why;
  std::u16string text;
  const char* shown;
};

TEST(VisibleText, ShowsWhatWouldNotShow) {
  const VisibleCase kCases[] = {
      {"plain text and spaces stay", u" Front desk ", " Front desk "},
      {"quotes and backslashes are escaped", u"say \"hi\"\\", "say \\\"hi\\\"\\\\"},
      {"the usual controls", u"\t\n\v\f\r"s, "\\t\\n\\v\\f\\r"},
      {"NUL", u"a\0b"s, "a\\0b"},
      {"other C0 controls, DEL and C1", u"\x1b\x7f\x81", "\\u001b\\u007f\\u0081"},
      {"a no-break space", u"a\u00a0b", "a\\u00a0b"},
      {"an ideographic space", u"\u3000x", "\\u3000x"},
      {"a byte-order mark", u"\ufeffstart", "\\ufeffstart"},
      {"a zero-width space", u"a\u200bb", "a\\u200bb"},
      {"private use", u"\ue000", "\\ue000"},
      {"a lone surrogate", u"\xdc00", "\\udc00"},
      {"letters beyond ASCII", u"\u00e9\u65e5\uff76", "\xc3\xa9\xe6\x97\xa5\xef\xbd\xb6"},
      {"a surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(check::VisibleText(row.text), row.shown);
  }
}

struct JsonCase {
  const char* why;
  std::u16string text;
  const char* json;
};

TEST(JsonString, EscapesToAsciiAlone) {
  const JsonCase kCases[] = {
      {"plain", u"Front desk", "\"Front desk\""},
      {"quote and backslash", u"\"\\", "\"\\\"\\\\\""},
      {"the short escapes", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"NUL and other controls", u"\0\x1f\x7f"s, "\"\\u0000\\u001f\\u007f\""},
      {"beyond ASCII, one escape per unit", u"\u00e9\U0001F600", "\"\\u00e9\\ud83d\\ude00\""},
      {"a slash needs none", u"a/b", "\"a/b\""},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    std::string out;
    check::AppendJsonString(out, row.text);
    EXPECT_EQ(out, row.json);
  }
}

}  // namespace
