// MinimalStop.exe: the smallest client of the NetMeeting control component. It creates the
// component, calls Stop once and exits 0 only if every step succeeded.

// Also brings in the COM and automation declarations (ole2.h).
#include <windows.h>

#include "base/win/Win32Resources.h"
#include "contract/NetMeetingControl.h"
#include "contract/win/SystemGuid.h"

namespace {

// Which step failed, so a test can tell them apart.
enum ExitCode : int { kSucceeded = 0, kInitializeFailed = 1, kCreateFailed = 2, kStopFailed = 3 };

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HRESULT entered = S_OK;
  const win::UniqueComApartment apartment = win::EnterComApartment(entered);
  if (!apartment) return kInitializeFailed;

  const GUID clsid = contract::ToSystemGuid(contract::kClsidNetMeetingControl);
  const GUID iid = contract::ToSystemGuid(contract::kIidNetMeetingControl);
  void* created = nullptr;
  const HRESULT creation = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &created);
  // Only 0 is success in this contract, so a positive code fails too.
  if (!contract::IsSuccess(creation) || created == nullptr) return kCreateFailed;
  const base::UniqueComPointer<contract::INetMeetingControl> control(
      static_cast<contract::INetMeetingControl*>(created));

  return contract::IsSuccess(control.Get()->Stop()) ? kSucceeded : kStopFailed;
}
