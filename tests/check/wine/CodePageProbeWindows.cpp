// The agreement probe on the Windows converter (MultiByteToWideChar), run under Wine.
#include "CodePageProbe.h"
#include "check/win/WindowsCheckPorts.h"

int main(int argc, char** argv) { return ProbeCodePages(check::MultiByteCodePages(), argc, argv); }
