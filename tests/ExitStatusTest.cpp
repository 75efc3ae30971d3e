// The exit statuses are numbers that administrators' scripts test for: each outcome keeps its
// number, written out here, whatever the names say.
#include <gtest/gtest.h>

#include <string>

#include "failure/RunOutcome.h"

namespace {

struct ExitStatusRow {
  RunOutcome outcome;
  int status;
};

const ExitStatusRow kExitStatuses[] = {
    {RunOutcome::Completed, 0},
    {RunOutcome::EmptyCommandLine, 2},
    {RunOutcome::ComInitializeFailed, 3},
    {RunOutcome::ComponentCreationFailed, 4},
    {RunOutcome::CommandFileOpenFailed, 5},
    {RunOutcome::CommandFileReadFailed, 6},
    {RunOutcome::CommandFileTruncated, 7},
    {RunOutcome::CommandFileWithoutCommand, 8},
    {RunOutcome::NotInstalled, 9},
    {RunOutcome::ParameterMissing, 10},
    {RunOutcome::ConfigurationCheckFailed, 11},
    {RunOutcome::StopFailed, 12},
    {RunOutcome::UpdateFailed, 13},
    {RunOutcome::StartFailed, 14},
    {RunOutcome::OutOfMemory, 15},
};

TEST(ExitStatus, EveryOutcomeKeepsItsNumber) {
  for (const auto& row : kExitStatuses) {
    EXPECT_EQ(static_cast<int>(row.outcome), row.status);
  }
}

// Every status has its words, which the documents and the checker show.
TEST(ExitStatus, EveryOutcomeHasAMeaning) {
  for (const auto& row : kExitStatuses) {
    SCOPED_TRACE(row.status);
    const char* meaning = ExitStatusMeaning(row.outcome);
    ASSERT_NE(meaning, nullptr);
    EXPECT_GT(std::string(meaning).size(), 5u);
  }
}

}  // namespace
