// What a command file says: the command word and, for "start", the start record; and the rules
// that read meaning into it, shared by the program and by the tools that predict what it does.
// All fields are narrow strings in the ANSI code page.
#pragma once

#include <string>

#include "base/TextRules.h"

struct CommandRequest {
  std::string command;
  std::string autoStart;
  std::string param1;
  std::string param2;
  std::string param3;  // kept exactly as read, white space included
  std::string param4;
  std::string param5;
};

// Only the whole word "start", in any letter case; every other word is a stop.
inline bool IsStartCommand(const std::string& command) {
  return text::EqualsIgnoringAsciiCase(command, "start");
}

// Exactly "1", byte for byte: 01, yes or true ask first.
inline bool IsAutomaticStart(const CommandRequest& request) { return request.autoStart == "1"; }

// param1 may be empty; param3 is untrimmed, so white space alone counts as a value.
inline bool HasRequiredValues(const CommandRequest& request) {
  return !request.param2.empty() && !request.param3.empty() && !request.param4.empty() &&
         !request.param5.empty();
}
