// The program's windows as the driver sees them: which kind each is, which were handled, waiting
// for the next one, and failing the run on any window nobody asked for.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "tools/uidriver/ChildProcess.h"
#include "tools/uidriver/Report.h"

namespace uidriver {

enum class WindowKind { Dialog, MessageBox, Other };

class ProgramWindows {
 public:
  // `dialogCaption` tells the confirmation dialog from message boxes; `timeoutMs` bounds a wait.
  ProgramWindows(const ChildProcess& child, std::string dialogCaption, DWORD timeoutMs,
                 Report& report);

  ULONGLONG Deadline() const { return GetTickCount64() + m_timeoutMs; }
  WindowKind Classify(HWND hwnd) const;
  bool OfProgram(HWND hwnd) const;
  void MarkHandled(HWND hwnd) { m_handled.insert(hwnd); }
  bool Handled(HWND hwnd) const { return m_handled.count(hwnd) != 0; }

  // The next visible window of the program of the wanted kind that was not handled yet (the
  // dialog may be asked for again); any other new window of the program fails the run.
  HWND WaitFor(WindowKind wanted, const char* what);
  void WaitUntilGone(HWND hwnd, const char* what) const;
  // The first visible top-level window of the program not handled yet, or null.
  HWND FirstNew() const;

  // The help system's reaction may come from another process: the windows on screen now are
  // remembered, and the next one that is not among them is what WaitForAnyNew returns.
  void RememberScreen();
  bool Remembering() const { return m_remembering; }
  HWND WaitForAnyNew(const char* what);
  void ForgetScreen() { m_remembering = false; }

  // Records the window, then fails the run.
  [[noreturn]] void Unexpected(HWND hwnd, const char* what);
  // Records the program's exit, then fails the run.
  [[noreturn]] void Exited(const char* what);
  // After a failure: the program's windows, and any new since RememberScreen, as `window` records.
  void RecordLeftovers();
  Record Describe(Record record, HWND hwnd) const;

 private:
  const ChildProcess& m_child;
  std::string m_dialogCaption;
  DWORD m_timeoutMs;
  Report& m_report;
  std::set<HWND> m_handled;
  std::set<HWND> m_remembered;
  bool m_remembering = false;
};

}  // namespace uidriver
