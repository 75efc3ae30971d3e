// JSON strings for the checker's --json output, in ASCII alone: every unit beyond it is a
// \uXXXX escape, so the output reads the same whatever code page a console or a shell assumes.
#pragma once

#include <string>
#include <string_view>

namespace check {

// Appends the text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::u16string_view text);

// The same for UTF-8 text; a byte that starts no well-formed sequence becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace check
