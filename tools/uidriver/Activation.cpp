// Activation across processes: SetForegroundWindow, retried, and now and then with the input
// state shared, which lifts the refusal a background caller may get.
#include "tools/uidriver/Activation.h"

#include "tools/uidriver/DriverError.h"
#include "tools/uidriver/WindowInspection.h"

namespace uidriver {

void BringToFront(HWND hwnd, ULONGLONG deadline) {
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  for (int attempt = 0;; ++attempt) {
    if (!IsShown(hwnd)) throw DriverError("the window closed before it could be activated");
    if (GetForegroundWindow() == hwnd) return;
    if (attempt % 10 == 9) {
      AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
      SetForegroundWindow(hwnd);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    } else {
      SetForegroundWindow(hwnd);
    }
    if (GetTickCount64() >= deadline) throw DriverError("cannot bring the window to the front");
    Sleep(10);
  }
}

}  // namespace uidriver
