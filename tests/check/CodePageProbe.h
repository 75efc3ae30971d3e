// The code-page agreement probe: the same byte strings through a platform's converter, printed
// line by line, so the native and the Windows converters can be compared as text.
#pragma once

#include "check/CodePage.h"

// Prints, for each code page named in the arguments: its lead bytes, then each probe string
// with the UTF-16 it converts to and its characters (size, and u for undefined). Returns 0, or 2
// for a code page the converter cannot open.
int ProbeCodePages(const check::CodePages& codePages, int argc, char** argv);
