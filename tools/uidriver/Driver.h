// Running the program under the driver: the one entry point main needs once the options are
// parsed and the report is open.
#pragma once

#include "tools/uidriver/Options.h"
#include "tools/uidriver/Report.h"

namespace uidriver {

// Starts the program and performs the actions. The report ends with `done` when all were done;
// after a failure, with the error, the windows still on screen and the program's termination.
bool Drive(const Options& options, Report& report);

}  // namespace uidriver
