// The exit statuses in the checker's words: the meanings of failure/RunOutcome.h, for the report
// (a native test holds them to that header's comments), and the open failures' reason codes.
#pragma once

#include <cstdint>

#include "failure/RunOutcome.h"

namespace check {

// The meaning RunOutcome.h gives the status, as the README's table shows it.
const char* ExitMeaning(RunOutcome outcome);

// What an open failure's reason code says about the file, in plain words; nullptr for a code
// without a plainer reading than its number.
const char* OpenFailureMeaning(uint32_t reason);

}  // namespace check
