// A Windows helper of the console tests: grow_window CUE PROGRAM starts
// PROGRAM in this console and waits for the file CUE. Once it is there, its
// bytes are typed into the console's input as key events (a CR as Enter),
// as a user types, and then the console's window is grown to 80x25, as a
// user enlarges it; the helper ends with PROGRAM's exit status. Wine's
// console takes its size from the terminal only when it starts, and holds
// the terminal's keys back until a program reads them, so a test cannot do
// either from outside.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void type_keys(const std::string& keys) {
  std::vector<INPUT_RECORD> events;
  for (const char c : keys) {
    INPUT_RECORD event{};
    event.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = event.Event.KeyEvent;
    key.wRepeatCount = 1;
    key.uChar.UnicodeChar = static_cast<wchar_t>(static_cast<unsigned char>(c));
    key.wVirtualKeyCode =
        c == '\r' ? VK_RETURN : static_cast<WORD>(VkKeyScanW(key.uChar.UnicodeChar) & 0xff);
    key.bKeyDown = TRUE;
    events.push_back(event);
    key.bKeyDown = FALSE;
    events.push_back(event);
  }
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  if (!events.empty())
    WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written);
  CloseHandle(input);
}

void grow_window() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output, &info) == 0) return;
  SetConsoleScreenBufferSize(
      output, COORD{std::max<SHORT>(info.dwSize.X, 80), std::max<SHORT>(info.dwSize.Y, 25)});
  const SMALL_RECT window{0, 0, 79, 24};
  SetConsoleWindowInfo(output, TRUE, &window);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr || count != 3) return 125;
  const std::wstring cue = words[1];
  std::wstring command = L"\"" + std::wstring(words[2]) + L"\"";
  LocalFree(words);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0)
    return 126;
  while (GetFileAttributesW(cue.c_str()) == INVALID_FILE_ATTRIBUTES &&
         WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
  }
  std::ifstream file(std::filesystem::path(cue), std::ios::binary);
  type_keys(std::string(std::istreambuf_iterator<char>(file), {}));
  grow_window();

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
