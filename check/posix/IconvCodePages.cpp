// Single-byte code pages become a table of 256 entries, each byte converted alone: iconv would
// otherwise join a letter and a combining mark of 1255 or 1258 into one character, which
// Windows does not. Double-byte text goes through iconv, and each byte it rejects is given
// Windows' value (check/posix/WindowsTableGaps.h) before it goes on.
#include "check/posix/IconvCodePages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <string>

#include "base/UniqueResource.h"
#include "check/posix/WindowsTableGaps.h"

namespace check {

namespace {

struct IconvTraits {
  using Handle = iconv_t;
  static Handle Invalid() { return reinterpret_cast<iconv_t>(-1); }
  static bool IsValid(Handle handle) { return handle != Invalid(); }
  static void Close(Handle handle) { iconv_close(handle); }
};
using UniqueIconv = base::UniqueResource<IconvTraits>;

bool IsAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

std::u16string WidenAscii(std::string_view bytes) {
  return std::u16string(bytes.begin(), bytes.end());
}

// Converts as much of `in` as iconv takes, appending UTF-16 to `out`; returns the bytes taken,
// fewer than all when iconv rejects the byte there.
size_t ConvertRun(iconv_t converter, std::string_view in, std::u16string& out) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* input = const_cast<char*>(in.data());
  size_t inputLeft = in.size();
  char buffer[1024];
  for (;;) {
    char* output = buffer;
    size_t outputLeft = sizeof buffer;
    const size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    const int error = result == static_cast<size_t>(-1) ? errno : 0;
    if (error == 0) iconv(converter, nullptr, nullptr, &output, &outputLeft);
    for (const char* unit = buffer; unit + 1 < output; unit += 2) {
      out += static_cast<char16_t>(static_cast<unsigned char>(unit[0]) |
                                   (static_cast<unsigned char>(unit[1]) << 8));
    }
    if (error != E2BIG) break;
  }
  return in.size() - inputLeft;
}

class SingleByteConverter : public CodePageConverter {
 public:
  SingleByteConverter(uint32_t codePage, iconv_t converter) : m_codePage(codePage) {
    for (unsigned value = 0; value < 256; ++value) {
      const char byte = static_cast<char>(value);
      std::u16string unit;
      const bool converted =
          ConvertRun(converter, std::string_view(&byte, 1), unit) == 1 && unit.size() == 1;
      if (converted) {
        m_units[value] = unit[0];
        m_mapped[value] = true;
      } else if (const auto gap = SingleByteGap(codePage, static_cast<uint8_t>(value))) {
        m_units[value] = gap->unit;
        m_mapped[value] = gap->mapped;
      } else {
        m_units[value] = static_cast<char16_t>(value);  // Windows keeps the byte's own value
        m_mapped[value] = false;
      }
    }
  }

  uint32_t CodePage() const override { return m_codePage; }

  std::u16string ToUtf16(std::string_view bytes) const override {
    std::u16string text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      text[i] = m_units[static_cast<unsigned char>(bytes[i])];
    }
    return text;
  }

  bool IsLeadByte(unsigned char) const override { return false; }

  bool MapsCharacter(std::string_view character) const override {
    return character.size() == 1 && m_mapped[static_cast<unsigned char>(character[0])];
  }

 private:
  uint32_t m_codePage;
  std::array<char16_t, 256> m_units{};
  std::array<bool, 256> m_mapped{};
};

class DoubleByteConverter : public CodePageConverter {
 public:
  DoubleByteConverter(uint32_t codePage, UniqueIconv converter)
      : m_codePage(codePage), m_converter(std::move(converter)) {}

  uint32_t CodePage() const override { return m_codePage; }

  std::u16string ToUtf16(std::string_view bytes) const override {
    if (IsAscii(bytes)) return WidenAscii(bytes);
    bool allMapped = true;
    return Decode(bytes, allMapped);
  }

  bool IsLeadByte(unsigned char byte) const override { return IsLeadByteOf(m_codePage, byte); }

  bool MapsCharacter(std::string_view character) const override {
    bool allMapped = true;
    Decode(character, allMapped);
    return allMapped;
  }

 private:
  std::u16string Decode(std::string_view bytes, bool& allMapped) const {
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
      at += ConvertRun(m_converter.Get(), bytes.substr(at), text);
      if (at == bytes.size()) break;
      allMapped = false;
      const auto byte = static_cast<uint8_t>(bytes[at]);
      if (IsLeadByteOf(m_codePage, byte)) {
        // A lead byte takes the next byte with it unless that is NUL or missing.
        if (at + 1 < bytes.size() && bytes[at + 1] != '\0') {
          const auto trail = static_cast<uint8_t>(bytes[at + 1]);
          text += DoubleByteGap(m_codePage, byte, trail).value_or(DefaultCharacterOf(m_codePage));
          at += 2;
        } else {
          text += DefaultCharacterOf(m_codePage);
          at += 1;
        }
        continue;
      }
      const auto gap = SingleByteGap(m_codePage, byte);
      text += gap ? gap->unit : static_cast<char16_t>(byte);
      at += 1;
    }
    return text;
  }

  uint32_t m_codePage;
  UniqueIconv m_converter;
};

}  // namespace

std::unique_ptr<CodePageConverter> IconvCodePages::Open(uint32_t codePage) const {
  if (!IsAnsiCodePage(codePage)) return nullptr;
  const std::string name = "CP" + std::to_string(codePage);
  UniqueIconv converter(iconv_open("UTF-16LE", name.c_str()));
  if (!converter) return nullptr;
  if (IsDoubleByteCodePage(codePage)) {
    return std::make_unique<DoubleByteConverter>(codePage, std::move(converter));
  }
  return std::make_unique<SingleByteConverter>(codePage, converter.Get());
}

}  // namespace check
