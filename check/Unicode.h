// UTF-8 and UTF-16 for the checker's own output and for spotting UTF-8 in a command file: the
// encodings are fixed by Unicode, so this is the same on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace check {

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// Well-formed UTF-8 only (no overlong forms, surrogates or values past U+10FFFF); nullopt
// otherwise.
std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes);

// The same, but each byte that starts no well-formed sequence becomes U+FFFD: for names given
// on a native command line, which may be any bytes.
std::u16string Utf16FromUtf8Replacing(std::string_view bytes);

// Bytes that are well-formed UTF-8 and hold at least one character beyond ASCII: text that was
// most likely saved as UTF-8.
bool IsUtf8BeyondAscii(std::string_view bytes);

}  // namespace check
