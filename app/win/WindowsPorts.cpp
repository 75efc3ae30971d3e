// Win32 and COM behind the run's ports.
#include "app/win/WindowsPorts.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <climits>

#include "contract/win/SystemGuid.h"
#include "ui/win/StartPromptDlg.h"

static_assert(sizeof(contract::WideChar) == sizeof(OLECHAR), "BSTR characters are UTF-16");

contract::Result WindowsComRuntime::Initialize() { return CoInitialize(nullptr); }

void WindowsComRuntime::Uninitialize() { CoUninitialize(); }

contract::Result WindowsComRuntime::CreateComponent(contract::INetMeetingControl** component) {
  const GUID clsid = contract::ToSystemGuid(contract::kClsidNetMeetingControl);
  const GUID iid = contract::ToSystemGuid(contract::kIidNetMeetingControl);
  void* created = nullptr;
  const HRESULT result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &created);
  *component = static_cast<contract::INetMeetingControl*>(created);
  return result;
}

OwnedWideString BstrStrings::Allocate(std::string_view narrow) {
  if (narrow.size() > static_cast<size_t>(INT_MAX)) return {};
  const int narrowLength = static_cast<int>(narrow.size());
  // An empty value is an empty BSTR, never a null pointer.
  int length = 0;
  if (narrowLength > 0) {
    length = MultiByteToWideChar(CP_ACP, 0, narrow.data(), narrowLength, nullptr, 0);
    if (length == 0) return {};
  }
  OwnedWideString value = Own(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  if (!value) return {};
  if (length > 0 &&
      MultiByteToWideChar(CP_ACP, 0, narrow.data(), narrowLength, value.Get(), length) != length) {
    return {};
  }
  return value;
}

void BstrStrings::Free(contract::WideString value) { SysFreeString(value); }

void MessageBoxDisplay::Show(const std::string& text) {
  MessageBoxA(GetFocus(), text.c_str(), "Sarnivox", MB_OK | MB_ICONINFORMATION);
}

namespace {

// The dialog and its registration as the application's main window live and end together.
class DialogStartPrompt : public StartPrompt {
 public:
  explicit DialogStartPrompt(CWinApp& application) : m_registration(application, m_dialog) {}

  PromptAnswer Ask() override {
    switch (m_dialog.DoModal()) {
      case IDOK:
        return PromptAnswer::Yes;
      case -1:
        return PromptAnswer::NotShown;
      default:
        return PromptAnswer::No;
    }
  }

 private:
  CStartPromptDlg m_dialog;
  MainWindowRegistration m_registration;  // after the dialog: withdrawn before it goes
};

}  // namespace

std::unique_ptr<StartPrompt> StartPromptDialogs::Create() {
  return std::make_unique<DialogStartPrompt>(m_application);
}

void ApplicationMainWindow::Clear() { m_application.m_pMainWnd = nullptr; }
