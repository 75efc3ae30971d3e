// What the report says about a window the driver met: the confirmation dialog, a message box of
// the program, and the help system's reaction.
#pragma once

#include <windows.h>

#include <string>

#include "tools/uidriver/Report.h"

namespace uidriver {

// `dialog` record; `answer` is how the driver will answer it. Waits at most `waitMs` for the
// focus, which the dialog's thread sets while creating it.
Record DialogRecord(HWND dlg, const std::string& answer, DWORD waitMs);

// `msgbox` record; `dialog` is the confirmation dialog if it was seen (null otherwise). Waits at
// most `waitMs` for the icon to be painted.
Record MessageBoxRecord(HWND box, HWND dialog, DWORD waitMs);

// `helpbox` record without its last field: a new window of another process (the help viewer's
// error box), or a message box of the program itself (`fromProgram`).
Record HelpBoxRecord(HWND box, HWND dialog, bool fromProgram);

}  // namespace uidriver
