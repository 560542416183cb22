#include "os/windows/break_watch.h"

namespace vist::windows {
namespace {

// The only state the handler touches. The event is made once and lives as
// long as the process, so that a handler still running while a watch ends
// never signals a closed handle.
std::atomic<bool> break_recorded{false};
HANDLE break_event() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI on_control(DWORD control) {
  switch (control) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      break_recorded.store(true);
      SetEvent(break_event());
      return TRUE;
    default:
      // Closing the window, logging off, shutting down: the default ends the
      // process, and the console goes with it.
      return FALSE;
  }
}

}  // namespace

BreakWatch::BreakWatch() : recorded_(break_recorded), event_(break_event()) {
  // The event is made before the handler can need it.
  recorded_.store(false);
  ResetEvent(event_);
  SetConsoleCtrlHandler(on_control, TRUE);
}

BreakWatch::~BreakWatch() { SetConsoleCtrlHandler(on_control, FALSE); }

HANDLE BreakWatch::event() const { return event_; }

bool BreakWatch::pending() const { return recorded_.load(); }

bool BreakWatch::take() {
  // The event first: a break coming in between is then either taken now
  // or still recorded, never recorded with the event cleared.
  ResetEvent(event_);
  return recorded_.exchange(false);
}

}  // namespace vist::windows
