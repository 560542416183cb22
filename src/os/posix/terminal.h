// The screen shown on a real terminal: the renderer's output written to the
// terminal at every flush, the message and a wait while the terminal is too
// small for the screen (at the start or at any time later), redraws after a
// resize or a resume, and the terminal handed back at the end.
//
// Output never blocks the process: the display writes through a descriptor
// of its own, non-blocking (or, when the terminal cannot be opened by name,
// through standard output, each write made non-blocking for itself), and
// waits for the terminal to take more inside SignalWatch, so that signals
// are acted upon meanwhile. An output that a suspension or a redraw
// overtakes is dropped, never finished late.
//
// Output waits for the terminal as long as it takes, but not after a
// break: from the moment a Ctrl+C is seen while output waits, or the run
// has ended by one, what is still to be written gets the time of the last
// words before a fatal signal, and a terminal that takes none of it in that
// time (stopped by flow control, or by another program) is given up.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "console/screen.h"
#include "frontend/glyphs.h"
#include "frontend/screen_renderer.h"
#include "os/posix/signals.h"

namespace vist {

// A descriptor of its own for the terminal named `path` (non-blocking, so
// that changing that flag leaves alone the descriptors the shell shares),
// or -1. With `same_as` >= 0, only when `path` is the terminal of that
// descriptor.
int open_terminal(const char* path, int same_as = -1);
// The same for the controlling terminal (/dev/tty), when it is the
// terminal of `same_as`.
int open_controlling_terminal(int same_as);

class TerminalDisplay : public TerminalClaim {
 public:
  // Shows `screen` on the terminal at `fd` (which it does not close);
  // nothing is written before start().
  TerminalDisplay(int fd, const Screen& screen, const GlyphTable& glyphs, SignalWatch& signals,
                  RenderStyle style = {});
  // Finishes when started and not finished yet.
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Takes over the terminal (see ScreenRenderer::begin); while it is
  // smaller than 80x25, shows the message and waits. False when Ctrl+C
  // ended that wait (the break is taken); `waited` says whether there was
  // one.
  bool start(bool& waited);
  // Brings the terminal up to date before a key wait; while it is too
  // small, shows the message and waits (Ctrl+C ends the wait and stays
  // recorded for the run to act upon). Keys typed meanwhile stay unread.
  void flush();
  // The last changes, then the terminal handed back with the screen left
  // standing (see ScreenRenderer::end). With `whole`, a terminal too small
  // is waited for first, so that the final screen is shown in full;
  // Ctrl+C gives that up and leaves the message. Without it (the run ended
  // by a break), this is the last words, bounded in time.
  void finish(bool whole);

  void release() override;   // before a suspension or a fatal signal
  void reclaim() override;   // after the resume: everything drawn again
  void resized() override;   // everything drawn again at the new size

  // Whether a write failed (then `error` holds its errno); later output is
  // dropped.
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  TerminalSize size() const;
  // Brings the terminal up to date: the screen, or the message while the
  // terminal is too small (written again only when the size changes).
  void refresh();
  // Waits while the terminal is too small; false when Ctrl+C ended that.
  bool wait_while_too_small();
  // Writes out_; false when a release or redraw overtook it.
  bool send();
  // Waits until the terminal takes more output; false when it is given up.
  bool wait_to_write();
  // The terminal taking nothing after a break: nothing more is written.
  void give_up();

  using Clock = std::chrono::steady_clock;

  int fd_;
  int found_flags_;                // the descriptor's flags as found (F_GETFL)
  const Screen& screen_;
  SignalWatch& signals_;
  ScreenRenderer renderer_;
  std::string out_;
  TerminalSize shown_size_;        // the size drawn for
  int message_lines_ = 0;          // > 0: the too-small message is shown
  bool begun_ = false;
  bool released_ = false;
  bool redraw_ = false;            // everything is to be drawn again
  bool sending_ = false;
  unsigned epoch_ = 0;             // changes when an output in progress goes out of date
  std::optional<Clock::time_point> last_words_by_;  // after a break: output ends by then
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace vist
