// The one rule for entering COM on a thread, shared by the program's portable run and the
// Windows code that enters for real (base/win/Win32Resources.h).
#pragma once

#include <cstdint>

namespace base {

// Only S_OK (0) counts as entered: this call entered the thread's apartment and owes the one
// CoUninitialize that leaves it. Every other result is a failure, S_FALSE ("this thread had
// entered already") included: these programs are the only ones to enter COM on their main
// thread, so S_FALSE would mean someone else owns the apartment, and the apartment is left
// only by whoever entered it.
constexpr bool EnteredComApartment(int32_t coInitializeResult) { return coInitializeResult == 0; }

}  // namespace base
