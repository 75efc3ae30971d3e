// What another process was started as: its command line and its image path, read through a
// handle opened with PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
#pragma once

#include <windows.h>

#include <string>

namespace uidriver {

// Both are empty when unavailable.
std::string ProcessCommandLine(HANDLE process);
std::string ProcessImage(HANDLE process);

}  // namespace uidriver
