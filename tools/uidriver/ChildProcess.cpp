// Starting the program with CreateProcessA, so that the command line reaches it byte for byte,
// and ending it when a run is abandoned.
#include "tools/uidriver/ChildProcess.h"

#include <vector>

#include "tools/uidriver/DriverError.h"

namespace uidriver {

ChildProcess ChildProcess::Start(const std::string& exe, const std::string& commandLine,
                                 const std::string& directory) {
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(exe.empty() ? nullptr : exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    throw DriverError("CreateProcess failed, GetLastError=" + std::to_string(GetLastError()));
  }
  ChildProcess child;
  child.m_process.Reset(info.hProcess);
  child.m_thread.Reset(info.hThread);
  child.m_pid = info.dwProcessId;
  return child;
}

bool ChildProcess::Running() const {
  return m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(m_process.Get(), &code);
  return code;
}

bool ChildProcess::WaitForEnd(DWORD ms) const {
  return !m_process || WaitForSingleObject(m_process.Get(), ms) != WAIT_TIMEOUT;
}

bool ChildProcess::Terminate() {
  if (!Running()) return false;
  TerminateProcess(m_process.Get(), kKilledExitCode);
  WaitForSingleObject(m_process.Get(), 5000);
  return true;
}

}  // namespace uidriver
