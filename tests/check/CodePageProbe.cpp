// The probe strings: every byte alone, every byte from 0x80 up with every byte after it, the
// letters before each mark of 1255 and 1258, and a table of longer strings at the edges.
#include "CodePageProbe.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Strings longer than a pair: where a lead byte falls, and the end-to-end suite's values.
const std::string kLongerStrings[] = {
    "\x81\x81\x40"s,
    "a\x81"s,
    "\x81\0\x40"s,
    "\x81\x81"s,
    "\x82\xa0\x82\xa2"s,
    "\x93\xfa\x96\x7b"s,
    "\x95\x5c\x8e\xa6"s,
    "  \xb6\xc0\xb6\xc5  "s,
    "\xe9t\xe9"s,
    "x\x81y"s,
    "\x80\x81\x8d\x8f\x90\x9d\xff"s,
    "Caf\xc3\xa9"s,
    "\xef\xbb\xbfstart"s,
    "\xff\xfes\0t\0"s,
    "\xe0\xc7\xe0\xcc"s,
    "a\xec\xec"s,
    "\xfe\xfe\xfe"s,
    "\xa1\x40\xa1"s,
};

std::vector<std::string> ProbeStrings() {
  std::vector<std::string> strings;
  for (int first = 0; first < 256; ++first) strings.emplace_back(1, static_cast<char>(first));
  for (int first = 0x80; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      strings.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // A letter before a byte of the upper half: where iconv would join a letter and its mark.
  for (const char letter : {'A', 'a', 'e'}) {
    for (int second = 0x80; second < 256; ++second) {
      strings.push_back({letter, static_cast<char>(second)});
    }
  }
  for (const std::string& text : kLongerStrings) strings.push_back(text);
  return strings;
}

void AppendHex(std::string& out, unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void Probe(const check::CodePageConverter& converter, const std::vector<std::string>& strings,
           std::string& out) {
  out += "code page " + std::to_string(converter.CodePage()) + ", lead bytes:";
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (converter.IsLeadByte(static_cast<unsigned char>(byte))) {
      out += ' ';
      AppendHex(out, byte, 2);
    }
  }
  out += '\n';
  for (const std::string& bytes : strings) {
    for (const char byte : bytes) AppendHex(out, static_cast<unsigned char>(byte), 2);
    out += " ->";
    for (const char16_t unit : converter.ToUtf16(bytes)) {
      out += ' ';
      AppendHex(out, unit, 4);
    }
    out += " |";
    for (const check::CharacterSpan& span : check::SplitCharacters(converter, bytes)) {
      const std::string character = bytes.substr(span.offset, span.size);
      out += ' ' + std::to_string(span.size);
      if (check::IsUndefinedCharacter(converter, character, converter.ToUtf16(character))) {
        out += 'u';
      }
    }
    out += '\n';
  }
}

}  // namespace

int ProbeCodePages(const check::CodePages& codePages, int argc, char** argv) {
  const std::vector<std::string> strings = ProbeStrings();
  for (int i = 1; i < argc; ++i) {
    const auto codePage = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10));
    const auto converter = codePages.Open(codePage);
    if (converter == nullptr) {
      std::fprintf(stderr, "code page %s cannot be opened\n", argv[i]);
      return 2;
    }
    std::string out;
    Probe(*converter, strings, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
