// The agreement probe on the native converter (iconv with Windows' values for its gaps).
#include "CodePageProbe.h"
#include "check/posix/IconvCodePages.h"

int main(int argc, char** argv) { return ProbeCodePages(check::IconvCodePages(), argc, argv); }
