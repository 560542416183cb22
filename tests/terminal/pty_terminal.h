// A program run in a pseudo-terminal whose output is fed to libvterm, so
// that tests read back what a terminal emulator shows: the characters and
// colours of the cells, the cursor, the scrollback, the modes it was left in.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vist::testing {

struct ShownCell {
  std::string text;   // UTF-8; a blank for an empty cell
  int fg = -1;        // palette index 0-15, -1 for the default colour
  int bg = -1;
  bool blink = false;
  bool bold = false;
};

class PtyTerminal {
 public:
  PtyTerminal(int rows, int cols);
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts `argv` in `dir` with the pseudo-terminal as its controlling
  // terminal and standard streams, in a UTF-8 locale, TERM xterm-256color,
  // without core dumps; `env` sets (or, with an empty value, unsets) more.
  void start(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::pair<std::string, std::string>>& env = {});

  // For the next start: the terminal cannot be opened by its name, as for
  // a program started by another user (after su) on a terminal it may not
  // open: the program runs as nobody on a terminal only root may open
  // (when the tests run as root), or the terminal's name allows no one.
  void forbid_opening_by_name() { openable_by_name_ = false; }

  // Types bytes, as the keyboard would send them.
  void type(const std::string& bytes);
  // Feeds the program's output into the emulator until `done` holds or
  // the time is up; returns `done()`.
  bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000);
  // Lets output come in for a while.
  void settle(int ms);
  // Waits for the program to end; false if it did not within the time.
  bool wait_exit(int timeout_ms = 5000);
  // The same without reading its output meanwhile (a terminal that takes
  // nothing).
  bool wait_exit_unread(int timeout_ms = 5000);

  // Whether the program sleeps (in a wait: for a key, for the terminal).
  bool program_asleep() const;
  // Typed bytes the program has not read yet. Those just typed count once
  // the terminal has them, a moment after type() returns.
  int unread_input() const;

  // Flow control on the terminal's output (as Ctrl+S and Ctrl+Q with
  // IXON): while stopped, writes to it block.
  void stop_output();
  void resume_output();
  bool exited() const { return exited_; }
  int wait_status() const { return wait_status_; }
  pid_t pid() const { return pid_; }

  // A new size for the terminal and the emulator; the program gets SIGWINCH.
  void resize(int rows, int cols);

  // Read back, rows and columns counted from 1.
  ShownCell cell(int row, int col) const;
  std::string row_text(int row) const;  // trailing blanks removed
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen_used() const { return alternate_screen_used_; }
  // Lines pushed into the scrollback, as text without trailing blanks.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  // Cells changed while the cursor was visible, on rows first_row..last_row.
  int cells_drawn_with_cursor_shown(int first_row, int last_row) const;
  void forget_drawing_record() { drawn_with_cursor_.clear(); }
  // Everything the program wrote.
  const std::string& output() const { return output_; }

  // The line discipline settings of the terminal, as a program sees them.
  termios settings() const;
  // Writes to the terminal as another program (a shell) would.
  void write_as_program(const std::string& bytes);

 private:
  friend struct PtyCallbacks;
  void pump(int timeout_ms);

  int rows_, cols_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool openable_by_name_ = true;
  bool exited_ = false;
  int wait_status_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alternate_screen_used_ = false;
  std::vector<std::string> scrollback_;
  std::vector<int> drawn_with_cursor_;  // rows (from 1) of such cells
  std::string output_;
};

}  // namespace vist::testing
