// A stand-in for the help viewer: a hidden top-level window of the class WinHelp looks for,
// owned by the driver, that takes the program's help request instead of a viewer starting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/win/Win32Resources.h"

namespace uidriver {

// A WM_COPYDATA message as the stub received it.
struct HelpRequest {
  ULONG_PTR copyDataId = 0;
  // The window the request names as its owner (the message's wParam).
  HWND sender = nullptr;
  std::vector<uint8_t> block;
};

// The window lives on a thread of its own, which answers every request at once with TRUE (help
// shown), so the program never waits on the driver's other work.
class HelpStub {
 public:
  // Throws DriverError when the window cannot be made.
  HelpStub();
  ~HelpStub();
  HelpStub(const HelpStub&) = delete;
  HelpStub& operator=(const HelpStub&) = delete;

  // The first request, once it has come; false when none came within `ms`.
  bool WaitForFirst(DWORD ms, HelpRequest& request) const;
  // How many requests came so far.
  long Count() const;

 private:
  static DWORD WINAPI ThreadMain(void* self) noexcept;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;
  void Receive(HWND sender, const COPYDATASTRUCT& data);

  win::UniqueHandle m_ready;
  win::UniqueHandle m_received;
  // Written by the stub's thread before it sets m_ready or m_received; read after them.
  bool m_windowMade = false;
  HelpRequest m_first;
  mutable LONG m_count = 0;
  DWORD m_threadId = 0;
  win::UniqueHandle m_thread;
};

}  // namespace uidriver
