// The run: command line, COM apartment, component, command file, command, cleanup.
// The cleanup order is the reverse of the declaration order of the owners below.
#include "app/HandlerRun.h"

#include <new>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/StartProcedure.h"

namespace {

constexpr char kCoInitializeFailed[] = "CoInitialize failed system error %x";
constexpr char kCoCreateInstanceFailed[] = "CoCreateInstance failed system error %x";

using contract::IsSuccess;

// The apartment exists only once entering it succeeded; leaving it is the owner's close.
using UniqueApartment = base::UniqueCall<ComRuntime, &ComRuntime::Uninitialize>;
// The cleanup's reset of the main-window reference, due however the run ends.
using MainWindowReset = base::UniqueCall<MainWindowReference, &MainWindowReference::Clear>;

RunOutcome CarryOut(const Invocation& invocation, const FailureReporter& reporter,
                    RunPorts& ports) {
  // Destroyed bottom-up: Release, CoUninitialize, main-window reset, and last the file close.
  std::unique_ptr<CommandFile> commandFile;
  const MainWindowReset mainWindowReset(true, {&ports.mainWindow});

  // Every result but 0 is a failure, S_FALSE ("already entered") included, and that path leaves
  // no apartment. Nothing else in this process enters COM, so S_FALSE does not occur here.
  const contract::Result entered = ports.com.Initialize();
  if (!IsSuccess(entered)) {
    return reporter.Fail(FormatFailureText(kCoInitializeFailed, static_cast<uint32_t>(entered)),
                         RunOutcome::ComInitializeFailed);
  }
  const UniqueApartment apartment(true, {&ports.com});

  // A component that reports success without an interface is a failed creation too; one that
  // reports failure hands out no reference, whatever it wrote.
  contract::INetMeetingControl* created = nullptr;
  const contract::Result creation = ports.com.CreateComponent(&created);
  if (!IsSuccess(creation) || created == nullptr) {
    return reporter.Fail(
        FormatFailureText(kCoCreateInstanceFailed, static_cast<uint32_t>(creation)),
        RunOutcome::ComponentCreationFailed);
  }
  const base::UniqueComPointer<contract::INetMeetingControl> component(created);

  commandFile = OpenCommandFile(ports.files, invocation.commandFilePath, reporter);
  const CommandRequest request =
      ReadCommandRequest(*commandFile, invocation.commandFilePath, reporter);

  if (IsStartCommand(request.command)) {
    CarryOutStart(request, {*component.Get(), ports.wideStrings, ports.prompts, reporter});
  } else {
    CarryOutStop(*component.Get(), reporter);
  }
  return RunOutcome::Completed;
}

}  // namespace

RunOutcome HandlerRun(std::string_view commandLine, RunPorts& ports) {
  const auto invocation = InterpretCommandLine(commandLine);
  if (!invocation) return RunOutcome::EmptyCommandLine;
  const FailureReporter reporter(ports.display, invocation->debugMode);
  try {
    return CarryOut(*invocation, reporter, ports);
  } catch (const RunAborted& aborted) {
    return aborted.outcome;
  } catch (const std::bad_alloc&) {
    return RunOutcome::OutOfMemory;
  } catch (const std::length_error&) {
    return RunOutcome::OutOfMemory;
  }
}
