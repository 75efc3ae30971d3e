// Writing a file's check and the machine check as text and as JSON: the same facts in the same
// order.
#include "check/Report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/TextEscapes.h"
#include "base/TextRules.h"
#include "base/Unicode.h"
#include "check/OpenFailureMeanings.h"
#include "check/Traps.h"

namespace check {

namespace {

// Keys in the order they are set, which is the order the text report gives the same facts in.
using Json = nlohmann::ordered_json;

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

size_t CountOf(const std::vector<Finding>& findings, Severity severity) {
  return static_cast<size_t>(
      std::count_if(findings.begin(), findings.end(),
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

// Members are set one by one into room made for them: the library copies an initializer list,
// and an ordered object copies its members whenever it grows. With a report for every file of a
// folder, those copies cost a tenth of the run.
Json Object(size_t members) {
  Json json = Json::object();
  json.get_ref<Json::object_t&>().reserve(members);
  return json;
}

Json TextJson(uint64_t line, const std::u16string& text) {
  Json json = Object(3);
  json["line"] = line;
  json["length"] = text.size();
  json["text"] = text::Utf8FromUtf16(text);
  return json;
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Each finding as two lines: what it is, on its line of the file if it has one, and the fix.
std::string FindingsText(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& finding : findings) {
    out += "  " + Capitalised(SeverityWord(finding.severity)) +
           (finding.line > 0 ? " (line " + Number(finding.line) + ")" : std::string()) + ": " +
           finding.what + "\n    Fix: " + finding.fix + "\n";
  }
  return out;
}

// The last line of a report: sound, warned (`warned` says what the warnings put at risk), or
// the exit status Sarnivox.exe would end with.
std::string ClosingLine(int status, const std::vector<Finding>& findings, RunOutcome exitStatus,
                        const char* warned) {
  const size_t notes = CountOf(findings, Severity::Note);
  switch (status) {
    case 0:
      return "  Sound: nothing to warn about" +
             (notes > 0 ? " (" + Count(notes, "note") + ")" : std::string()) + ".\n";
    case 1:
      return "  " + Count(CountOf(findings, Severity::Warning), "warning") + ": " + warned + ".\n";
    default:
      return "  Fails: Sarnivox.exe would end with exit status " +
             Number(static_cast<int>(exitStatus)) + ".\n";
  }
}

Json FindingJson(const Finding& finding, bool withLine) {
  Json json = Object(5);
  json["severity"] = SeverityWord(finding.severity);
  json["code"] = finding.code;
  if (withLine) json["line"] = finding.line;
  json["what"] = finding.what;
  json["fix"] = finding.fix;
  return json;
}

// ASCII alone, so the output reads the same whatever code page a console or shell assumes;
// text that is not UTF-8 shows U+FFFD where it is not.
std::string Dumped(const Json& json) {
  return json.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::string TextReport(const ReportedFile& file) {
  const FileCheck& check = file.check;
  const size_t warnings = CountOf(check.findings, Severity::Warning);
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
  out += FindingsText(check.findings);
  out += ClosingLine(check.Status(), check.findings, check.exitStatus,
                     "the file may not do what its author meant");
  return out;
}

std::string JsonReport(const ReportedFile& file) {
  const FileCheck& check = file.check;
  Json values = Json::array();
  for (const ReceivedValue& value : check.values) {
    Json& received = values.emplace_back(Object(5));
    received["name"] = value.name;
    received["line"] = value.line;
    received["length"] = value.text.size();
    received["text"] = text::Utf8FromUtf16(value.text);
    received["bytes"] = text::HexBytes(value.bytes, text::HexCase::Lower, " ");
  }
  Json findings = Json::array();
  for (const Finding& finding : check.findings) findings.push_back(FindingJson(finding, true));
  Json report = Object(13);
  report["file"] = file.name;
  report["codePage"] = check.codePage;
  report["verdict"] = VerdictWords(check.verdict);
  report["exitStatus"] = static_cast<int>(check.exitStatus);
  report["exitMeaning"] = ExitStatusMeaning(check.exitStatus);
  report["openFailureReason"] = OrNull(check.openFailureReason);
  report["debugMessage"] = OrNull(file.debugMessage);
  report["commandWord"] =
      check.commandWord ? TextJson(check.commandLine, *check.commandWord) : Json(nullptr);
  report["autoStart"] =
      check.autoStart ? TextJson(check.commandLine + 1, *check.autoStart) : Json(nullptr);
  report["values"] = std::move(values);
  report["findings"] = std::move(findings);
  report["bytesRead"] = check.bytesRead;
  report["status"] = check.Status();
  return Dumped(report);
}

std::string TextSummary(size_t sound, size_t warned, size_t failing) {
  return Count(sound + warned + failing, "file") + ": " + Number(sound) + " sound, " +
         Number(warned) + " with warnings, " + Number(failing) +
         " that Sarnivox.exe would fail on.\n";
}

namespace {

std::string ScopeWords(const ClassRegistration& registration) {
  return registration.scope == ClassScope::PerUser ? "per user" : "per machine";
}

std::string ViewName(const ClassRegistration& registration) {
  return registration.view == RegistryView::Bits32 ? "32-bit" : "64-bit";
}

const char* UseWords(RegistrationUse use) {
  switch (use) {
    case RegistrationUse::Used:
      return "used";
    case RegistrationUse::Absent:
      return "absent";
    case RegistrationUse::HiddenByPerUser:
      return "hidden by the per-user registration";
    case RegistrationUse::IgnoredWhenElevated:
      return "ignored: this process is elevated";
    case RegistrationUse::OtherView:
      return "present, not read by 32-bit programs";
  }
  return "absent";
}

std::string TypeName(const RegistryValue& value) {
  switch (value.type) {
    case kRegSz:
      return "REG_SZ";
    case kRegExpandSz:
      return "REG_EXPAND_SZ";
    default:
      return "registry type " + Number(value.type);
  }
}

bool IsText(const RegistryValue& value) {
  return value.type == kRegSz || value.type == kRegExpandSz;
}

// What the InprocServer32 path leads to, in a few words.
std::string FileWords(const ClassRegistration& registration) {
  if (!registration.fullPath) return "not looked for: not a full path";
  if (!registration.image) return "not looked for: 32-bit programs do not load it";
  const ImageReading& image = *registration.image;
  switch (image.kind) {
    case ImageReading::Kind::Missing:
      return "does not exist (system error " + Number(image.error) + ")";
    case ImageReading::Kind::Unreadable:
      return "cannot be read (system error " + Number(image.error) + ")";
    case ImageReading::Kind::NotAnImage:
      return "not a PE image";
    case ImageReading::Kind::Image:
      break;
  }
  return "exists, machine " + MachineName(image.machine);
}

const char* FileState(const ClassRegistration& registration) {
  if (!registration.image) return "not looked for";
  switch (registration.image->kind) {
    case ImageReading::Kind::Missing:
      return "missing";
    case ImageReading::Kind::Unreadable:
      return "unreadable";
    case ImageReading::Kind::NotAnImage:
      return "not an image";
    case ImageReading::Kind::Image:
      break;
  }
  return "image";
}

std::string RegistrationText(const ClassRegistration& registration) {
  const ClassKeyReading& reading = registration.reading;
  std::string out = "    " + Capitalised(ScopeWords(registration)) + ", " + ViewName(registration) +
                    " view: " + text::Utf8FromUtf16(registration.key) + ": " +
                    UseWords(registration.use) + "\n";
  if (!reading.present) return out;
  if (!reading.inprocServerKey) {
    out += "      InprocServer32: none\n";
  } else if (!reading.inprocServer) {
    out += "      InprocServer32: no default value\n";
  } else {
    const RegistryValue& server = *reading.inprocServer;
    out += "      InprocServer32 (" + TypeName(server) +
           "): " + (IsText(server) ? QuotedAsIs(server.text, kLongestValueShown) : "not a string") +
           "\n";
    if (registration.serverPath && *registration.serverPath != server.text) {
      out += "      As loaded: " + QuotedAsIs(*registration.serverPath, kLongestValueShown) + "\n";
    }
    out += "      ThreadingModel: " +
           (reading.threadingModel && IsText(*reading.threadingModel)
                ? QuotedAsIs(reading.threadingModel->text)
                : std::string("none")) +
           "\n";
    if (registration.serverPath) out += "      File: " + FileWords(registration) + "\n";
  }
  if (reading.localServerKey) {
    out += "      LocalServer32: " +
           (reading.localServer && IsText(*reading.localServer)
                ? QuotedAsIs(reading.localServer->text, kLongestValueShown)
                : std::string("no path")) +
           "\n";
  }
  return out;
}

Json TextOrNull(const std::optional<RegistryValue>& value) {
  return value && IsText(*value) ? Json(text::Utf8FromUtf16(value->text)) : Json(nullptr);
}

Json RegistrationJson(const ClassRegistration& registration) {
  const ClassKeyReading& reading = registration.reading;
  Json server(nullptr);
  if (reading.inprocServerKey) {
    Json file(nullptr);
    if (registration.serverPath) {
      const ImageReading* image = registration.image ? &*registration.image : nullptr;
      const bool isImage = image != nullptr && image->kind == ImageReading::Kind::Image;
      const bool failed = image != nullptr && (image->kind == ImageReading::Kind::Missing ||
                                               image->kind == ImageReading::Kind::Unreadable);
      file = {{"state", FileState(registration)},
              {"error", failed ? Json(image->error) : Json(nullptr)},
              {"machine", isImage ? Json(image->machine) : Json(nullptr)},
              {"machineName", isImage ? Json(MachineName(image->machine)) : Json(nullptr)}};
    }
    server = {{"type", reading.inprocServer ? Json(TypeName(*reading.inprocServer)) : Json()},
              {"written", TextOrNull(reading.inprocServer)},
              {"path", registration.serverPath ? Json(text::Utf8FromUtf16(*registration.serverPath))
                                               : Json(nullptr)},
              {"fullPath", registration.fullPath},
              {"threadingModel", TextOrNull(reading.threadingModel)},
              {"file", std::move(file)}};
  }
  Json json;
  json["scope"] = ScopeWords(registration);
  json["view"] = ViewName(registration);
  json["key"] = text::Utf8FromUtf16(registration.key);
  json["present"] = reading.present;
  json["use"] = UseWords(registration.use);
  json["inprocServer32"] = std::move(server);
  json["localServer32"] = reading.localServerKey ? TextOrNull(reading.localServer) : Json();
  return json;
}

std::string FontWords(bool doubleByte) {
  return doubleByte ? "double-byte support on: the start dialog takes the system font, and comes "
                      "out larger"
                    : "double-byte support off: the start dialog is drawn in 8 point MS Sans "
                      "Serif";
}

std::string MachineVerdictExplained(const MachineCheck& check) {
  const std::string clsid = text::Utf8FromUtf16(check.clsid);
  if (check.verdict == MachineVerdict::Fails) {
    return "Sarnivox.exe cannot create the control component " + clsid +
           ": it ends with exit status 4 whatever the command file says.";
  }
  for (const ClassRegistration& registration : check.registrations) {
    if (registration.use == RegistrationUse::Used) {
      return "Sarnivox.exe finds the control component " + clsid + " registered " +
             ScopeWords(registration) + " as an in-process server, in " +
             (registration.image ? "an x86 DLL it can load." : "a DLL it looks for by name.");
    }
  }
  return "Sarnivox.exe finds the control component " + clsid + ".";
}

}  // namespace

std::string MachineTextReport(const MachineCheck& check) {
  const size_t warnings = CountOf(check.findings, Severity::Warning);
  std::string out = "This machine: " +
                    std::string(check.verdict == MachineVerdict::Fails
                                    ? "Sarnivox.exe would end with exit status 4"
                                    : "Sarnivox.exe can create the control component") +
                    (warnings > 0 ? ", " + Count(warnings, "warning") : std::string()) + "\n";
  out += "  Verdict: " + std::string(MachineVerdictWords(check.verdict)) + ". " +
         MachineVerdictExplained(check) + "\n";
  out += "  Code page: " + Number(check.codePage) + " (" + FontWords(check.doubleByte) + ")\n";
  out += std::string("  Windows: ") +
         (check.windows64 ? "64-bit; Sarnivox.exe, a 32-bit program, reads the 32-bit registry "
                            "view"
                          : "32-bit, one registry view") +
         "\n";
  out += std::string("  Elevated: ") +
         (check.elevated ? "yes: Windows ignores per-user COM registrations here" : "no") + "\n";
  out += "  The class " + text::Utf8FromUtf16(check.clsid) + ", where Sarnivox.exe looks for it:\n";
  std::string otherView;
  for (const ClassRegistration& registration : check.registrations) {
    (registration.view == RegistryView::Bits32 ? out : otherView) += RegistrationText(registration);
  }
  if (!otherView.empty())
    out += "  What 64-bit programs see, which Sarnivox.exe does not:\n" + otherView;
  if (check.helpFile) {
    out += "  Help file: " + QuotedAsIs(check.helpFile->path, kLongestValueShown) +
           (check.helpFile->exists ? ": present" : ": missing") + "\n";
  } else {
    out += "  Help file: not looked for: Sarnivox.exe is not beside this checker\n";
  }
  out += FindingsText(check.findings);
  out += ClosingLine(check.Status(), check.findings, check.exitStatus,
                     "Sarnivox.exe may not create the component in every run");
  return out;
}

std::string MachineJsonReport(const MachineCheck& check) {
  Json registrations = Json::array();
  for (const ClassRegistration& registration : check.registrations) {
    registrations.push_back(RegistrationJson(registration));
  }
  Json findings = Json::array();
  for (const Finding& finding : check.findings) findings.push_back(FindingJson(finding, false));
  Json report;
  report["check"] = "machine";
  report["codePage"] = check.codePage;
  report["doubleByte"] = check.doubleByte;
  report["windows"] = check.windows64 ? "64-bit" : "32-bit";
  report["elevated"] = check.elevated;
  report["clsid"] = text::Utf8FromUtf16(check.clsid);
  report["registrations"] = std::move(registrations);
  report["helpFile"] = check.helpFile ? Json{{"path", text::Utf8FromUtf16(check.helpFile->path)},
                                             {"exists", check.helpFile->exists}}
                                      : Json(nullptr);
  report["verdict"] = MachineVerdictWords(check.verdict);
  report["exitStatus"] = static_cast<int>(check.exitStatus);
  report["exitMeaning"] = ExitStatusMeaning(check.exitStatus);
  report["findings"] = std::move(findings);
  report["status"] = check.Status();
  return Dumped(report);
}

}  // namespace check
