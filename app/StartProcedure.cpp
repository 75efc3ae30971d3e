// The start procedure: installation, required values, configuration, the decision, the start.
// The five parameters are converted afresh for each call and freed when it returns.
#include "app/StartProcedure.h"

#include <array>

namespace {

constexpr char kNotInstalled[] = "NetMeeting not installed, corrupt, or wrong version";
constexpr char kParameterMissing[] = "A non-NULL parameter had no value";
constexpr char kCheckFailed[] = "Unable to check NetMeeting configuration";
constexpr char kStopFailed[] = "Unable to stop running NetMeeting";
constexpr char kUpdateFailed[] = "Unable to update NetMeeting configuration";
constexpr char kStartFailed[] = "NetMeeting did not start";

using contract::IsSuccess;

// One call's five BSTRs, param1 to param5.
using ParameterSet = std::array<OwnedWideString, 5>;

ParameterSet ConvertParameters(const CommandRequest& request, WideStrings& wideStrings) {
  const std::string* narrow[] = {&request.param1, &request.param2, &request.param3, &request.param4,
                                 &request.param5};
  ParameterSet values;
  for (size_t i = 0; i < values.size(); ++i) values[i] = wideStrings.Allocate(*narrow[i]);
  return values;
}

}  // namespace

void CarryOutStop(contract::INetMeetingControl& component, const FailureReporter& reporter) {
  if (!IsSuccess(component.Stop())) reporter.Abort(kStopFailed, RunOutcome::StopFailed);
}

void CarryOutStart(const CommandRequest& request, const StartContext& context) {
  auto& component = context.component;
  const auto& reporter = context.reporter;

  contract::Flag installed = 0;
  if (!IsSuccess(component.IsInstalled(&installed)) || installed == 0) {
    reporter.Abort(kNotInstalled, RunOutcome::NotInstalled);
  }

  if (!HasRequiredValues(request)) reporter.Abort(kParameterMissing, RunOutcome::ParameterMissing);

  contract::Flag configurationMatches = 0;
  {
    const ParameterSet params = ConvertParameters(request, context.wideStrings);
    if (!IsSuccess(component.CheckConfiguration(params[0].Get(), params[1].Get(), params[2].Get(),
                                                params[3].Get(), params[4].Get(),
                                                &configurationMatches))) {
      reporter.Abort(kCheckFailed, RunOutcome::ConfigurationCheckFailed);
    }
  }

  if (configurationMatches == 0) {
    CarryOutStop(component, reporter);
    const ParameterSet params = ConvertParameters(request, context.wideStrings);
    if (!IsSuccess(component.UpdateConfiguration(params[0].Get(), params[1].Get(), params[2].Get(),
                                                 params[3].Get(), params[4].Get()))) {
      reporter.Abort(kUpdateFailed, RunOutcome::UpdateFailed);
    }
  }

  // The prompt is created even for an automatic start: it is the main window while it lives.
  // It goes when this procedure ends, normally or through RunAborted, before the cleanup.
  const auto prompt = context.prompts.Create();
  const bool startNow = IsAutomaticStart(request) || prompt->Ask() == PromptAnswer::Yes;
  if (!startNow) return;

  contract::Flag started = 0;
  if (!IsSuccess(component.Start(&started)) || started == 0) {
    reporter.Abort(kStartFailed, RunOutcome::StartFailed);
  }
}
