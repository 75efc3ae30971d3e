// Another process's command line, read from its parameters block, and its image path; both in
// the report's encoding.
#include "tools/uidriver/ProcessInspection.h"

#include <winternl.h>

#include "tools/uidriver/Text.h"

namespace uidriver {

std::string ProcessCommandLine(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  const NTSTATUS status =
      NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length);
  if (status != 0 || !basic.PebBaseAddress) return {};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS params{};
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &read) ||
      !ReadProcessMemory(process, peb.ProcessParameters, &params, sizeof params, &read)) {
    return {};
  }
  std::wstring text(params.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (text.empty() || !ReadProcessMemory(process, params.CommandLine.Buffer, &text[0],
                                         text.size() * sizeof(wchar_t), &read)) {
    return {};
  }
  return Utf8(text);
}

std::string ProcessImage(HANDLE process) {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process, 0, buf, &size)) return {};
  return Utf8(std::wstring(buf, size));
}

}  // namespace uidriver
