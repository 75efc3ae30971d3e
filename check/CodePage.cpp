// The list of ANSI code pages and the rules that cut bytes into characters and find the ones a
// code page does not define; shared by both converters so the two forms of the checker agree.
#include "check/CodePage.h"

#include <algorithm>

namespace check {

namespace {

bool IsC1Control(char16_t unit) { return unit >= 0x80 && unit <= 0x9F; }
bool IsPrivateUse(char16_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

}  // namespace

const std::vector<uint32_t>& AnsiCodePages() {
  static const std::vector<uint32_t> kCodePages = {874,  932,  936,  949,  950,  1250, 1251,
                                                   1252, 1253, 1254, 1255, 1256, 1257, 1258};
  return kCodePages;
}

bool IsAnsiCodePage(uint32_t codePage) {
  const auto& pages = AnsiCodePages();
  return std::find(pages.begin(), pages.end(), codePage) != pages.end();
}

std::vector<CharacterSpan> SplitCharacters(const CodePageConverter& converter,
                                           std::string_view bytes) {
  std::vector<CharacterSpan> characters;
  for (size_t at = 0; at < bytes.size();) {
    const bool pair = converter.IsLeadByte(static_cast<unsigned char>(bytes[at])) &&
                      at + 1 < bytes.size() && bytes[at + 1] != '\0';
    const size_t size = pair ? 2 : 1;
    characters.push_back({at, size});
    at += size;
  }
  return characters;
}

bool IsUndefinedCharacter(const CodePageConverter& converter, std::string_view character,
                          std::u16string_view received) {
  if (!converter.MapsCharacter(character)) return true;
  return std::any_of(received.begin(), received.end(),
                     [](char16_t unit) { return IsC1Control(unit) || IsPrivateUse(unit); });
}

}  // namespace check
