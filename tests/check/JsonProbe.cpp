// Prints, as one JSON array, every UTF-16 unit alone, the surrogate pairs at the edges, and
// UTF-8 texts, each escaped by the checker's JSON writer; test_json.py decodes them with Python's
// json module and compares.
#include <cstdio>
#include <string>

#include "check/Json.h"

int main() {
  std::string out = "[";
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit > 0) out += ',';
    check::AppendJsonString(out, std::u16string(1, static_cast<char16_t>(unit)));
  }
  for (const std::u16string& pair : {std::u16string(u"\U00010000"), std::u16string(u"\U0010FFFF"),
                                     std::u16string(u"a\U0001F600b")}) {
    out += ',';
    check::AppendJsonString(out, pair);
  }
  for (const char* utf8 :
       {"Caf\xc3\xa9 \"quoted\" \\ \t", "\xe6\x97\xa5\xe6\x9c\xac", "bad \xff byte"}) {
    out += ',';
    check::AppendJsonString(out, std::string_view(utf8));
  }
  out += "]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
