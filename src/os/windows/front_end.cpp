// The front ends of Windows: keys from the console (its key events) or from
// a pipe or file, a screen written into the console's cells as it changes
// (in the console's own colours when NO_COLOR is set and not empty) or
// dumped as text at the end, files from Windows. Standard handles are
// read and written with ReadFile and WriteFile, so every byte passes as it
// is (no text-mode translation of line ends or of Ctrl+Z).
#include "frontend/front_end.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/colours.h"
#include "console/screen.h"
#include "driver/program.h"
#include "frontend/explanation.h"
#include "frontend/run_end.h"
#include "os/windows/break_watch.h"
#include "os/windows/console_display.h"
#include "os/windows/console_keys.h"
#include "os/windows/files.h"
#include "os/windows/handle_write.h"
#include "os/windows/own_console.h"
#include "os/windows/pipe_keys.h"
#include "os/windows/utf16.h"

namespace vist::front_end {

using windows::write_all;

bool write_output(std::string_view bytes, std::string& reason) {
  if (write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes)) return true;
  const DWORD code = GetLastError();
  reason = windows::reader_went_away(code) ? "" : windows::describe_error(code);
  return false;
}

void write_error(std::string_view text) { write_all(GetStdHandle(STD_ERROR_HANDLE), text); }

namespace {

// The folder of vist.exe when the demo tables lie beside it, as the release
// ZIP has them; "" otherwise.
std::string demo_tables_beside_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  if (GetFileAttributesW((folder + L"3S4.DAT").c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return windows::narrow(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder);
}

// The console's screen buffer when standard output is redirected but the
// keys come from the console (`vist > report.txt`): the dialogue is shown
// there, the text goes to the file.
class ConsoleOutput {
 public:
  ConsoleOutput()
      : handle_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~ConsoleOutput() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  HANDLE handle() const { return windows::is_console(handle_) ? handle_ : nullptr; }

 private:
  HANDLE handle_;
};

}  // namespace

int run(const Options& options) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool keys_from_console = windows::is_console(input);
  const bool screen_to_console = windows::is_console(output);

  Screen screen;
  windows::BreakWatch breaks;
  std::optional<ConsoleOutput> console_output;
  HANDLE display_handle = screen_to_console ? output : nullptr;
  if (!screen_to_console && keys_from_console) {
    console_output.emplace();
    display_handle = console_output->handle();
  }

  // Declared before the display, so that on every way out the display is
  // finished first and the input mode comes back after it.
  std::optional<windows::ConsoleInputMode> input_mode;
  if (keys_from_console) input_mode.emplace(input);
  std::optional<windows::ConsoleDisplay> display;
  if (display_handle != nullptr) {
    const char* no_color = std::getenv("NO_COLOR");
    const RenderStyle style{no_color == nullptr || *no_color == '\0',
                            static_cast<std::uint8_t>(colour::light_cyan)};
    display.emplace(display_handle, screen, breaks, style);
    // Keys typed while the window is too small stay in the console's input
    // for the dialogue, as keys typed ahead of any start do.
    if (!display->wait_for_size()) return 0;
    display->begin();
  }

  std::function<void()> before_wait;
  std::function<void()> resized;
  if (display) {
    before_wait = [&display] { display->flush(); };
    resized = [&display] { display->resized(); };
  }
  std::unique_ptr<KeySource> keys;
  if (keys_from_console)
    keys = std::make_unique<windows::ConsoleKeys>(input, breaks, before_wait, resized);
  else
    keys = std::make_unique<windows::PipeKeys>(input, breaks, before_wait);

  // The tables folder: --tables, else VIST_TABLES, else the current folder.
  const std::string tables = tables_folder(options, std::getenv("VIST_TABLES"));
  windows::WindowsFileOpener files(tables.empty() ? std::nullopt : std::optional(tables));
  const RunResult result = guarded_run(screen, [&] { return vist::run(screen, *keys, files); });

  if (display) display->finish();
  if (keys_from_console && screen_to_console && windows::console_closes_with_process())
    windows::wait_before_closing(input, output, breaks);
  display.reset();
  input_mode.reset();
  keys.reset();

  const int status = end_of_run(options, result, screen, screen_to_console);
  // A first run in a folder without tables: where they are looked for, and
  // where the demo tables are; nothing else is read in their place.
  if (tables.empty() && result.outcome)
    write_error(missing_tables_hint(*result.outcome, demo_tables_beside_program(), Os::windows));
  return status;
}

}  // namespace vist::front_end
