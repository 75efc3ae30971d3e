// Opening the command file and reading it into a CommandRequest, with every failure reported.
// The file itself is reached through two small ports so the reading is tested natively.
#pragma once

#include <memory>
#include <string>

#include "command/CommandRequest.h"
#include "failure/FailureReporter.h"

// Port: an open command file read line by line in text mode; closed when destroyed.
class CommandFile {
 public:
  virtual ~CommandFile() = default;
  // Empties `line`, reads the next line without its line feed; false at the end of the file.
  // Throws CFileException (generic) when the read itself fails.
  virtual bool ReadString(std::string& line) = 0;
};

// Port: opens a command file for reading, other writers locked out. Throws CFileException,
// with the reason code, when the file cannot be opened.
class CommandFileOpener {
 public:
  virtual ~CommandFileOpener() = default;
  virtual std::unique_ptr<CommandFile> Open(const std::string& path) = 0;
};

// Both end the run through the reporter (RunAborted) on every failure: the open, a read, a
// record cut short, or a file without any command.
std::unique_ptr<CommandFile> OpenCommandFile(CommandFileOpener& opener,
                                             const std::string& commandFilePath,
                                             const FailureReporter& reporter);

CommandRequest ReadCommandRequest(CommandFile& file, const std::string& commandFilePath,
                                  const FailureReporter& reporter);
