// Copies between the contract's identifiers and the system's GUID, for the Windows code that
// hands them to COM or compares what COM hands in.
#pragma once

#include <guiddef.h>

#include <cstring>

#include "contract/NetMeetingControl.h"

namespace contract {

inline GUID ToSystemGuid(const Guid& guid) {
  GUID result = {guid.data1, guid.data2, guid.data3, {}};
  std::memcpy(result.Data4, guid.data4, sizeof result.Data4);
  return result;
}

inline bool SameGuid(const GUID& system, const Guid& guid) {
  return system.Data1 == guid.data1 && system.Data2 == guid.data2 && system.Data3 == guid.data3 &&
         std::memcmp(system.Data4, guid.data4, sizeof guid.data4) == 0;
}

}  // namespace contract
