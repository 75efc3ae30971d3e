// The driver: starts the program with its exact command line, performs the actions on its windows
// in order, and fails the run on any window it did not expect.
#include "tools/uidriver/Driver.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/win/Win32Resources.h"
#include "tools/uidriver/Fonts.h"
#include "tools/uidriver/IconDetection.h"
#include "tools/uidriver/KeyboardInput.h"
#include "tools/uidriver/ProcessInspection.h"
#include "tools/uidriver/WindowInspection.h"

namespace uidriver {
namespace {

constexpr UINT kKilledExitCode = 124;
constexpr DWORD kPollMs = 10;

// Thrown when an action cannot be completed; the message becomes the report's error line.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(win::UniqueHandle process, win::UniqueHandle thread, DWORD pid)
      : m_process(std::move(process)), m_thread(std::move(thread)), m_pid(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&&) noexcept = default;
  ChildProcess& operator=(ChildProcess&&) noexcept = default;
  // Never leave the program behind: a failed run must not hold the prefix or the display.
  ~ChildProcess() {
    if (Running()) TerminateProcess(m_process.Get(), kKilledExitCode);
  }
  bool Running() const {
    return m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
  }
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_process.Get(), &code);
    return code;
  }
  HANDLE Handle() const { return m_process.Get(); }
  DWORD Pid() const { return m_pid; }

 private:
  win::UniqueHandle m_process;
  win::UniqueHandle m_thread;
  DWORD m_pid = 0;
};

enum class WindowKind { Dialog, MessageBox, Other };

class Driver {
 public:
  Driver(const Options& options, Report& report) : m_options(options), m_report(report) {}

  void Run() {
    Start();
    for (const Action& action : m_options.actions) {
      switch (action.kind) {
        case ActionKind::MessageBox:
          DoMessageBox();
          break;
        case ActionKind::Dialog:
          DoDialog(action.argument);
          break;
        case ActionKind::F1:
          DoF1();
          break;
        case ActionKind::HelpBox:
          DoHelpBox();
          break;
        case ActionKind::WaitExit:
          DoWaitExit();
          break;
        case ActionKind::Kill:
          DoKill();
          break;
        case ActionKind::Sleep:
          Sleep(static_cast<DWORD>(std::strtoul(action.argument.c_str(), nullptr, 10)));
          break;
        case ActionKind::Respond:
          DoRespond(action.argument);
          break;
        case ActionKind::Faces:
          m_report.Write(FacesRecord());
          break;
        case ActionKind::TemplateSizes:
          DoTemplateSizes(std::atoi(action.argument.c_str()));
          break;
      }
    }
  }

  // After a failure: show what was on screen, then end the program so nothing hangs.
  void Abandon() {
    for (HWND hwnd : VisibleTopLevelWindows()) {
      if (ProcessOf(hwnd) == m_child.Pid() || (m_helpWatch && !m_preexisting.count(hwnd))) {
        m_report.Write(Describe(Record("window"), hwnd));
      }
    }
    KillIfRunning();
  }

