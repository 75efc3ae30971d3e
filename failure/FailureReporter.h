// The debug-only failure reporter, the one way a run's failures end it, and the formatting of
// their texts. Formatting is done here, not with printf, so a path of any length is shown whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/RunOutcome.h"

// Port: shows one failure text to the user and returns when it is dismissed.
class FailureDisplay {
 public:
  virtual ~FailureDisplay() = default;
  virtual void Show(const std::string& text) = 0;
};

class FailureReporter {
 public:
  FailureReporter(FailureDisplay& display, bool debugMode)
      : m_display(display), m_debugMode(debugMode) {}

  // Shows the text only in debug mode.
  void ReportFailure(const std::string& text) const;

  // Before the component exists nothing needs unwinding: reports, then gives the outcome back
  // for the caller to return.
  [[nodiscard]] RunOutcome Fail(const std::string& text, RunOutcome outcome) const;

  // After the component exists: reports, then ends the run at its one cleanup point.
  [[noreturn]] void Abort(const std::string& text, RunOutcome outcome) const;
  // The same for the ends that show nothing, in debug mode too.
  [[noreturn]] void AbortSilently(RunOutcome outcome) const;

 private:
  FailureDisplay& m_display;
  bool m_debugMode;
};

// Replaces "%s" with `path` and "%x" with `code` in lower-case hexadecimal, no prefix or padding.
std::string FormatFailureText(std::string_view pattern, std::string_view path, uint32_t code = 0);
std::string FormatFailureText(std::string_view pattern, uint32_t code);
