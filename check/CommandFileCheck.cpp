// Runs Sarnivox.exe's own reader on a command file, with a reporter in debug mode whose display
// records the text, and turns what it read, or how it failed, into the file's check.
#include "check/CommandFileCheck.h"

#include <algorithm>
#include <new>

#include "base/TextRules.h"
#include "check/ObservedSource.h"
#include "check/OpenFailureMeanings.h"
#include "check/Traps.h"
#include "command/CommandFileReader.h"
#include "failure/FailureReporter.h"
#include "framework/FileException.h"

namespace check {

namespace {

class RecordingDisplay : public FailureDisplay {
 public:
  void Show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// The command file the reader reads: the file's bytes through the observer, decoded by the
// program's text-mode reader. Counts the lines it returns, and the blank ones before the command,
// so that a finding can name its line even when the reader gave no request.
class ObservedCommandFile : public CommandFile {
 public:
  explicit ObservedCommandFile(OpenedCommandFile opened)
      : m_opened(std::move(opened)),
        m_source(*m_opened.bytes, kLongestLineHeld),
        m_reader(m_source, BufferSizeFor(m_opened.size)) {}

  bool ReadString(std::string& line) override {
    if (!m_reader.ReadString(line)) return false;
    ++m_linesRead;
    if (m_blankLinesBefore == m_linesRead - 1 && text::TrimLeft(line).empty()) {
      ++m_blankLinesBefore;
    }
    return true;
  }

  ObservedSource& Source() { return m_source; }
  const ObservedSource& Source() const { return m_source; }
  uint64_t LinesRead() const { return m_linesRead; }
  uint64_t CommandLine() const { return m_blankLinesBefore + 1; }

 private:
  // A small file comes in one read; a large one in the program's own buffer size.
  static size_t BufferSizeFor(std::optional<uint64_t> size) {
    if (!size) return TextModeReader::kDefaultBufferSize;
    return static_cast<size_t>(std::min<uint64_t>(*size + 1, TextModeReader::kDefaultBufferSize));
  }

  OpenedCommandFile m_opened;
  ObservedSource m_source;
  TextModeReader m_reader;
  uint64_t m_linesRead = 0;
  uint64_t m_blankLinesBefore = 0;
};

// Opens through the platform's port and keeps the file it opened, or the reason it could not.
class ObservingOpener : public CommandFileOpener {
 public:
  explicit ObservingOpener(CommandFileBytes& files) : m_files(files) {}

  std::unique_ptr<CommandFile> Open(const std::string& path) override {
    try {
      auto file = std::make_unique<ObservedCommandFile>(m_files.Open(path));
      opened = file.get();
      return file;
    } catch (const CFileException& error) {
      openFailureReason = error.m_cause;
      throw;
    }
  }

  ObservedCommandFile* opened = nullptr;
  std::optional<uint32_t> openFailureReason;

