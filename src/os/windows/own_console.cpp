/*
 * Finds out whether the console window would vanish with the process, and holds it open until a
 * key press or a break. The window counts as the process's own only if no other process is
 * attached and the parent is named explorer.exe. The caller asks first and waits only on a yes.
 */
#include "os/windows/own_console.h"

#include <tlhelp32.h>

#include <cwchar>
#include <string>

#include "os/windows/handle_write.h"

namespace vist::windows {
namespace {

// The file name of the process that started this one, "" when unknown.
std::wstring parent_name() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more != 0;
       more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  std::wstring name;
  entry.dwSize = sizeof entry;
  // A second walk, because the parent may stand before this process in the list; with no parent id
  // found it is skipped.
  for (BOOL more = Process32FirstW(snapshot, &entry); more != 0 && parent != 0;
       more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == parent) name = entry.szExeFile;
  CloseHandle(snapshot);
  return name;
}

bool is_modifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN ||
         key == VK_RWIN || key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL;
}

}  // namespace

bool console_closes_with_process() {
  DWORD processes[2] = {};
  // Two slots suffice, since the call returns the full count even when the array is too small: a
  // shell plus this process gives 2.
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  return _wcsicmp(parent_name().c_str(), L"explorer.exe") == 0;
}

void wait_before_closing(HANDLE input, HANDLE output, const BreakWatch& breaks) {
  write_all(output, "Press any key to close this window.");
  FlushConsoleInputBuffer(input);
  const HANDLE handles[2] = {input, breaks.event()};
  for (;;) {
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) return;  // a break, or the console is gone
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(input, &record, 1, &got) == 0) return;
    // A key held down before the flush still sends its release afterwards, so only presses count,
    // and a lone Shift or Ctrl does not end the wait.
    if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0 &&
        !is_modifier(record.Event.KeyEvent.wVirtualKeyCode))
      return;
  }
}

}  // namespace vist::windows
