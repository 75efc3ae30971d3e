// The whole run, from the command line to the cleanup, against the platform's ports.
// Returns how it ended; that is the process exit status.
#pragma once

#include <string_view>

#include "app/Ports.h"
#include "command/CommandFileReader.h"
#include "failure/FailureReporter.h"
#include "failure/RunOutcome.h"

struct RunPorts {
  ComRuntime& com;
  CommandFileOpener& files;
  FailureDisplay& display;
  WideStrings& wideStrings;
  StartPromptFactory& prompts;
};

RunOutcome HandlerRun(std::string_view commandLine, RunPorts& ports);