 private:
  CommandFileBytes& m_files;
};

constexpr const char* kValueNames[] = {"param1", "param2", "param3", "param4", "param5"};

std::string ExitStatusWords(RunOutcome outcome) {
  return "exit status " + std::to_string(static_cast<int>(outcome)) + " (" +
         ExitStatusMeaning(outcome) + ")";
}

void AddFailure(FileCheck& check, const char* code, uint64_t line, std::string what,
                std::string fix) {
  check.findings.push_back({Severity::Failure, code, line, std::move(what), std::move(fix)});
}

void AddOpenFailure(FileCheck& check, uint32_t reason) {
  const char* meaning = OpenFailureMeaning(reason);
  std::string what = "Sarnivox.exe cannot open the file (reason " + text::LowerHex(reason) +
                     (meaning != nullptr ? std::string(": ") + meaning : std::string()) +
                     ") and ends with " + ExitStatusWords(check.exitStatus) + ".";
  AddFailure(check, "cannot-open", 0, std::move(what),
             "Check the path as the program will be given it, and that the users it runs as "
             "may read the file; no other program may have it open for writing.");
}

void AddReadingFailure(FileCheck& check, const ObservedCommandFile* file) {
  const uint64_t linesRead = file != nullptr ? file->LinesRead() : 0;
  const bool ctrlZ = file != nullptr && file->Source().SawCtrlZ();
  switch (check.exitStatus) {
    case RunOutcome::CommandFileReadFailed:
      AddFailure(check, "read-failed", linesRead + 1,
                 "Reading the file failed after line " + std::to_string(linesRead) +
                     ": Sarnivox.exe ends with " + ExitStatusWords(check.exitStatus) + ".",
                 "Check the disk or the share the file is on, and read the file once yourself.");
      break;
    case RunOutcome::CommandFileTruncated: {
      const uint64_t recordLines = linesRead - file->CommandLine();
      AddFailure(check, "record-cut-short", linesRead + 1,
                 "The file ends " +
                     std::string(ctrlZ ? "at a Ctrl-Z on line " +
                                             std::to_string(file->Source().CtrlZLine())
                                       : "after line " + std::to_string(linesRead)) +
                     ", " + Count(recordLines, "line") +
                     " after \"start\" where the record needs 6 (line 2, then the five "
                     "values): Sarnivox.exe ends with " +
                     ExitStatusWords(check.exitStatus) + ".",
                 "Complete the record: after start, one line that is 1 or 0, then one line for "
                 "each of the five values, even an empty one.");
      break;
    }
    case RunOutcome::CommandFileWithoutCommand:
      AddFailure(check, "no-command", 0,
                 std::string("The file holds no command: ") +
                     (ctrlZ ? "a Ctrl-Z on line " + std::to_string(file->Source().CtrlZLine()) +
                                  " ends it before any word"
                            : "it is empty or holds only blank lines") +
                     ". Sarnivox.exe ends with " + ExitStatusWords(check.exitStatus) +
                     " and shows nothing, even with /debug.",
                 "Write start (with its record) or stop on the first line.");
      break;
    default:
      break;
  }
}

void AddLineTooLong(FileCheck& check, const LineTooLongToHold& line) {
  check.exitStatus = RunOutcome::OutOfMemory;
  AddFailure(check, "line-too-long", line.line,
             "Line " + std::to_string(line.line) + " is longer than " +
                 std::to_string(kLongestLineHeld / (1024 * 1024)) +
                 " MiB, and the checker reads no further. Sarnivox.exe, a 32-bit program, holds "
                 "a line whole and then a UTF-16 copy of each value, 3 bytes of memory for each "
                 "byte, in 2 GiB: a line this long is likely to end it with " +
                 ExitStatusWords(check.exitStatus) + ", and beyond about 680 MiB it always does.",
             "A command file is a few hundred bytes: make sure the right file is named, and "
             "that it has its line ends.");
}

void AddMissingValues(FileCheck& check) {
  std::vector<const ReceivedValue*> empty;
  // param1 may be empty.
  for (size_t i = 1; i < check.values.size(); ++i) {
    if (check.values[i].bytes.empty()) empty.push_back(&check.values[i]);
  }
  std::string names;
  for (size_t i = 0; i < empty.size(); ++i) {
    if (i > 0) names += i + 1 == empty.size() ? " and " : ", ";
    names += std::string(empty[i]->name) + " (line " + std::to_string(empty[i]->line) + ")";
  }
  AddFailure(check, "required-value-empty", empty.empty() ? 0 : empty.front()->line,
             names + (empty.size() == 1 ? " is" : " are") +
                 " empty: Sarnivox.exe checks that NetMeeting is installed, then ends with " +
                 ExitStatusWords(check.exitStatus) + " without starting it.",
             "Give every value from param2 to param5 a text; only param1 may be empty.");
}

// The request's meaning, by the program's own rules (command/CommandRequest.h); with a component
// that accepts every call only a missing value can still fail the run.
void JudgeRequest(const CommandRequest& request, const ObservedCommandFile& file,
                  const CodePageConverter& converter, FileCheck& check) {
  check.commandWord = converter.ToUtf16(request.command);
  check.commandLine = file.CommandLine();
  if (!IsStartCommand(request.command)) {
    check.verdict = Verdict::Stop;
    return;
  }
  check.autoStart = converter.ToUtf16(request.autoStart);
  const std::string* narrow[] = {&request.param1, &request.param2, &request.param3, &request.param4,
                                 &request.param5};
  for (size_t i = 0; i < 5; ++i) {
    check.values.push_back(
        {kValueNames[i], check.commandLine + 2 + i, *narrow[i], converter.ToUtf16(*narrow[i])});
  }
  if (!HasRequiredValues(request)) {
    check.verdict = Verdict::Fails;
    check.exitStatus = RunOutcome::ParameterMissing;
    AddMissingValues(check);
    return;
  }
  check.verdict = IsAutomaticStart(request) ? Verdict::StartAtOnce : Verdict::StartAfterAsking;
}

}  // namespace

const char* VerdictWords(Verdict verdict) {
  switch (verdict) {
    case Verdict::Stop:
      return "stop";
    case Verdict::StartAtOnce:
      return "start at once";
    case Verdict::StartAfterAsking:
      return "start after asking";
    case Verdict::Fails:
      return "fails";
  }
  return "fails";
}

const char* SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::Note:
      return "note";
    case Severity::Warning:
      return "warning";
    case Severity::Failure:
      return "failure";
  }
  return "failure";
}

