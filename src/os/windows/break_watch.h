// Ctrl+C and Ctrl+Break, the user break. A console delivers both to a
// control handler, on a thread of its own, at any time: the handler only
// records the break and signals an event, and the main line takes the
// record at its next check, as the break's timing asks.
#pragma once

#include <windows.h>

#include <atomic>

namespace vist::windows {

class BreakWatch {
 public:
  // Installs the handler; a break recorded before this is forgotten.
  BreakWatch();
  // Removes it.
  ~BreakWatch();
  BreakWatch(const BreakWatch&) = delete;
  BreakWatch& operator=(const BreakWatch&) = delete;

  // Signalled while a break is recorded: waits include it to wake at once.
  HANDLE event() const;
  bool pending() const;
  // True once for each recorded break, which it clears.
  bool take();

 private:
  // The process's record, which the handler sets, and its event.
  std::atomic<bool>& recorded_;
  HANDLE event_;
};

}  // namespace vist::windows
