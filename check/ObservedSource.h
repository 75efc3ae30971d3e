// The command file's bytes on their way to the reader, and what the checker learns from them
// there: how the file begins, where a Ctrl-Z ends it, and what follows the last line read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/TextModeReader.h"

namespace check {

// Raised when one line grows past what the checker holds (Sarnivox.exe would go on).
struct LineTooLongToHold {
  uint64_t line;   // 1-based
  uint64_t bytes;  // read of it so far
};

// What follows the last line the reader returned.
struct Tail {
  std::string bytes;   // as far as read, the look-ahead included
  bool cutByCtrlZ;     // that line ended at a Ctrl-Z, which `bytes` begins with
  bool reachesTheEnd;  // `bytes` runs to the end of the file
};

// Serves the file once, front to back: it offers no position, so the reader never measures a
// line ahead or seeks; the lines it gives are the same (fuzz_command_file holds it to that).
// Once the reader is done, LookAhead reads a little further, so that what the checker finds
// does not depend on how far the reader's last read happened to reach.
class ObservedSource : public ByteSource {
 public:
  static constexpr size_t kBeginningBytes = 4096;

  ObservedSource(ByteSource& file, uint64_t longestLine)
      : m_file(file), m_longestLine(longestLine) {}

  // Throws LineTooLongToHold once a line passes the limit, before the reader holds it.
  size_t Read(char* buffer, size_t capacity) override;

  // Reads up to `most` bytes past the reader's reads, unless the file has ended; once.
  void LookAhead(size_t most);

  // The file's first bytes, as many as kBeginningBytes, the look-ahead's included.
  std::string_view Beginning() const { return m_beginning; }
  // What the reader took, which is what Sarnivox.exe reads.
  uint64_t BytesRead() const { return m_bytesRead; }
  // That and the look-ahead.
  uint64_t BytesReadInAll() const { return m_bytesRead + m_ahead.size(); }
  bool SawCtrlZ() const { return m_ctrlZ.has_value(); }
  // 1-based number of the line the first Ctrl-Z is on.
  uint64_t CtrlZLine() const { return m_lineFeeds + 1; }

  // What follows line `linesRead` (the count of lines the reader returned).
  Tail After(uint64_t linesRead) const;

 private:
  void Observe(const char* data, size_t size);

  ByteSource& m_file;
  uint64_t m_longestLine;
  std::string m_beginning;
  uint64_t m_bytesRead = 0;
  uint64_t m_lineFeeds = 0;   // before the first Ctrl-Z
  uint64_t m_lineLength = 0;  // of the line being read
  std::optional<uint64_t> m_ctrlZ;
  bool m_atEnd = false;
  bool m_lookedAhead = false;
  std::string m_ahead;
  // The last read, where the last line the reader returned ends.
  std::string m_lastRead;
  uint64_t m_lineFeedsBeforeLastRead = 0;
};

}  // namespace check
