// The rules the warnings are made of: which encodings a file's first bytes give away.
// (The first word and line 2 are tested on whole files in CommandFileCheckTest.cpp.)
#include <gtest/gtest.h>

#include "check/Traps.h"

namespace {

using check::ByteOrder;
using namespace std::string_literals;

struct EncodingCase {
  const char* why;
  std::string beginning;
  ByteOrder order;
  bool marked;
};

TEST(TextEncoding, IsToldByTheMarkOrByTheNulBytes) {
  const EncodingCase kCases[] = {
      {"8-bit text", "start\r\n1\r\n", ByteOrder::None, false},
      {"UTF-8 with its mark", "\xef\xbb\xbfstart", ByteOrder::Utf8Mark, true},
      {"UTF-16 LE with its mark", "\xff\xfes\0t\0"s, ByteOrder::Utf16LittleEndian, true},
      {"UTF-16 BE with its mark", "\xfe\xff\0s\0t"s, ByteOrder::Utf16BigEndian, true},
      {"UTF-16 LE without a mark", "s\0t\0a\0r\0t\0"s, ByteOrder::Utf16LittleEndian, false},
      {"UTF-16 BE without a mark", "\0s\0t\0a\0r\0t"s, ByteOrder::Utf16BigEndian, false},
      {"a NUL inside 8-bit text", "start\r\n1\r\na\0b\r\n"s, ByteOrder::None, false},
      {"NUL bytes alone are no text", std::string(16, '\0'), ByteOrder::None, false},
      {"too short to tell", "s\0t\0"s, ByteOrder::None, false},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    bool marked = !row.marked;
    EXPECT_EQ(check::TextEncodingOf(row.beginning, marked), row.order);
    if (row.order != ByteOrder::None) {
      EXPECT_EQ(marked, row.marked);
    }
  }
}

TEST(Quoted, CutsLongTextAndSaysHowLongItIs) {
  EXPECT_EQ(check::Quoted(u"short"), "\"short\"");
  EXPECT_EQ(check::Quoted(u"abcdef", 3), "\"abc\"... (6 UTF-16 units in all)");
}

}  // namespace
