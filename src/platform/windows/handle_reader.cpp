#include "platform/windows/handle_reader.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vist::windows {

namespace {
// The reader waits once this much is unread: a source that never runs dry
// (`yes | vist`) must not fill the memory.
constexpr std::size_t max_unread = 64 * 1024;
}  // namespace

struct HandleReader::Shared {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE ready = nullptr;  // manual reset
  std::mutex lock;
  std::condition_variable room;
  std::string bytes;
  bool ended = false;
  bool abandoned = false;

  ~Shared() {
    if (ready != nullptr) CloseHandle(ready);
  }

  void read_all() {
    char buffer[4096];
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(lock);
        room.wait(guard, [this] { return bytes.size() < max_unread || abandoned; });
        if (abandoned) return;
      }
      DWORD got = 0;
      const bool ok = ReadFile(input, buffer, sizeof buffer, &got, nullptr) != 0;
      const std::lock_guard<std::mutex> guard(lock);
      // A pipe whose writer has gone, the end of a file, or any failure of
      // the read: the keys have ended.
      if (!ok || got == 0) ended = true;
      else bytes.append(buffer, got);
      SetEvent(ready);
      if (ended) return;
    }
  }
};

HandleReader::HandleReader(HANDLE input) : shared_(std::make_shared<Shared>()) {
  shared_->input = input;
  shared_->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  try {
    std::thread([shared = shared_] { shared->read_all(); }).detach();
  } catch (const std::system_error&) {
    shared_->ended = true;  // no thread: the input is taken as empty
    SetEvent(shared_->ready);
  }
}

HandleReader::~HandleReader() {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->abandoned = true;
  shared_->room.notify_all();
}

HANDLE HandleReader::ready() const { return shared_->ready; }

bool HandleReader::take(std::string& out) {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  out += shared_->bytes;
  shared_->bytes.clear();
  shared_->room.notify_all();
  if (!shared_->ended) ResetEvent(shared_->ready);
  return shared_->ended;
}

}  // namespace vist::windows
