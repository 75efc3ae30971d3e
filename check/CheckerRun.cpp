// Parsing the checker's command line, then checking each file in turn (the exit status is the
// worst file's) or the machine.
#include "check/CheckerRun.h"

#include <algorithm>

#include "check/Report.h"

namespace check {

namespace {

std::string CodePageList() {
  std::string list;
  for (const uint32_t page : AnsiCodePages()) {
    list += (list.empty() ? "" : ", ") + std::to_string(page);
  }
  return list;
}

std::optional<uint32_t> ParseCodePage(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(digit - '0');
  }
  return value;
}

CheckerStatus RunMachineCheck(const std::string& name, bool json, CheckerPorts& ports) {
  if (ports.machine == nullptr) {
    ports.output.Error(name +
                       ": --machine reads a Windows machine's registry and files as Sarnivox.exe "
                       "would; it exists in SarnivoxCheck.exe on Windows only.\n");
    return CheckerStatus::UsageError;
  }
  const MachineCheck check = CheckMachine(*ports.machine);
  ports.output.Report(json ? MachineJsonReport(check) + "\n" : MachineTextReport(check));
  return static_cast<CheckerStatus>(check.Status());
}

}  // namespace

std::optional<CheckerOptions> ParseCheckerCommandLine(const std::vector<std::string>& arguments,
                                                      std::string& error) {
  CheckerOptions options;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      if (!optionsEnded && argument == "/?") {
        options.help = true;
        continue;
      }
      options.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--machine") {
      options.machine = true;
    } else if (argument == "--help" || argument == "-h" || argument == "-?") {
      options.help = true;
    } else if (argument == "--codepage" || argument.rfind("--codepage=", 0) == 0) {
      std::string value;
      if (argument == "--codepage") {
        if (i + 1 == arguments.size()) {
          error = "--codepage needs a number, for example --codepage 1252";
          return std::nullopt;
        }
        value = arguments[++i];
      } else {
        value = argument.substr(sizeof "--codepage=" - 1);
      }
      options.codePage = ParseCodePage(value);
      if (!options.codePage) {
        error = "--codepage needs a number, not \"" + value + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + argument;
      return std::nullopt;
    }
  }
  if (options.help) return options;
  // One call answers one question: what the machine does, or what the files do.
  if (options.machine && !options.files.empty()) {
    error =
        "--machine checks this machine and takes no command file; check files in a call "
        "of their own";
    return std::nullopt;
  }
  if (options.machine && options.codePage) {
    error = "--codepage is for command files; --machine reports the machine's own code page";
    return std::nullopt;
  }
  if (options.files.empty() && !options.machine) {
    error = "no command file named";
    return std::nullopt;
  }
  return options;
}

std::string CheckerUsage(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + " [--codepage N] [--json] FILE...\n       " + name +
         " --machine [--json]\n"
         "Tells what Sarnivox.exe will do with each command file: the verdict, the five values "
         "the component receives, the exit status it ends with when every call succeeds, and "
         "the traps the file holds.\n"
         "With --machine, tells instead whether Sarnivox.exe can create the control component "
         "on this machine (Windows only; run it as Sarnivox.exe runs).\n"
         "  --codepage N  read the files in ANSI code page N: " +
         CodePageList() +
         ".\n"
         "  --json        one JSON object per file, in a JSON array; with --machine, one "
         "object.\n"
         "Exit status: 0 every file (or the machine) is sound, 1 warnings, 2 Sarnivox.exe would "
         "fail, 3 a bad command line or an unknown code page.\n";
}

CheckerStatus RunChecker(std::string_view program, const std::vector<std::string>& arguments,
                         CheckerPorts& ports) {
  std::string error;
  const std::optional<CheckerOptions> options = ParseCheckerCommandLine(arguments, error);
  const std::string name(program);
  if (!options) {
    ports.output.Error(name + ": " + error + "\n" + CheckerUsage(program));
    return CheckerStatus::UsageError;
  }
  if (options->help) {
    ports.output.Report(CheckerUsage(program));
    return CheckerStatus::Sound;
  }
  if (options->machine) return RunMachineCheck(name, options->json, ports);
  const uint32_t codePage = options->codePage.value_or(ports.defaultCodePage);
  const auto converter = IsAnsiCodePage(codePage) ? ports.codePages.Open(codePage) : nullptr;
  if (converter == nullptr) {
    ports.output.Error(name + ": code page " + std::to_string(codePage) +
                       (options->codePage ? "" : ", this machine's,") +
                       " is not one the checker can read; it reads the ANSI code pages of "
                       "Windows: " +
                       CodePageList() + ". Name one with --codepage N.\n");
    return CheckerStatus::UsageError;
  }

  int worst = 0;
  size_t counts[3] = {0, 0, 0};
  if (options->json) ports.output.Report("[\n");
  for (size_t i = 0; i < options->files.size(); ++i) {
    const std::string& path = options->files[i];
    const FileCheck check = CheckCommandFile(path, ports.files, *converter);
    std::optional<std::string> debugMessage;
    if (check.debugMessage) debugMessage = ports.systemText.ToUtf8(*check.debugMessage);
    const ReportedFile reported{ports.systemText.ToUtf8(path), std::move(debugMessage), check};
    if (options->json) {
      ports.output.Report(JsonReport(reported) + (i + 1 < options->files.size() ? ",\n" : "\n"));
    } else {
      ports.output.Report((i > 0 ? "\n" : "") + TextReport(reported));
    }
    const int status = check.Status();
    ++counts[status];
    worst = std::max(worst, status);
  }
  if (options->json) {
    ports.output.Report("]\n");
  } else if (options->files.size() > 1) {
    ports.output.Report("\n" + TextSummary(counts[0], counts[1], counts[2]));
  }
  return static_cast<CheckerStatus>(worst);
}

}  // namespace check
