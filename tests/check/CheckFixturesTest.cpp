// The checker on its fixture files and on the shipped examples, read from disk as sarnivox-check
// reads them: verdict, exit status, the values the component receives, and the findings.
#include <gtest/gtest.h>

#include "check/CommandFileCheck.h"
#include "check/posix/IconvCodePages.h"
#include "check/posix/PosixCommandFiles.h"

namespace {

using check::Verdict;

struct FixtureCase {
  const char* file;  // under the source tree
  uint32_t codePage;
  Verdict verdict;
  int exitStatus;
  std::vector<std::string> findings;  // the codes, in order
  std::vector<std::u16string> values;
  int status;
};

void PrintTo(const FixtureCase& row, std::ostream* os) { *os << row.file; }

const std::vector<std::u16string> kRecord = {u"Front desk", u"frontdesk@example.org",
                                             u" Reception, ground floor ", u"Building A",
                                             u"+1 555 0100"};
const std::vector<std::u16string> kNone;

const FixtureCase kFixtures[] = {
    // The examples an administrator starts from: sound, the third value's spaces a note.
    {"examples/start.txt", 1252, Verdict::StartAfterAsking, 0, {"param3-white-space"}, kRecord, 0},
    {"examples/autostart.txt", 1252, Verdict::StartAtOnce, 0, {"param3-white-space"}, kRecord, 0},
    {"examples/stop.txt", 1252, Verdict::Stop, 0, {}, kNone, 0},
    {"tests/check/fixtures/sound-start-at-once.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"param3-white-space"},
     kRecord,
     0},
    {"tests/check/fixtures/sound-start-after-asking.txt",
     1252,
     Verdict::StartAfterAsking,
     0,
     {"param3-white-space"},
     kRecord,
     0},
    {"tests/check/fixtures/sound-stop.txt", 1252, Verdict::Stop, 0, {}, kNone, 0},
    // The traps of the issue, each with the one warning that explains it.
    {"tests/check/fixtures/utf8-byte-order-mark.txt",
     1252,
     Verdict::Stop,
     0,
     {"utf8-byte-order-mark"},
     kNone,
     1},
    {"tests/check/fixtures/powershell-utf16.txt",
     1252,
     Verdict::Stop,
     0,
     {"utf16-byte-order-mark"},
     kNone,
     1},
    {"tests/check/fixtures/utf16-without-byte-order-mark.txt",
     1252,
     Verdict::Stop,
     0,
     {"utf16-without-byte-order-mark"},
     kNone,
     1},
    {"tests/check/fixtures/utf8-values.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"utf8-text"},
     {u"Caf\u00c3\u00a9 Z\u00c3\u00bcrich", u"b", u"c", u"d", u"e"},
     1},
    {"tests/check/fixtures/start-with-a-dot.txt",
     1252,
     Verdict::Stop,
     0,
     {"not-start", "lines-after-record"},
     kNone,
     1},
    {"tests/check/fixtures/start-and-value-on-one-line.txt",
     1252,
     Verdict::Stop,
     0,
     {"not-start", "lines-after-record"},
     kNone,
     1},
    {"tests/check/fixtures/line-2-yes.txt",
     1252,
     Verdict::StartAfterAsking,
     0,
     {"line-2-not-1", "param3-white-space"},
     kRecord,
     1},
    {"tests/check/fixtures/cr-only-line-ends.txt",
     1252,
     Verdict::Stop,
     0,
     {"cr-only-line-ends"},
     kNone,
     1},
    {"tests/check/fixtures/ctrl-z-in-last-value.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"param3-white-space", "ctrl-z-in-record"},
     {kRecord[0], kRecord[1], kRecord[2], kRecord[3], u"+1 555 01"},
     1},
    {"tests/check/fixtures/lines-after-the-record.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"param3-white-space", "lines-after-record"},
     kRecord,
     1},
    {"tests/check/fixtures/undefined-bytes-1252.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"undefined-bytes"},
     {u"a", u"x", u"y\u0081z", u"d", u"e"},
     1},
    {"tests/check/fixtures/tab-in-a-value.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"tab-in-value"},
     {u"Front\tdesk", u"b", u"c", u"d", u"e"},
     1},
    {"tests/check/fixtures/nul-in-a-value.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"control-character"},
     {u"a", std::u16string(u"b\0c", 3), u"d", u"e", u"f"},
     1},
    // Shift-JIS is sound in 932. In 1252 its bytes are all characters of 1252, so nothing
    // tells them from text written in 1252: the checker reads what the machine reads.
    {"tests/check/fixtures/shift-jis-932.txt",
     932,
     Verdict::StartAtOnce,
     0,
     {"param3-white-space"},
     {u"\u65e5\u672c", u"\u8868\u793a", u"  \uff76\uff80\uff76\uff85  ", u"x", u"y"},
     0},
    {"tests/check/fixtures/shift-jis-932.txt",
     1252,
     Verdict::StartAtOnce,
     0,
     {"param3-white-space"},
     {u"\u201c\u00fa\u2013{", u"\u2022\\\u017d\u00a6", u"  \u00b6\u00c0\u00b6\u00c5  ", u"x", u"y"},
     0},
    // What Sarnivox.exe fails on.
    {"tests/check/fixtures/ctrl-z-cuts-the-record.txt",
     1252,
     Verdict::Fails,
     7,
     {"record-cut-short"},
     kNone,
     2},
    {"tests/check/fixtures/record-cut-short.txt",
     1252,
     Verdict::Fails,
     7,
     {"record-cut-short"},
     kNone,
     2},
    {"tests/check/fixtures/param4-empty.txt",
     1252,
     Verdict::Fails,
     10,
     {"required-value-empty"},
     {u"a", u"b", u"c", u"", u"e"},
     2},
    {"tests/check/fixtures/empty.txt", 1252, Verdict::Fails, 8, {"no-command"}, kNone, 2},
    {"tests/check/fixtures/blank-lines-only.txt",
     1252,
     Verdict::Fails,
     8,
     {"no-command"},
     kNone,
     2},
    {"tests/check/fixtures/no-such-file.txt", 1252, Verdict::Fails, 5, {"cannot-open"}, kNone, 2},
};

std::vector<std::string> CodesOf(const check::FileCheck& result) {
  std::vector<std::string> codes;
  for (const auto& finding : result.findings) codes.push_back(finding.code);
  return codes;
}

std::vector<std::u16string> TextsOf(const check::FileCheck& result) {
  std::vector<std::u16string> texts;
  for (const auto& value : result.values) texts.push_back(value.text);
  return texts;
}

class FixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, SaysWhatSarnivoxDoes) {
  const FixtureCase& row = GetParam();
  check::PosixCommandFiles files;
  const auto converter = check::IconvCodePages().Open(row.codePage);
  ASSERT_NE(converter, nullptr);
  const check::FileCheck result =
      check::CheckCommandFile(std::string(SARNIVOX_SOURCE_DIR) + "/" + row.file, files, *converter);
  EXPECT_EQ(result.verdict, row.verdict);
  EXPECT_EQ(static_cast<int>(result.exitStatus), row.exitStatus);
  EXPECT_EQ(CodesOf(result), row.findings);
  EXPECT_EQ(TextsOf(result), row.values);
  EXPECT_EQ(result.Status(), row.status);
  for (const auto& finding : result.findings) {
    SCOPED_TRACE(finding.code);
    EXPECT_FALSE(finding.what.empty());
    EXPECT_FALSE(finding.fix.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FixtureTest, testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name = info.param.file;
  name = name.substr(name.rfind('/') + 1);
  name += "_" + std::to_string(info.param.codePage);
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
