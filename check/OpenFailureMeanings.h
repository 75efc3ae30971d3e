// The open failures' reason codes in the checker's words. (The exit statuses' meanings are
// failure/RunOutcome.h's ExitStatusMeaning.)
#pragma once

#include <cstdint>

namespace check {

// What an open failure's reason code says about the file, in plain words; nullptr for a code
// without a plainer reading than its number.
const char* OpenFailureMeaning(uint32_t reason);

}  // namespace check
