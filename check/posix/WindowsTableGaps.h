// Where glibc's iconv and Windows' code page tables part: what MultiByteToWideChar(N, 0) gives
// for the bytes iconv rejects. Measured under Wine, whose tables are Windows' (see
// tools/wine/README.md); the agreement test in tests/check/ compares every byte and pair.
#pragma once

#include <cstdint>
#include <optional>

namespace check {

struct TableGapUnit {
  char16_t unit;
  bool mapped;  // Windows' table holds a character there, rather than filling in for a gap
};

// A single byte that iconv rejects. Windows gives its own value for most such bytes (U+0081 for
// 0x81 in 1252), so only the others are listed.
std::optional<TableGapUnit> SingleByteGap(uint32_t codePage, uint8_t byte);

// A lead byte and the non-NUL byte after it, which iconv rejects: the character Windows gives
// for the user-defined and reserved areas (private use), or nullopt for the default character.
std::optional<char16_t> DoubleByteGap(uint32_t codePage, uint8_t lead, uint8_t trail);

// The double-byte code pages' lead bytes and the default character Windows gives for a
// sequence that is not a character. False for a single-byte code page.
bool IsDoubleByteCodePage(uint32_t codePage);
bool IsLeadByteOf(uint32_t codePage, uint8_t byte);
char16_t DefaultCharacterOf(uint32_t codePage);

}  // namespace check
