// What a command file says: the command word and, for "start", the start record.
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
