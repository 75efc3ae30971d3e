// Text as an administrator reads it in the report: every control character, every kind of
// white space but the plain space, and every character that shows nothing is written as an
// escape, so two values that differ never look alike.
#pragma once

#include <string>
#include <string_view>

namespace check {

// UTF-8 without the surrounding quotes: \" and \\, then \0 \t \n \v \f \r, and \uXXXX (four
// lower-case hex digits, one UTF-16 unit) for the rest of what would not show.
std::string VisibleText(std::u16string_view text);

// Whether VisibleText writes the unit as an escape.
bool IsShownAsEscape(char16_t unit);

}  // namespace check
