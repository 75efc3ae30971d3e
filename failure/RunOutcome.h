// How a run ended, which is also the process exit status, and the signal that ends a run early.
// The comments are the meanings that the README, the guide and tools/run.sh show; a test holds
// those to this list. Codes stay within 8 bits so every shell sees them unchanged.
#pragma once

#include <cstdint>

enum class RunOutcome : uint8_t {
  // the command was carried out; the user's "No", or a dialog that could not be shown, included
  Completed = 0,
  EmptyCommandLine = 2,           // empty command line
  ComInitializeFailed = 3,        // COM could not be initialised
  ComponentCreationFailed = 4,    // the control component could not be created
  CommandFileOpenFailed = 5,      // the command file could not be opened
  CommandFileReadFailed = 6,      // reading the command file failed
  CommandFileTruncated = 7,       // the command file ends inside the start record
  CommandFileWithoutCommand = 8,  // the command file holds no command
  NotInstalled = 9,               // NetMeeting is not installed, corrupt, or the wrong version
  ParameterMissing = 10,          // a required parameter is empty
  ConfigurationCheckFailed = 11,  // the configuration check failed
  StopFailed = 12,                // stopping NetMeeting failed
  UpdateFailed = 13,              // updating the configuration failed
  StartFailed = 14,               // NetMeeting did not start
  OutOfMemory = 15,               // memory ran out
};

// The one signal that ends a run early: raised at the failure site, after its report, and
// caught once, where the run began, while the owners unwind in the order of the cleanup.
struct RunAborted {
  RunOutcome outcome;
};

[[noreturn]] inline void AbortRun(RunOutcome outcome) { throw RunAborted{outcome}; }
