/*
 * Keeps a terminal showing a Screen: the renderer appends its output to out_, and send() writes
 * that out and empties it. Two flags decide what may be written: begun_ holds from begin() to
 * finish(), and released_ marks a pause within that span, during which flush() and resized() write
 * nothing. release() leaves begun_ set, so that reclaim() can draw everything again.
 */
#include "platform/posix/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/fd_write.h"
#include "platform/too_small.h"

namespace vist {

TerminalDisplay::TerminalDisplay(int fd, const Screen& screen, const GlyphTable& glyphs)
    : fd_(fd), screen_(screen), renderer_(glyphs) {}

TerminalDisplay::~TerminalDisplay() { finish(); }

TerminalSize TerminalDisplay::size() const {
  winsize ws{};
  // A size of zero counts as unknown too; the 80x25 returned then passes the size check.
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool TerminalDisplay::large_enough() const {
  const TerminalSize now = size();
  return now.rows >= Screen::rows && now.cols >= Screen::cols;
}

bool TerminalDisplay::wait_for_size(SignalWatch& signals) {
  bool message_shown = false;
  for (;;) {
    const TerminalSize now = size();
    if (now.rows >= Screen::rows && now.cols >= Screen::cols) {
      if (message_shown) write_all(fd_, "\r\x1b[K");
      return true;
    }
    write_all(fd_, "\r\x1b[K" + too_small_message(now, now.cols));
    message_shown = true;
    // Looks again after a while as well as after each resize: not every
    // terminal sends SIGWINCH to a program that has not drawn yet.
    if (signals.wait_readable(-1, 250) == SignalWatch::Wait::interrupt) {
      // Taken here, or the same Ctrl+C would count again at the next check.
      signals.take_interrupt();
      write_all(fd_, "\r\n");
      return false;
    }
  }
}

void TerminalDisplay::send() {
  write_all(fd_, out_);
  out_.clear();
}

void TerminalDisplay::begin() {
  renderer_.begin(size(), out_);
  send();
  begun_ = true;
  released_ = false;
}

void TerminalDisplay::flush() {
  if (!begun_ || released_) return;
  renderer_.render(screen_, out_);
  send();
}

void TerminalDisplay::finish() {
  if (!begun_) return;
  // After a release() the closing output has already been sent.
  if (!released_) {
    renderer_.render(screen_, out_);
    renderer_.end(screen_, out_);
    send();
  }
  begun_ = false;
}

void TerminalDisplay::release() {
  if (!begun_ || released_) return;
  renderer_.render(screen_, out_);
  renderer_.end(screen_, out_);
  send();
  released_ = true;
}

void TerminalDisplay::reclaim() {
  if (!begun_) return;
  // No check of released_: after a SIGSTOP the process resumes without release() having run.
  released_ = false;
  renderer_.redraw(size(), out_);
  renderer_.render(screen_, out_);
  send();
}

void TerminalDisplay::resized() {
  if (!begun_ || released_) return;
  renderer_.redraw(size(), out_);
  renderer_.render(screen_, out_);
  send();
}

}  // namespace vist
