// UiDriver: starts a Windows GUI program with an exact command line, answers its boxes, its dialog
// and the help system's reaction, and reports what it saw as key="value" lines for the Wine tests.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/win/Win32Resources.h"
#include "tools/uidriver/Driver.h"
#include "tools/uidriver/Options.h"
#include "tools/uidriver/Report.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

}  // namespace

int main(int argc, char** argv) {
  uidriver::Options options;
  const std::string problem = uidriver::ParseOptions(argc, argv, options);
  uidriver::Report report;
  if (!options.report.empty() && !report.Open(options.report)) {
    std::fprintf(stderr, "UiDriver: cannot write %s\n", options.report.c_str());
    return kExitUsage;
  }
  if (!problem.empty()) {
    report.Write(uidriver::Record("error").Str("message", "usage: " + problem));
    std::fprintf(stderr, "UiDriver: %s\n%s", problem.c_str(), uidriver::kUsage);
    return kExitUsage;
  }
  // A writer in this prefix for the whole run, as an editor holding the file would be.
  win::UniqueHandle held;
  if (!options.holdForWriting.empty()) {
    held.Reset(CreateFileA(options.holdForWriting.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held) {
      report.Write(
          uidriver::Record("error").Str("message", "cannot hold " + options.holdForWriting));
      return kExitFailed;
    }
  }
  return uidriver::Drive(options, report) ? kExitOk : kExitFailed;
}