 private:
  void Start() {
    std::vector<char> commandLine(m_options.commandLine.begin(), m_options.commandLine.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    m_report.Write(Record("start")
                       .Str("exe", m_options.hasExe ? m_options.exe : std::string())
                       .Str("cmdline", m_options.commandLine));
    if (!CreateProcessA(m_options.hasExe ? m_options.exe.c_str() : nullptr, commandLine.data(),
                        nullptr, nullptr, FALSE, 0, nullptr,
                        m_options.directory.empty() ? nullptr : m_options.directory.c_str(),
                        &startup, &info)) {
      throw DriverError("CreateProcess failed, GetLastError=" + std::to_string(GetLastError()));
    }
    m_child = ChildProcess(win::UniqueHandle(info.hProcess), win::UniqueHandle(info.hThread),
                           info.dwProcessId);
  }

  WindowKind Classify(HWND hwnd) const {
    if (ClassName(hwnd) != L"#32770") return WindowKind::Other;
    return Caption(hwnd) == m_options.dialogCaption ? WindowKind::Dialog : WindowKind::MessageBox;
  }

  static const char* KindName(WindowKind kind) {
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

  Record Describe(Record record, HWND hwnd) const {
    record.Str("class", Utf8(ClassName(hwnd)))
        .Str("caption", Caption(hwnd))
        .Str("text", StaticText(hwnd))
        .Str("buttons", JoinedButtonTexts(hwnd))
        .Flag("target", ProcessOf(hwnd) == m_child.Pid());
    return record;
  }

  ULONGLONG Deadline() const { return GetTickCount64() + m_options.timeoutMs; }

  [[noreturn]] void Unexpected(HWND hwnd, const char* waitingFor) {
    m_handled.insert(hwnd);
    m_report.Write(Describe(Record("unexpected"), hwnd).Raw("kind", KindName(Classify(hwnd))));
    throw DriverError(std::string("unexpected window while waiting for ") + waitingFor);
  }

  [[noreturn]] void Exited(const char* waitingFor) {
    m_report.Write(Record("exit").Num("code", m_child.ExitCode()));
    throw DriverError(std::string("program exited while waiting for ") + waitingFor);
  }

  // Polls the program's visible top-level windows until one of the wanted kind appears; any
  // other new window of the program fails the run at once.
  HWND WaitForTargetWindow(WindowKind wanted, const char* what) {
    const ULONGLONG deadline = Deadline();
    for (;;) {
      for (HWND hwnd : VisibleTopLevelWindows()) {
        if (ProcessOf(hwnd) != m_child.Pid()) continue;
        const WindowKind kind = Classify(hwnd);
        const bool known = m_handled.count(hwnd) != 0;
        if (kind == wanted && (!known || kind == WindowKind::Dialog)) return hwnd;
        if (!known) Unexpected(hwnd, what);
      }
      if (!m_child.Running()) Exited(what);
      if (GetTickCount64() >= deadline) {
        throw DriverError(std::string("timeout waiting for ") + what);
      }
      Sleep(kPollMs);
    }
  }

  void WaitUntilGone(HWND hwnd, const char* what) {
    const ULONGLONG deadline = Deadline();
    while (IsShown(hwnd)) {
      if (GetTickCount64() >= deadline) {
        throw DriverError(std::string("timeout waiting for the ") + what + " to close");
      }
      Sleep(kPollMs);
    }
  }

  std::string OwnerText(HWND hwnd) const {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    return owner ? "1" : "0";
  }

  bool OwnedByDialog(HWND hwnd) const {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    return owner && owner == m_dialog;
  }

  void DoMessageBox() {
    HWND box = WaitForTargetWindow(WindowKind::MessageBox, "msgbox");
    m_handled.insert(box);
    Record record("msgbox");
    record.Str("caption", Caption(box))
        .Str("text", StaticText(box))
        .Raw("owner", OwnerText(box))
        .Flag("owner_is_dialog", OwnedByDialog(box))
        .Flag("dialog_open", IsShown(m_dialog))
        .Str("icon", DetectIcon(box, GetTickCount64() + std::min<DWORD>(m_options.timeoutMs, 2000)))
        .Str("buttons", JoinedButtonTexts(box))
        .Raw("button_ids", ButtonIds(box))
        .Raw("style", Hex32(static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE))))
        .Raw("exstyle", Hex32(static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE))));
    m_report.Write(record);
    BringToFront(box);
    if (!PressDismissButton(box)) throw DriverError("cannot press the msgbox button");
    WaitUntilGone(box, "msgbox");
  }

  HWND FindDialog(const char* what) {
    m_dialog = WaitForTargetWindow(WindowKind::Dialog, what);
    m_handled.insert(m_dialog);
    return m_dialog;
  }

  // The focus is set during the dialog's creation; wait briefly so it is not read too early.
  HWND FocusOf(HWND dlg, GUITHREADINFO& info) const {
    const DWORD thread = GetWindowThreadProcessId(dlg, nullptr);
    const ULONGLONG deadline = GetTickCount64() + std::min<DWORD>(m_options.timeoutMs, 1000);
    for (;;) {
      info = GUITHREADINFO{};
      info.cbSize = sizeof info;
      if (GetGUIThreadInfo(thread, &info) && info.hwndFocus) return info.hwndFocus;
      if (GetTickCount64() >= deadline) return nullptr;
      Sleep(kPollMs);
    }
  }

  // Wine refuses WM_GETICON from another process (the send itself fails): "unknown" then.
  static std::string IconState(HWND dlg, WPARAM which) {
    DWORD_PTR icon = 0;
    if (!SendMessageTimeoutW(dlg, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, 1000, &icon)) {
      return "unknown";
    }
    return icon ? "1" : "0";
  }

  void RecordDialog(HWND dlg, const std::string& answer) {
    DWORD_PTR defId = 0;
    SendMessageTimeoutW(dlg, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &defId);
    const int defaultId = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0;
    int defStyleId = 0;
    for (HWND button : Buttons(dlg)) {
      if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        defStyleId = GetDlgCtrlID(button);
        break;
      }
    }
    GUITHREADINFO gui{};
    HWND focus = FocusOf(dlg, gui);
    const int focusId = !focus ? 0 : (IsChild(dlg, focus) ? GetDlgCtrlID(focus) : -1);
    const std::string bigIcon = IconState(dlg, ICON_BIG);
    const std::string smallIcon = IconState(dlg, ICON_SMALL);
    RECT rect{};
    GetWindowRect(dlg, &rect);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);

    Record record("dialog");
    record.Str("caption", Caption(dlg)).Str("text", StaticText(dlg));
    for (int id : {IDOK, IDCANCEL}) {
      const char* key = id == IDOK ? "yes" : "no";
      const char* styleKey = id == IDOK ? "yes_style" : "no_style";
      if (HWND control = GetDlgItem(dlg, id)) {
        record.Str(key, WindowText(control))
            .Raw(styleKey, Hex32(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE))));
      } else {
        record.Raw(key, "none");
      }
    }
    record.Str("buttons", JoinedButtonTexts(dlg))
        .Raw("button_ids", ButtonIds(dlg))
        .Raw("style", Hex32(static_cast<DWORD>(GetWindowLongW(dlg, GWL_STYLE))))
        .Raw("exstyle", Hex32(static_cast<DWORD>(GetWindowLongW(dlg, GWL_EXSTYLE))))
        .Raw("owner", OwnerText(dlg))
        .Num("default", defaultId)
        .Num("defstyle", defStyleId)
        .Num("focus", focusId)
        .Flag("active", gui.hwndActive == dlg)
        .Flag("foreground", GetForegroundWindow() == dlg)
        .Raw("bigicon", bigIcon)
        .Raw("smallicon", smallIcon)
        .Raw("rect", RectText(rect))
        .Raw("workarea", RectText(work))
        .Str("answer", answer);
    m_report.Write(record);
  }

  // Keyboard input goes to the foreground window's focus, and a button ignores a click while
  // its window is inactive, so the window must be in front first.
  void BringToFront(HWND hwnd) {
    const ULONGLONG deadline = Deadline();
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    for (int attempt = 0;; ++attempt) {
      if (!IsShown(hwnd)) throw DriverError("the window closed before it could be activated");
      if (GetForegroundWindow() == hwnd) return;
      if (attempt % 10 == 9) {
        // Windows may refuse a background caller; sharing the input state lifts that.
        AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
        SetForegroundWindow(hwnd);
        AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
      } else {
        SetForegroundWindow(hwnd);
      }
      if (GetTickCount64() >= deadline) throw DriverError("cannot bring the window to the front");
      Sleep(kPollMs);
    }
  }

  void DoDialog(const std::string& answer) {
    HWND dlg = FindDialog("dialog");
    RecordDialog(dlg, answer);
    if (answer == "yes" || answer == "no") {
      HWND button = GetDlgItem(dlg, answer == "yes" ? IDOK : IDCANCEL);
      if (!button) throw DriverError("the dialog has no " + answer + " button");
      // A click on an inactive dialog may be ignored. Posted: a synchronous click would block
      // while the program shows its next box.
      BringToFront(dlg);
      PostMessageW(button, BM_CLICK, 0, 0);
    } else if (answer == "enter" || answer == "escape") {
      BringToFront(dlg);
      const WORD vk = answer == "enter" ? VK_RETURN : VK_ESCAPE;
      SendKeys({{vk, false}, {vk, true}});
    } else if (answer == "close") {
      PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (answer == "altf4") {
      BringToFront(dlg);
      SendKeys({{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}});
    }
  }

  // Answers whatever the program shows until it ends: message boxes with OK, the dialog with
  // `answer`. For unattended runs, where the windows to come are not known in advance.
  void DoRespond(const std::string& answer) {
    ULONGLONG deadline = Deadline();
    while (m_child.Running()) {
      for (HWND hwnd : VisibleTopLevelWindows()) {
        if (ProcessOf(hwnd) != m_child.Pid() || m_handled.count(hwnd) != 0) continue;
        switch (Classify(hwnd)) {
          case WindowKind::MessageBox:
            DoMessageBox();
            break;
          case WindowKind::Dialog:
            DoDialog(answer);
            break;
          case WindowKind::Other:
            Unexpected(hwnd, "respond");
        }
        deadline = Deadline();
      }
      if (GetTickCount64() >= deadline) throw DriverError("timeout while responding");
      Sleep(kPollMs);
    }
  }

  void SnapshotWindows() {
    m_preexisting.clear();
    for (HWND hwnd : VisibleTopLevelWindows()) m_preexisting.insert(hwnd);
    m_helpWatch = true;
  }

  void DoF1() {
    HWND dlg = FindDialog("dialog for f1");
    SnapshotWindows();
    BringToFront(dlg);
    SendKeys({{VK_F1, false}, {VK_F1, true}});
    m_report.Write(Record("f1").Flag("foreground", GetForegroundWindow() == dlg));
  }

  // The help system's reaction: a new window of another process (the help viewer's error box),
  // or a message box of the program itself when help could not start.
  void DoHelpBox() {
    if (!m_helpWatch) SnapshotWindows();
    const ULONGLONG deadline = Deadline();
    HWND box = nullptr;
    while (!box) {
      for (HWND hwnd : VisibleTopLevelWindows()) {
        if (m_preexisting.count(hwnd) || m_handled.count(hwnd)) continue;
        if (ProcessOf(hwnd) == m_child.Pid()) {
          if (Classify(hwnd) != WindowKind::MessageBox) Unexpected(hwnd, "helpbox");
        }
        box = hwnd;
        break;
      }
      if (box) break;
      if (!m_child.Running()) Exited("helpbox");
      if (GetTickCount64() >= deadline) throw DriverError("timeout waiting for helpbox");
      Sleep(kPollMs);
    }
    m_handled.insert(box);
    const DWORD pid = ProcessOf(box);
    const bool fromTarget = pid == m_child.Pid();
    Record record("helpbox");
    record.Str("caption", Caption(box))
        .Str("text", StaticText(box))
        .Str("class", Utf8(ClassName(box)))
        .Str("buttons", JoinedButtonTexts(box))
        .Raw("process", fromTarget ? "target" : "other")
        .Raw("owner", OwnerText(box))
        .Flag("owner_is_dialog", OwnedByDialog(box));
    if (!fromTarget) {
      win::UniqueHandle process(
          OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
      record.Str("image", process ? ProcessImage(process.Get()) : std::string())
          .Str("helper_cmdline", process ? ProcessCommandLine(process.Get()) : std::string());
    }
    BringToFront(box);
    if (ClassName(box) == L"#32770") {
      PressDismissButton(box);
    } else {
      PostMessageW(box, WM_CLOSE, 0, 0);
    }
    WaitUntilGone(box, "helpbox");
    m_helpWatch = false;
    // The dialog must survive the help box; give a closing dialog time to show it.
    Sleep(100);
    record.Flag("dialog_still_open", IsShown(m_dialog));
    m_report.Write(record);
  }

  void DoTemplateSizes(int templateId) {
    const auto record = TemplateSizesRecord(m_options.exe, templateId);
    if (!record) throw DriverError("cannot measure template " + std::to_string(templateId));
    m_report.Write(*record);
  }

  void DoWaitExit() {
    const ULONGLONG deadline = Deadline();
    while (m_child.Running()) {
      for (HWND hwnd : VisibleTopLevelWindows()) {
        if (ProcessOf(hwnd) == m_child.Pid() && !m_handled.count(hwnd)) Unexpected(hwnd, "exit");
      }
      if (GetTickCount64() >= deadline) throw DriverError("timeout waiting for exit");
      WaitForSingleObject(m_child.Handle(), kPollMs);
    }
    m_report.Write(Record("exit").Num("code", m_child.ExitCode()));
  }

  void KillIfRunning() {
    if (m_child.Running()) {
      TerminateProcess(m_child.Handle(), kKilledExitCode);
      WaitForSingleObject(m_child.Handle(), 5000);
      m_report.Write(Record("killed").Num("code", kKilledExitCode));
    }
  }

  void DoKill() {
    KillIfRunning();
    m_report.Write(Record("exit").Num("code", m_child.ExitCode()));
  }

  const Options& m_options;
  Report& m_report;
  ChildProcess m_child;
  HWND m_dialog = nullptr;
  std::set<HWND> m_handled;
  std::set<HWND> m_preexisting;
  bool m_helpWatch = false;
};

}  // namespace

bool Drive(const Options& options, Report& report) {
  Driver driver(options, report);
  try {
    driver.Run();
  } catch (const DriverError& error) {
    report.Write(Record("error").Str("message", error.what()));
    driver.Abandon();
    return false;
  }
  report.Write(Record("done"));
  return true;
}

}  // namespace uidriver
