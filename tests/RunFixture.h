// One run with every port faked: `Run` returns the outcome, `log.events` tells what happened,
// in order, from the first COM call to the file's close.
#pragma once

#include <string>
#include <vector>

#include "FakeComponent.h"
#include "FakePorts.h"
#include "app/HandlerRun.h"

namespace testing_support {

struct RunFixture {
  explicit RunFixture(ComponentScript script = {})
      : component(log, strings, script),
        com(log, component),
        opener(log),
        prompts(log),
        display(log) {}

  RunOutcome Run(const std::string& commandLine) {
    RunPorts ports{com, opener, display, strings, prompts};
    return HandlerRun(commandLine, ports);
  }

  // Only the component's calls, in order.
  std::vector<std::string> ComponentCalls() const {
    static const char* const kPrefixes[] = {
        "IsInstalled", "CheckConfiguration", "UpdateConfiguration", "Start", "Stop",
        "Release",     "unexpected"};
    std::vector<std::string> calls;
    for (const auto& event : log.events) {
      for (const char* prefix : kPrefixes) {
        if (event.rfind(prefix, 0) == 0) {
          calls.push_back(event.substr(0, event.find('(')));
          break;
        }
      }
    }
    return calls;
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& event : log.events) {
      if (event.rfind("Show: ", 0) == 0) shown.push_back(event.substr(6));
    }
    return shown;
  }

  EventLog log;
  FakeWideStrings strings;
  FakeComponent component;
  FakeCom com;
  FakeOpener opener;
  FakePromptFactory prompts;
  LoggedDisplay display;
};

}  // namespace testing_support
