// The checker as a program: its command line, its exit status over several files, the JSON
// array, the refusals of a bad command line and of a code page it cannot read, and the machine
// check: its statuses, its refusal to mix with files, and its absence natively.
#include <gtest/gtest.h>

#include "CheckSupport.h"
#include "FakeMachine.h"
#include "check/CheckerRun.h"
#include "check/CommandFileCheck.h"
#include "check/posix/IconvCodePages.h"

namespace {

using check::CheckerStatus;
using testing_support::MemoryCommandFiles;

class RecordingOutput : public check::CheckerOutput {
 public:
  void Report(std::string_view text) override { report += text; }
  void Error(std::string_view text) override { error += text; }
  std::string report;
  std::string error;
};

class SameText : public check::SystemText {
 public:
  std::string ToUtf8(std::string_view text) const override { return std::string(text); }
};

// Opens only the code pages it is given, to show which one the run asked for.
class OnlyCodePages : public check::CodePages {
 public:
  explicit OnlyCodePages(std::vector<uint32_t> pages) : m_pages(std::move(pages)) {}
  std::unique_ptr<check::CodePageConverter> Open(uint32_t codePage) const override {
    opened.push_back(codePage);
    if (std::find(m_pages.begin(), m_pages.end(), codePage) == m_pages.end()) return nullptr;
    return check::IconvCodePages().Open(codePage);
  }
  mutable std::vector<uint32_t> opened;

 private:
  std::vector<uint32_t> m_pages;
};

struct CheckerInvocation {
  MemoryCommandFiles files;
  OnlyCodePages codePages{{1252, 932}};
  SameText names;
  RecordingOutput output;

  CheckerInvocation() {
    files.Add("sound.txt", "stop\r\n");
    files.Add("warned.txt", "start.\r\n");
    files.Add("failing.txt", "");
  }
  CheckerStatus operator()(std::vector<std::string> arguments, uint32_t defaultCodePage = 1252) {
    check::CheckerPorts ports{files, codePages, names, output, defaultCodePage, machine};
    return check::RunChecker("sarnivox-check", arguments, ports);
  }
  const check::MachinePort* machine = nullptr;  // natively there is none
};

struct StatusCase {
  std::vector<std::string> files;
  CheckerStatus status;
};

TEST(CheckerRun, EndsWithTheWorstFilesStatus) {
  const StatusCase kCases[] = {
      {{"sound.txt"}, CheckerStatus::Sound},
      {{"warned.txt"}, CheckerStatus::Warnings},
      {{"failing.txt"}, CheckerStatus::WouldFail},
      {{"sound.txt", "warned.txt"}, CheckerStatus::Warnings},
      {{"failing.txt", "sound.txt", "warned.txt"}, CheckerStatus::WouldFail},
      {{"missing.txt"}, CheckerStatus::WouldFail},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.files.front());
    CheckerInvocation run;
    EXPECT_EQ(run(row.files), row.status);
    EXPECT_TRUE(run.output.error.empty()) << run.output.error;
  }
}

TEST(CheckerRun, ReportsEachFileAndSumsThemUp) {
  CheckerInvocation run;
  run({"sound.txt", "warned.txt", "failing.txt"});
  EXPECT_EQ(run.output.report.find("sound.txt: stop, exit status 0\n"), 0u);
  EXPECT_NE(run.output.report.find("\nwarned.txt: stop, exit status 0, 1 warning\n"),
            std::string::npos);
  EXPECT_NE(run.output.report.find("\nfailing.txt: fails, exit status 8\n"), std::string::npos);
  EXPECT_NE(run.output.report.find(
                "\n3 files: 1 sound, 1 with warnings, 1 that Sarnivox.exe would fail on.\n"),
            std::string::npos);
}

