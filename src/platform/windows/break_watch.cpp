#include "platform/windows/break_watch.h"

#include <atomic>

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

BreakWatch::BreakWatch() {
  break_event();  // made before the handler can need it
  break_recorded.store(false);
  ResetEvent(break_event());
  SetConsoleCtrlHandler(on_control, TRUE);
}

BreakWatch::~BreakWatch() { SetConsoleCtrlHandler(on_control, FALSE); }

HANDLE BreakWatch::event() const { return break_event(); }

bool BreakWatch::pending() const { return break_recorded.load(); }

bool BreakWatch::take() {
  // The event first: a break coming in between is then either taken now
  // or still recorded, never recorded with the event cleared.
  ResetEvent(break_event());
  return break_recorded.exchange(false);
}

}  // namespace vist::windows
