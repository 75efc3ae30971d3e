// The prefix's registry as its files hold it, saved on demand: HKEY_LOCAL_MACHINE (system.reg)
// and HKEY_USERS (user.reg and userdef.reg), each written by the registry server into a file.
#pragma once

#include <string>

#include "tools/uidriver/Report.h"

namespace uidriver {

// Writes `<folder>\registry-<when>-machine.txt` and `<folder>\registry-<when>-users.txt`,
// replacing earlier ones, and records a `registry` line. Throws DriverError on failure.
void SaveRegistry(const std::string& folder, const char* when, Report& report);

}  // namespace uidriver