TEST(CheckerRun, JsonIsOneArrayWithOneObjectALine) {
  CheckerInvocation run;
  run({"--json", "sound.txt", "failing.txt"});
  const std::string& out = run.output.report;
  ASSERT_EQ(out.rfind("[\n{\"file\":\"sound.txt\",", 0), 0u) << out;
  EXPECT_NE(out.find("},\n{\"file\":\"failing.txt\","), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "}\n]\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

TEST(CheckerRun, ReadsInTheDefaultCodePageUnlessTold) {
  CheckerInvocation run;
  run({"sound.txt"}, 932);
  run({"--codepage", "1252", "sound.txt"}, 932);
  run({"--codepage=1252", "sound.txt"}, 932);
  EXPECT_EQ(run.codePages.opened, (std::vector<uint32_t>{932, 1252, 1252}));
}

struct UsageCase {
  const char* why;
  std::vector<std::string> arguments;
  uint32_t defaultCodePage;
  const char* message;
};

TEST(CheckerRun, RefusesWhatItCannotUseWithStatus3) {
  const UsageCase kCases[] = {
      {"no file", {"--json"}, 1252, "no command file named"},
      {"an unknown option", {"--jsn", "sound.txt"}, 1252, "unknown option --jsn"},
      {"a code page not a number",
       {"--codepage", "latin1", "sound.txt"},
       1252,
       "--codepage needs a number, not \"latin1\""},
      {"a code page without its number",
       {"sound.txt", "--codepage"},
       1252,
       "--codepage needs a number"},
      {"UTF-8 is no ANSI code page",
       {"--codepage", "65001", "sound.txt"},
       1252,
       "code page 65001 is not one the checker can read"},
      {"an ANSI code page this platform lacks",
       {"--codepage", "1251", "sound.txt"},
       1252,
       "code page 1251 is not one the checker can read"},
      {"a machine in a code page the checker lacks",
       {"sound.txt"},
       65001,
       "code page 65001, this machine's, is not one"},
      {"the machine check with a file",
       {"--machine", "sound.txt"},
       1252,
       "--machine checks this machine and takes no command file"},
      {"a file, then the machine check",
       {"sound.txt", "--json", "--machine"},
       1252,
       "--machine checks this machine and takes no command file"},
      {"the machine check in a code page",
       {"--machine", "--codepage", "932"},
       1252,
       "--codepage is for command files"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    CheckerInvocation run;
    EXPECT_EQ(run(row.arguments, row.defaultCodePage), CheckerStatus::UsageError);
    EXPECT_NE(run.output.error.find(row.message), std::string::npos) << run.output.error;
    EXPECT_TRUE(run.output.report.empty());
  }
}

TEST(CheckerRun, TheMachineCheckExistsOnWindowsOnly) {
  for (const auto& arguments :
       {std::vector<std::string>{"--machine"}, std::vector<std::string>{"--machine", "--json"}}) {
    CheckerInvocation run;
    EXPECT_EQ(run(arguments), CheckerStatus::UsageError);
    EXPECT_EQ(run.output.error,
              "sarnivox-check: --machine reads a Windows machine's registry and files as "
              "Sarnivox.exe would; it exists in SarnivoxCheck.exe on Windows only.\n");
    EXPECT_TRUE(run.output.report.empty());
    EXPECT_TRUE(run.codePages.opened.empty());
  }
}

struct MachineStatusCase {
  const char* why;
  void (*arrange)(testing_support::FakeMachine&);
  CheckerStatus status;
};

TEST(CheckerRun, TheMachineCheckEndsWithTheMachinesStatus) {
  using check::ClassScope;
  using check::RegistryView;
  const MachineStatusCase kCases[] = {
      {"registered per machine",
       [](testing_support::FakeMachine& m) {
         m.Register({ClassScope::PerMachine, RegistryView::Bits32});
       },
       CheckerStatus::Sound},
      {"registered for this user alone",
       [](testing_support::FakeMachine& m) {
         m.Register({ClassScope::PerUser, RegistryView::Bits32});
       },
       CheckerStatus::Warnings},
      {"not registered", [](testing_support::FakeMachine&) {}, CheckerStatus::WouldFail},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.why);
    testing_support::FakeMachine machine;
    row.arrange(machine);
    for (const bool json : {false, true}) {
      CheckerInvocation run;
      run.machine = &machine;
      std::vector<std::string> arguments{"--machine"};
      if (json) arguments.push_back("--json");
      EXPECT_EQ(run(arguments), row.status);
      EXPECT_TRUE(run.output.error.empty()) << run.output.error;
      const std::string& out = run.output.report;
      if (json) {
        EXPECT_EQ(out.rfind("{\"check\":\"machine\",", 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1);
      } else {
        EXPECT_EQ(out.rfind("This machine: ", 0), 0u) << out;
      }
    }
  }
}

TEST(CheckerRun, HelpShowsTheUsage) {
  for (const char* option : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(option);
    CheckerInvocation run;
    EXPECT_EQ(run({option}), CheckerStatus::Sound);
    EXPECT_EQ(run.output.report.rfind("Usage: sarnivox-check [--codepage N] [--json] FILE...\n"
                                      "       sarnivox-check --machine [--json]\n",
                                      0),
              0u);
  }
}

TEST(CheckerRun, TakesNamesThatLookLikeOptionsAfterTwoDashes) {
  for (const char* name : {"--json", "/?"}) {
    SCOPED_TRACE(name);
    CheckerInvocation run;
    run.files.Add(name, "stop\r\n");
    EXPECT_EQ(run({"--", name}), CheckerStatus::Sound);
    EXPECT_EQ(run.output.report.rfind(std::string(name) + ": stop", 0), 0u) << run.output.report;
  }
}

}  // namespace
