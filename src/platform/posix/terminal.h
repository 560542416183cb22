// The screen shown on a real terminal: the renderer's output written to the
// terminal at every flush, the size check at start-up, redraws after a
// resize or a resume, and the terminal handed back at the end.
#pragma once

#include <string>

#include "console/screen.h"
#include "platform/glyphs.h"
#include "platform/screen_renderer.h"
#include "platform/posix/signals.h"

namespace vist {

class TerminalDisplay : public TerminalClaim {
 public:
  // Shows `screen` on the terminal at `fd`; nothing is written before begin().
  TerminalDisplay(int fd, const Screen& screen, const GlyphTable& glyphs);
  // Finishes when begun and not finished yet.
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // A terminal smaller than 80x25 gets a one-line message naming both
  // sizes, and this waits until it is large enough. False when Ctrl+C
  // ended the wait.
  bool wait_for_size(SignalWatch& signals);

  // Takes over the terminal (see ScreenRenderer::begin).
  void begin();
  // Sends the changes since the last flush; before every key wait.
  void flush();
  // The last changes, then the terminal handed back with the screen left
  // standing (see ScreenRenderer::end).
  void finish();

  void release() override;   // before a suspension or a fatal signal
  void reclaim() override;   // after the resume: everything drawn again
  void resized() override;   // everything drawn again at the new size

  // The terminal's size; 80x25 when it cannot tell.
  TerminalSize size() const;
  bool large_enough() const;

 private:
  void send();

  int fd_;
  const Screen& screen_;
  ScreenRenderer renderer_;
  std::string out_;
  bool begun_ = false;
  bool released_ = false;
};

}  // namespace vist
