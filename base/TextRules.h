// The text rules the program shares: white space and ASCII-only case folding, over bytes and,
// for the names in dialog templates, UTF-16 units. Nothing from 0x80 up is white space or folds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

constexpr bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Char>
constexpr Char FoldAscii(Char c) {
  return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <typename Char>
bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return EqualsIgnoringAsciiCase<char>(a, b);
}

inline std::string_view TrimLeft(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size() && IsWhiteSpace(s[begin])) ++begin;
  return s.substr(begin);
}

inline std::string_view TrimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && IsWhiteSpace(s[end - 1])) --end;
  return s.substr(0, end);
}

// In place, so a long value is never copied.
inline void Trim(std::string& s) {
  const size_t kept = TrimRight(s).size();
  s.erase(kept);
  s.erase(0, s.size() - TrimLeft(s).size());
}

// Lower-case hexadecimal without prefix or padding, as failure texts and logs show codes.
inline std::string LowerHex(uint32_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

}  // namespace text
