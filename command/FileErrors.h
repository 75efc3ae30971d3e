// Where the framework's file reading meets the reader's port: a framework file error becomes
// the reader's read error, with its reason code, so the reader knows one error type.
#pragma once

#include <string>

#include "command/ReadError.h"
#include "framework/FileException.h"

// `Lines` is the framework's text file or its text-mode reader: anything with ReadString.
template <typename Lines>
bool ReadLineTranslatingErrors(Lines& lines, std::string& line) {
  try {
    return lines.ReadString(line);
  } catch (const CFileException& error) {
    throw ReadError{error.m_cause};
  }
}
