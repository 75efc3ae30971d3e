// RegSaveKey on the two roots: the server writes what it holds now, where the files in the
// prefix lag behind by up to its save period. Needs the backup privilege, enabled here.
#include "tools/uidriver/RegistrySnapshot.h"

#include <windows.h>

#include "base/win/Win32Resources.h"
#include "tools/uidriver/DriverError.h"

namespace uidriver {
namespace {

void EnableBackupPrivilege() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
    throw DriverError("OpenProcessToken failed, GetLastError=" + std::to_string(GetLastError()));
  }
  const win::UniqueHandle token(opened);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds without granting what the token lacks; only the error says.
  if (!LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) ||
      !AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) ||
      GetLastError() != ERROR_SUCCESS) {
    throw DriverError("cannot enable SeBackupPrivilege, GetLastError=" +
                      std::to_string(GetLastError()));
  }
}

void SaveRoot(HKEY root, const std::string& path) {
  // RegSaveKey refuses to overwrite.
  DeleteFileA(path.c_str());
  const LSTATUS status = RegSaveKeyA(root, path.c_str(), nullptr);
  if (status != ERROR_SUCCESS) {
    throw DriverError("RegSaveKey " + path + " failed with " + std::to_string(status));
  }
}

}  // namespace

void SaveRegistry(const std::string& folder, const char* when, Report& report) {
  EnableBackupPrivilege();
  const std::string stem = folder + "\\registry-" + when;
  SaveRoot(HKEY_LOCAL_MACHINE, stem + "-machine.txt");
  SaveRoot(HKEY_USERS, stem + "-users.txt");
  report.Write(Record("registry")
                   .Raw("when", when)
                   .Str("machine", stem + "-machine.txt")
                   .Str("users", stem + "-users.txt"));
}

}  // namespace uidriver
