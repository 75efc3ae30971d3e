// The help stub's thread: registers the class, makes the hidden window, pumps its messages until
// told to quit, and keeps the first WM_COPYDATA block it receives.
#include "tools/uidriver/HelpStub.h"

#include "base/UniqueResource.h"
#include "tools/uidriver/DriverError.h"

namespace uidriver {
namespace {

// WinHelp finds the viewer by this class name, visible or not.
constexpr wchar_t kViewerClass[] = L"MS_WINHELP";

// A registered window class, unregistered from the module that registered it.
struct WindowClassTraits {
  using Handle = ATOM;
  static Handle Invalid() { return 0; }
  static bool IsValid(Handle atom) { return atom != 0; }
  void Close(Handle atom) const {
    UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), instance);
  }

  HINSTANCE instance = nullptr;
};
using UniqueWindowClass = base::UniqueResource<WindowClassTraits>;

}  // namespace

HelpStub::HelpStub()
    : m_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_received(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!m_ready || !m_received) throw DriverError("cannot create the help stub's events");
  m_thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, &m_threadId));
  if (!m_thread) throw DriverError("cannot start the help stub's thread");
  WaitForSingleObject(m_ready.Get(), INFINITE);
  if (!m_windowMade) {
    WaitForSingleObject(m_thread.Get(), INFINITE);
    throw DriverError("cannot create the help stub's window");
  }
}

HelpStub::~HelpStub() {
  PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
  WaitForSingleObject(m_thread.Get(), INFINITE);
}

bool HelpStub::WaitForFirst(DWORD ms, HelpRequest& request) const {
  if (WaitForSingleObject(m_received.Get(), ms) != WAIT_OBJECT_0) return false;
  request = m_first;
  return true;
}

long HelpStub::Count() const { return InterlockedCompareExchange(&m_count, 0, 0); }

DWORD WINAPI HelpStub::ThreadMain(void* parameter) noexcept {
  auto* self = static_cast<HelpStub*>(parameter);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kViewerClass;
  WindowClassTraits classTraits;
  classTraits.instance = instance;
  const UniqueWindowClass registered(RegisterClassW(&windowClass), classTraits);
  // Never shown: a visible window of the driver would take the activation from the program.
  const win::UniqueWindow window(registered
                                     ? CreateWindowExW(0, kViewerClass, L"", WS_POPUP, 0, 0, 0, 0,
                                                       nullptr, nullptr, instance, self)
                                     : nullptr);
  self->m_windowMade = static_cast<bool>(window);
  SetEvent(self->m_ready.Get());
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

LRESULT CALLBACK HelpStub::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_COPYDATA) {
    auto* self = reinterpret_cast<HelpStub*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (self != nullptr && data != nullptr) self->Receive(reinterpret_cast<HWND>(wParam), *data);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HelpStub::Receive(HWND sender, const COPYDATASTRUCT& data) {
  if (InterlockedIncrement(&m_count) != 1) return;
  m_first.copyDataId = data.dwData;
  m_first.sender = sender;
  const auto* bytes = static_cast<const uint8_t*>(data.lpData);
  if (bytes != nullptr) m_first.block.assign(bytes, bytes + data.cbData);
  SetEvent(m_received.Get());
}

}  // namespace uidriver
