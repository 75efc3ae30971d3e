// The driver's one failure signal: an action that cannot be completed. The message becomes the
// report's error line, and the run is abandoned.
#pragma once

#include <stdexcept>

namespace uidriver {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace uidriver
