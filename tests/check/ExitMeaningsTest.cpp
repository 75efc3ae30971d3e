// The checker names each exit status as failure/RunOutcome.h's comments do: that header stays
// the one source of the meanings, read here as the README's check reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "check/ExitMeanings.h"

namespace {

TEST(ExitMeanings, AreRunOutcomesComments) {
  std::ifstream header(std::string(SARNIVOX_SOURCE_DIR) + "/failure/RunOutcome.h");
  ASSERT_TRUE(header) << "failure/RunOutcome.h not found";
  const std::regex enumerator(R"(^\s*(\w+)\s*=\s*(\d+),\s*//\s*(.+?)\s*$)");
  std::string line;
  int found = 0;
  while (std::getline(header, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, enumerator)) continue;
    SCOPED_TRACE(match[1].str());
    ++found;
    const auto outcome = static_cast<RunOutcome>(std::stoi(match[2].str()));
    EXPECT_EQ(check::ExitMeaning(outcome), match[3].str());
  }
  EXPECT_EQ(found, 15);
}

}  // namespace
