// The error a command file's read raises, with the file-error reason code it carries.
// The platform's own file errors are translated into it where the file is adapted.
#pragma once

#include <cstdint>

struct ReadError {
  uint32_t reason;
};
