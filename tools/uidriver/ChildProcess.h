// The program under test as a process: started with its exact command line, asked whether it
// still runs and how it ended, and never left behind.
#pragma once

#include <windows.h>

#include <string>

#include "base/win/Win32Resources.h"

namespace uidriver {

// The exit code of a program the driver ended itself.
inline constexpr UINT kKilledExitCode = 124;

class ChildProcess {
 public:
  // `exe` empty: the command line's first token names the program. `directory` empty: ours.
  // Throws DriverError when the process cannot be created.
  static ChildProcess Start(const std::string& exe, const std::string& commandLine,
                            const std::string& directory);

  ChildProcess() = default;
  ChildProcess(ChildProcess&&) noexcept = default;
  ChildProcess& operator=(ChildProcess&&) noexcept = default;
  // A failed run must not hold the prefix or the display.
  ~ChildProcess() { Terminate(); }

  bool Running() const;
  DWORD ExitCode() const;
  DWORD Pid() const { return m_pid; }
  // Waits at most `ms` for the end; true when it has ended.
  bool WaitForEnd(DWORD ms) const;
  // True when it was still running and has now been ended with kKilledExitCode.
  bool Terminate();

 private:
  win::UniqueHandle m_process;
  win::UniqueHandle m_thread;
  DWORD m_pid = 0;
};

}  // namespace uidriver
