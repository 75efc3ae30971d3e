// The code pages a command file can be written in, and the converter port that turns its bytes
// into the UTF-16 text the control component receives, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The ANSI code pages of Windows, the only ones a machine reads command files in.
const std::vector<uint32_t>& AnsiCodePages();
bool IsAnsiCodePage(uint32_t codePage);

class CodePageConverter {
 public:
  virtual ~CodePageConverter() = default;
  virtual uint32_t CodePage() const = 0;
  // What MultiByteToWideChar(codePage, 0, ...) gives for the bytes, at their whole length.
  virtual std::u16string ToUtf16(std::string_view bytes) const = 0;
  // Whether the byte starts a double-byte character; never in a single-byte code page.
  virtual bool IsLeadByte(unsigned char byte) const = 0;
  // Whether the code page's table holds a character for these bytes (one character's worth,
  // as SplitCharacters cuts them), rather than filling in for a gap.
  virtual bool MapsCharacter(std::string_view character) const = 0;
};

// Port: the converter for one code page; nullptr when the platform cannot convert it.
class CodePages {
 public:
  virtual ~CodePages() = default;
  virtual std::unique_ptr<CodePageConverter> Open(uint32_t codePage) const = 0;
};

struct CharacterSpan {
  size_t offset;
  size_t size;
};

// The characters MultiByteToWideChar reads: a lead byte takes the byte after it, unless that
// byte is missing or NUL, in which case the lead byte stands alone.
std::vector<CharacterSpan> SplitCharacters(const CodePageConverter& converter,
                                           std::string_view bytes);

// A character the code page does not define: its table has nothing for it, or only a C1
// control or a private-use character, which is how Windows fills the gaps of its tables.
bool IsUndefinedCharacter(const CodePageConverter& converter, std::string_view character,
                          std::u16string_view received);

}  // namespace check
