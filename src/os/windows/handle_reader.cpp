/*
 * A detached thread reads one byte per request and passes it over through a state block that both
 * sides hold by shared pointer. request() raises a flag and wakes the thread; the thread stores a
 * byte or the end and signals the event; take() collects the byte and resets the event. One mutex
 * guards the flags and the byte slot.
 */
#include "os/windows/handle_reader.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vist::windows {

struct HandleReader::Shared {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE ready = nullptr;  // manual reset
  std::mutex lock;
  std::condition_variable asked_for;
  bool asked = false;
  bool has_byte = false;
  std::uint8_t byte = 0;
  bool ended = false;
  bool abandoned = false;

  Shared() : ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Shared() {
    if (ready != nullptr) CloseHandle(ready);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  void read_on_request() {
    for (;;) {
      {
        // This scope drops the lock before ReadFile, so request(), take() and the destructor do
        // not wait behind a blocked read.
        std::unique_lock<std::mutex> guard(lock);
        asked_for.wait(guard, [this] { return asked || abandoned; });
        if (abandoned) return;
      }
      std::uint8_t got_byte = 0;
      DWORD got = 0;
      const bool ok = ReadFile(input, &got_byte, 1, &got, nullptr) != 0;
      const std::lock_guard<std::mutex> guard(lock);
      asked = false;
      // A pipe whose writer has gone, the end of a file, or a failed read:
      // the keys have ended.
      if (!ok || got == 0) {
        ended = true;
      } else {
        byte = got_byte;
        has_byte = true;
      }
      SetEvent(ready);
      if (ended) return;
    }
  }
};

HandleReader::HandleReader(HANDLE input) : shared_(std::make_shared<Shared>()) {
  shared_->input = input;
  try {
    // The lambda's own copy of the pointer keeps the state and its event alive while the thread
    // runs, even after the HandleReader is destroyed.
    std::thread([shared = shared_] { shared->read_on_request(); }).detach();
  } catch (const std::system_error&) {
    shared_->ended = true;  // no thread to read with: the input is taken as empty
    SetEvent(shared_->ready);
  }
}

HandleReader::~HandleReader() {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->abandoned = true;
  shared_->asked_for.notify_all();
}

void HandleReader::request() {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  // asked stays set until the read returns, and an untaken byte refuses a new read, so the single
  // slot is not overwritten.
  if (shared_->asked || shared_->has_byte || shared_->ended) return;
  shared_->asked = true;
  shared_->asked_for.notify_all();
}

HANDLE HandleReader::ready() const { return shared_->ready; }

HandleReader::Result HandleReader::take(std::uint8_t& byte) {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  if (shared_->has_byte) {
    byte = shared_->byte;
    shared_->has_byte = false;
    ResetEvent(shared_->ready);
    return Result::byte;
  }
  // The event is not reset at the end of input, so later waits return at once.
  return shared_->ended ? Result::ended : Result::none;
}

}  // namespace vist::windows
