// Text in the report's forms: wide Windows text as UTF-8, 32-bit values in hex, rectangles and
// byte blocks; shared by window inspection, process inspection and the records.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace uidriver {

std::string Utf8(const std::wstring& text);
// 0x followed by eight lower-case hex digits.
std::string Hex32(DWORD value);
// left,top,right,bottom
std::string RectText(const RECT& r);
// Two lower-case hex digits a byte, nothing between them.
std::string HexBytes(const void* data, size_t size);

}  // namespace uidriver
