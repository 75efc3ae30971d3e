// Observing the reads: counting line feeds up to the first Ctrl-Z, keeping the beginning and the
// last read, and stopping a line that grows too long to hold; then the look-ahead.
#include "check/ObservedSource.h"

#include <algorithm>
#include <cstring>

#include "framework/FileException.h"

namespace check {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

size_t ObservedSource::Read(char* buffer, size_t capacity) {
  const size_t received = m_file.Read(buffer, capacity);
  if (received == 0) {
    m_atEnd = true;
    return 0;
  }
  Observe(buffer, received);
  return received;
}

void ObservedSource::Observe(const char* data, size_t size) {
  if (m_beginning.size() < kBeginningBytes) {
    m_beginning.append(data, std::min(size, kBeginningBytes - m_beginning.size()));
  }
  m_lastRead.assign(data, size);
  m_lineFeedsBeforeLastRead = m_lineFeeds;
  const uint64_t offset = m_bytesRead;
  m_bytesRead += size;
  if (m_ctrlZ) return;  // nothing after a Ctrl-Z is part of any line

  size_t scanned = size;
  if (const void* ctrlZ = std::memchr(data, kCtrlZ, size)) {
    scanned = static_cast<size_t>(static_cast<const char*>(ctrlZ) - data);
    m_ctrlZ = offset + scanned;
  }
  const char* at = data;
  const char* end = data + scanned;
  while (const void* lineFeed = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
    ++m_lineFeeds;
    m_lineLength = 0;
    at = static_cast<const char*>(lineFeed) + 1;
  }
  m_lineLength += static_cast<uint64_t>(end - at);
  if (m_lineLength > m_longestLine) throw LineTooLongToHold{m_lineFeeds + 1, m_lineLength};
}

void ObservedSource::LookAhead(size_t most) {
  if (m_lookedAhead) return;
  m_lookedAhead = true;
  std::string more(most, '\0');
  size_t filled = 0;
  try {
    while (!m_atEnd && filled < most) {
      const size_t received = m_file.Read(more.data() + filled, most - filled);
      m_atEnd = received == 0;
      filled += received;
    }
  } catch (const CFileException&) {
    // Sarnivox.exe never reads this far, so a failure here is no failure of the file.
  }
  m_ahead.assign(more, 0, filled);
  // The beginning runs on into the look-ahead only when it holds every byte read so far.
  if (m_beginning.size() == m_bytesRead) {
    m_beginning.append(m_ahead, 0, kBeginningBytes - std::min(m_beginning.size(), kBeginningBytes));
  }
}

Tail ObservedSource::After(uint64_t linesRead) const {
  Tail tail{{}, false, true};
  if (linesRead == 0 || linesRead <= m_lineFeedsBeforeLastRead) return tail;
  // The reader returned that line from the last read: it asks for more only to finish a line.
  uint64_t lineFeedsToSkip = linesRead - m_lineFeedsBeforeLastRead;
  const uint64_t lastReadOffset = m_bytesRead - m_lastRead.size();
  const size_t scanEnd = m_ctrlZ && *m_ctrlZ >= lastReadOffset
                             ? static_cast<size_t>(*m_ctrlZ - lastReadOffset)
                             : m_lastRead.size();
  size_t start = scanEnd;
  bool endedByLineFeed = false;
  for (size_t i = 0; i < scanEnd && !endedByLineFeed; ++i) {
    if (m_lastRead[i] == '\n' && --lineFeedsToSkip == 0) {
      start = i + 1;
      endedByLineFeed = true;
    }
  }
  tail.cutByCtrlZ = !endedByLineFeed && scanEnd < m_lastRead.size();
  tail.bytes = m_lastRead.substr(start) + m_ahead;
  tail.reachesTheEnd = m_atEnd;
  return tail;
}

}  // namespace check
