// The report: one UTF-8 line per record, a kind and then key=value fields, flushed as written.
// Text values are quoted and escaped; numbers, flags, styles and rectangles are bare.
#pragma once

#include <string>

#include "base/win/Win32Resources.h"

namespace uidriver {

class Record {
 public:
  explicit Record(const char* kind) : m_line(kind) {}
  Record& Str(const char* key, const std::string& value);
  Record& Raw(const char* key, const std::string& value);
  Record& Num(const char* key, long long value) { return Raw(key, std::to_string(value)); }
  Record& Flag(const char* key, bool value) { return Raw(key, value ? "1" : "0"); }
  const std::string& Line() const { return m_line; }

 private:
  std::string m_line;
};

class Report {
 public:
  bool Open(const std::string& path);
  // Flushed per line so a killed or hung run still leaves everything seen so far.
  void Write(const Record& record);

 private:
  win::UniqueHandle m_file;
};

}  // namespace uidriver