int FileCheck::Status() const {
  if (exitStatus != RunOutcome::Completed) return 2;
  const bool warned = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity != Severity::Note;
  });
  return warned ? 1 : 0;
}

FileCheck CheckCommandFile(const std::string& path, CommandFileBytes& files,
                           const CodePageConverter& converter) {
  FileCheck check;
  check.codePage = converter.CodePage();
  RecordingDisplay display;
  const FailureReporter reporter(display, true);
  ObservingOpener opener(files);
  std::unique_ptr<CommandFile> file;
  std::optional<CommandRequest> request;
  try {
    file = OpenCommandFile(opener, path, reporter);
    request = ReadCommandRequest(*file, path, reporter);
  } catch (const RunAborted& aborted) {
    check.exitStatus = aborted.outcome;
  } catch (const LineTooLongToHold& line) {
    AddLineTooLong(check, line);
  } catch (const std::bad_alloc&) {
    check.exitStatus = RunOutcome::OutOfMemory;
    AddFailure(check, "line-too-long", 0,
               "The checker ran out of memory reading the file; Sarnivox.exe, with less, is "
               "likely to end with " +
                   ExitStatusWords(check.exitStatus) + ".",
               "A command file is a few hundred bytes: make sure the right file is named.");
  }
  if (!display.shown.empty()) check.debugMessage = display.shown.front();
  check.openFailureReason = opener.openFailureReason;
  ObservedCommandFile* observed = opener.opened;
  if (observed != nullptr) check.bytesRead = observed->Source().BytesReadInAll();

  if (!request) {
    check.verdict = Verdict::Fails;
    if (check.openFailureReason) {
      AddOpenFailure(check, *check.openFailureReason);
    } else {
      AddReadingFailure(check, observed);
    }
    if (observed == nullptr || check.exitStatus == RunOutcome::CommandFileReadFailed ||
        check.exitStatus == RunOutcome::OutOfMemory) {
      return check;
    }
  } else {
    JudgeRequest(*request, *observed, converter, check);
  }

  ObservedSource& source = observed->Source();
  const uint64_t linesRead = observed->LinesRead();
  source.LookAhead(kLookAheadBytes);
  // The tail matters only once the reader stopped by itself, after the command or the record.
  Tail tail{{}, false, true};
  if (request) tail = source.After(linesRead);
  check.bytesRead = source.BytesReadInAll();
  const ReadingFacts facts{source.Beginning(), linesRead, source.SawCtrlZ(), source.CtrlZLine(),
                           std::move(tail)};
  AddTrapFindings(facts, converter, check);
  return check;
}

}  // namespace check
