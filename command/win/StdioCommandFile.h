// The command file opened with our CStdioFile: read-only, other writers locked out,
// a handle no child process inherits.
#pragma once

#include "command/CommandFileReader.h"
#include "framework/win/StdioFile.h"

// How the program opens its command file, for every reader of it.
constexpr UINT kCommandFileOpenFlags = CStdioFile::modeRead | CStdioFile::shareDenyWrite |
                                       CStdioFile::modeNoInherit | CStdioFile::typeText;

class StdioCommandFileOpener : public CommandFileOpener {
 public:
  std::unique_ptr<CommandFile> Open(const std::string& path) override;
};
