// Writing a file's check as text and as JSON: the same facts in the same order.
#include "check/Report.h"

#include <algorithm>
#include <cstdio>

#include "base/TextRules.h"
#include "check/Json.h"
#include "check/OpenFailureMeanings.h"
#include "check/Traps.h"

namespace check {

namespace {

std::string Number(uint64_t value) { return std::to_string(value); }

std::string VerdictExplained(const FileCheck& check) {
  switch (check.verdict) {
    case Verdict::Stop:
      return "Sarnivox.exe stops NetMeeting.";
    case Verdict::StartAtOnce:
      return "Sarnivox.exe starts NetMeeting without asking (line 2 is 1).";
    case Verdict::StartAfterAsking:
      return "Sarnivox.exe asks the user first, and starts NetMeeting on Yes (line 2 is " +
             Quoted(check.autoStart.value_or(u"")) + ", not 1).";
    case Verdict::Fails:
      break;
  }
  return check.exitStatus == RunOutcome::ParameterMissing
             ? std::string(
                   "Sarnivox.exe does not start NetMeeting: it ends after checking "
                   "that NetMeeting is installed.")
             : std::string("Sarnivox.exe ends before it does anything with NetMeeting.");
}

size_t CountOf(const FileCheck& check, Severity severity) {
  return static_cast<size_t>(
      std::count_if(check.findings.begin(), check.findings.end(),
                    [severity](const Finding& finding) { return finding.severity == severity; }));
}

std::string Capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string HexBytes(const std::string& bytes) {
  std::string out;
  char digits[4];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, out.empty() ? "%02x" : " %02x",
                  static_cast<unsigned char>(byte));
    out += digits;
  }
  return out;
}

void AppendField(std::string& out, const char* name) {
  if (out.back() != '{') out += ',';
  AppendJsonString(out, std::string_view(name));
  out += ':';
}

void AppendText(std::string& out, const char* name, uint64_t line, const std::u16string& text) {
  AppendField(out, name);
  out += "{\"line\":" + Number(line) + ",\"length\":" + Number(text.size()) + ",\"text\":";
  AppendJsonString(out, text);
  out += '}';
}

}  // namespace

std::string TextReport(const ReportedFile& file) {
  const FileCheck& check = file.check;
  const size_t warnings = CountOf(check, Severity::Warning);
  std::string out = file.name + ": " + VerdictWords(check.verdict) + ", exit status " +
                    Number(static_cast<int>(check.exitStatus)) +
                    (warnings > 0 ? ", " + Count(warnings, "warning") : "") + "\n";
  out += "  Verdict: " + std::string(VerdictWords(check.verdict)) + ". " + VerdictExplained(check) +
         "\n";
  out += "  Exit status: " + Number(static_cast<int>(check.exitStatus)) + " (" +
         ExitStatusMeaning(check.exitStatus) + ")\n";
  if (check.openFailureReason) {
    const char* meaning = OpenFailureMeaning(*check.openFailureReason);
    out += "  Open failure: reason " + text::LowerHex(*check.openFailureReason) +
           (meaning != nullptr ? std::string(", ") + meaning : std::string()) + "\n";
  }
  if (file.debugMessage) out += "  Sarnivox.exe /debug shows: " + *file.debugMessage + "\n";
  out += "  Code page: " + Number(check.codePage) + "\n";
  if (check.commandWord && check.verdict == Verdict::Stop) {
    out += "  First word (line " + Number(check.commandLine) +
           "): " + Quoted(*check.commandWord, kLongestValueShown) + "\n";
  }
  if (!check.values.empty()) {
    out += "  The component receives (UTF-16 length, text):\n";
    for (const ReceivedValue& value : check.values) {
      out += "    " + std::string(value.name) + Padded(Number(value.text.size()), 6) + " " +
             Quoted(value.text, kLongestValueShown) + "\n";
    }
  }
  for (const Finding& finding : check.findings) {
    out += "  " + Capitalised(SeverityWord(finding.severity)) +
           (finding.line > 0 ? " (line " + Number(finding.line) + ")" : std::string()) + ": " +
           finding.what + "\n    Fix: " + finding.fix + "\n";
  }
  const size_t notes = CountOf(check, Severity::Note);
  switch (check.Status()) {
    case 0:
      out += "  Sound: nothing to warn about" +
             (notes > 0 ? " (" + Count(notes, "note") + ")" : std::string()) + ".\n";
      break;
    case 1:
      out += "  " + Count(warnings, "warning") + ": the file may not do what its author meant.\n";
      break;
    default:
      out += "  Fails: Sarnivox.exe would end with exit status " +
             Number(static_cast<int>(check.exitStatus)) + ".\n";
  }
  return out;
}

std::string JsonReport(const ReportedFile& file) {
  const FileCheck& check = file.check;
  std::string out = "{";
  AppendField(out, "file");
  AppendJsonString(out, std::string_view(file.name));
  AppendField(out, "codePage");
  out += Number(check.codePage);
  AppendField(out, "verdict");
  AppendJsonString(out, std::string_view(VerdictWords(check.verdict)));
  AppendField(out, "exitStatus");
  out += Number(static_cast<int>(check.exitStatus));
  AppendField(out, "exitMeaning");
  AppendJsonString(out, std::string_view(ExitStatusMeaning(check.exitStatus)));
  AppendField(out, "openFailureReason");
  out += check.openFailureReason ? Number(*check.openFailureReason) : "null";
  AppendField(out, "debugMessage");
  if (file.debugMessage) {
    AppendJsonString(out, std::string_view(*file.debugMessage));
  } else {
    out += "null";
  }
  if (check.commandWord) {
    AppendText(out, "commandWord", check.commandLine, *check.commandWord);
  } else {
    AppendField(out, "commandWord");
    out += "null";
  }
  if (check.autoStart) {
    AppendText(out, "autoStart", check.commandLine + 1, *check.autoStart);
  } else {
    AppendField(out, "autoStart");
    out += "null";
  }
  AppendField(out, "values");
  out += '[';
  for (const ReceivedValue& value : check.values) {
    if (out.back() != '[') out += ',';
    out += "{\"name\":";
    AppendJsonString(out, std::string_view(value.name));
    out += ",\"line\":" + Number(value.line) + ",\"length\":" + Number(value.text.size()) +
           ",\"text\":";
    AppendJsonString(out, value.text);
    out += ",\"bytes\":";
    AppendJsonString(out, std::string_view(HexBytes(value.bytes)));
    out += '}';
  }
  out += ']';
  AppendField(out, "findings");
  out += '[';
  for (const Finding& finding : check.findings) {
    if (out.back() != '[') out += ',';
    out += "{\"severity\":";
    AppendJsonString(out, std::string_view(SeverityWord(finding.severity)));
    out += ",\"code\":";
    AppendJsonString(out, std::string_view(finding.code));
    out += ",\"line\":" + Number(finding.line) + ",\"what\":";
    AppendJsonString(out, std::string_view(finding.what));
    out += ",\"fix\":";
    AppendJsonString(out, std::string_view(finding.fix));
    out += '}';
  }
  out += ']';
  AppendField(out, "bytesRead");
  out += Number(check.bytesRead);
  AppendField(out, "status");
  out += Number(check.Status());
  out += '}';
  return out;
}

std::string TextSummary(size_t sound, size_t warned, size_t failing) {
  return Count(sound + warned + failing, "file") + ": " + Number(sound) + " sound, " +
         Number(warned) + " with warnings, " + Number(failing) +
         " that Sarnivox.exe would fail on.\n";
}

}  // namespace check
