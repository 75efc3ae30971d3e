// The texts of the exit statuses and of the open failures' reason codes.
#include "check/ExitMeanings.h"

#include "framework/FileException.h"

namespace check {

const char* ExitMeaning(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return "the command was carried out; the user's \"No\" included";
    case RunOutcome::EmptyCommandLine:
      return "empty command line";
    case RunOutcome::ComInitializeFailed:
      return "COM could not be initialised";
    case RunOutcome::ComponentCreationFailed:
      return "the control component could not be created";
    case RunOutcome::CommandFileOpenFailed:
      return "the command file could not be opened";
    case RunOutcome::CommandFileReadFailed:
      return "reading the command file failed";
    case RunOutcome::CommandFileTruncated:
      return "the command file ends inside the start record";
    case RunOutcome::CommandFileWithoutCommand:
      return "the command file holds no command";
    case RunOutcome::NotInstalled:
      return "NetMeeting is not installed, corrupt, or the wrong version";
    case RunOutcome::ParameterMissing:
      return "a required parameter is empty";
    case RunOutcome::ConfigurationCheckFailed:
      return "the configuration check failed";
    case RunOutcome::StopFailed:
      return "stopping NetMeeting failed";
    case RunOutcome::UpdateFailed:
      return "updating the configuration failed";
    case RunOutcome::StartFailed:
      return "NetMeeting did not start";
    case RunOutcome::OutOfMemory:
      return "memory ran out";
  }
  return "an exit status Sarnivox.exe does not have";
}

const char* OpenFailureMeaning(uint32_t reason) {
  switch (reason) {
    case CFileException::fileNotFound:
      return "the file does not exist";
    case CFileException::badPath:
      return "a folder on the path does not exist, or the path is not valid";
    case CFileException::accessDenied:
      return "access is denied, or the path names a folder";
    case CFileException::tooManyOpenFiles:
      return "too many files are open";
    case CFileException::sharingViolation:
      return "another program has the file open for writing";
    case CFileException::lockViolation:
      return "another program has locked part of the file";
    default:
      return nullptr;
  }
}

}  // namespace check
