// Polling the visible top-level windows for the program's next one, every few milliseconds until
// the action's deadline; a window that no action waits for fails the run at once.
#include "tools/uidriver/ProgramWindows.h"

#include <utility>

#include "tools/uidriver/DriverError.h"
#include "tools/uidriver/Text.h"
#include "tools/uidriver/WindowInspection.h"

namespace uidriver {
namespace {

constexpr DWORD kPollMs = 10;

const char* KindName(WindowKind kind) {
  switch (kind) {
    case WindowKind::Dialog:
      return "dialog";
    case WindowKind::MessageBox:
      return "msgbox";
    case WindowKind::Other:
      break;
  }
  return "other";
}

}  // namespace

ProgramWindows::ProgramWindows(const ChildProcess& child, std::string dialogCaption,
                               DWORD timeoutMs, Report& report)
    : m_child(child),
      m_dialogCaption(std::move(dialogCaption)),
      m_timeoutMs(timeoutMs),
      m_report(report) {}

WindowKind ProgramWindows::Classify(HWND hwnd) const {
  if (ClassName(hwnd) != L"#32770") return WindowKind::Other;
  return Caption(hwnd) == m_dialogCaption ? WindowKind::Dialog : WindowKind::MessageBox;
}

bool ProgramWindows::OfProgram(HWND hwnd) const { return ProcessOf(hwnd) == m_child.Pid(); }

HWND ProgramWindows::WaitFor(WindowKind wanted, const char* what) {
  const ULONGLONG deadline = Deadline();
  for (;;) {
    for (HWND hwnd : VisibleTopLevelWindows()) {
      if (!OfProgram(hwnd)) continue;
      const WindowKind kind = Classify(hwnd);
      const bool known = Handled(hwnd);
      if (kind == wanted && (!known || kind == WindowKind::Dialog)) return hwnd;
      if (!known) Unexpected(hwnd, what);
    }
    if (!m_child.Running()) Exited(what);
    if (GetTickCount64() >= deadline) throw DriverError(std::string("timeout waiting for ") + what);
    Sleep(kPollMs);
  }
}

void ProgramWindows::WaitUntilGone(HWND hwnd, const char* what) const {
  const ULONGLONG deadline = Deadline();
  while (IsShown(hwnd)) {
    if (GetTickCount64() >= deadline) {
      throw DriverError(std::string("timeout waiting for the ") + what + " to close");
    }
    Sleep(kPollMs);
  }
}

HWND ProgramWindows::FirstNew() const {
  for (HWND hwnd : VisibleTopLevelWindows()) {
    if (OfProgram(hwnd) && !Handled(hwnd)) return hwnd;
  }
  return nullptr;
}

void ProgramWindows::RememberScreen() {
  m_remembered.clear();
  for (HWND hwnd : VisibleTopLevelWindows()) m_remembered.insert(hwnd);
  m_remembering = true;
}

HWND ProgramWindows::WaitForAnyNew(const char* what) {
  const ULONGLONG deadline = Deadline();
  for (;;) {
    for (HWND hwnd : VisibleTopLevelWindows()) {
      if (m_remembered.count(hwnd) || Handled(hwnd)) continue;
      // Of the program itself only a message box may answer.
      if (OfProgram(hwnd) && Classify(hwnd) != WindowKind::MessageBox) Unexpected(hwnd, what);
      return hwnd;
    }
    if (!m_child.Running()) Exited(what);
    if (GetTickCount64() >= deadline) throw DriverError(std::string("timeout waiting for ") + what);
    Sleep(kPollMs);
  }
}

void ProgramWindows::Unexpected(HWND hwnd, const char* what) {
  MarkHandled(hwnd);
  m_report.Write(Describe(Record("unexpected"), hwnd).Raw("kind", KindName(Classify(hwnd))));
  throw DriverError(std::string("unexpected window while waiting for ") + what);
}

void ProgramWindows::Exited(const char* what) {
  m_report.Write(Record("exit").Num("code", m_child.ExitCode()));
  throw DriverError(std::string("program exited while waiting for ") + what);
}

void ProgramWindows::RecordLeftovers() {
  for (HWND hwnd : VisibleTopLevelWindows()) {
    if (OfProgram(hwnd) || (m_remembering && !m_remembered.count(hwnd))) {
      m_report.Write(Describe(Record("window"), hwnd));
    }
  }
}

Record ProgramWindows::Describe(Record record, HWND hwnd) const {
  record.Str("class", Utf8(ClassName(hwnd)))
      .Str("caption", Caption(hwnd))
      .Str("text", StaticText(hwnd))
      .Str("buttons", JoinedButtonTexts(hwnd))
      .Flag("target", OfProgram(hwnd));
  return record;
}

}  // namespace uidriver
