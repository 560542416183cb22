// A console window made for this process alone, as a double-click in
// Explorer makes one, closes the moment the process ends, and the report
// with it: such a run waits for a key first.
#pragma once

#include <windows.h>

#include "os/windows/break_watch.h"

namespace vist::windows {

// True when no other process shares the console and the process was
// started by Explorer. A console shared with a shell (cmd, PowerShell, a
// terminal's tab) stays open by itself.
bool console_closes_with_process();

// "Press any key to close this window." at the cursor, then a wait for a
// key press (or Ctrl+C). Keys typed before are dropped: the report is to
// be read first.
void wait_before_closing(HANDLE input, HANDLE output, const BreakWatch& breaks);

}  // namespace vist::windows
