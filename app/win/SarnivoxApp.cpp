// The single application object, its command map and its run on the Windows ports.
#include "app/win/SarnivoxApp.h"

#include "app/HandlerRun.h"
#include "app/win/WindowsPorts.h"
#include "command/win/StdioCommandFile.h"

CSarnivoxApp theApp;

const AppCommandEntry* CSarnivoxApp::GetCommandMap() const {
  static const AppCommandEntry kCommandMap[] = {
      {ID_HELP, &CWinApp::OnHelp},
      {0, nullptr},
  };
  return kCommandMap;
}

BOOL CSarnivoxApp::InitInstance() {
  WindowsComRuntime com;
  StdioCommandFileOpener files;
  MessageBoxDisplay display;
  BstrStrings wideStrings;
  StartPromptDialogs prompts(*this);
  RunPorts ports{com, files, display, wideStrings, prompts};
  m_nExitCode = static_cast<int>(HandlerRun(GetCommandLineA(), ports));
  return FALSE;
}
