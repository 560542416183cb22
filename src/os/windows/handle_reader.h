// The bytes of a pipe or a file, one at a time and only when asked for,
// read on a thread of its own so that a wait for them can wake on a break
// as well: a ReadFile on an anonymous pipe cannot be waited for together
// with anything else, and wine refuses PeekNamedPipe on its host's pipes.
// Nothing is read ahead, so what the run does not need is left for the
// next reader (`(vist & more) < keys.txt`).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

namespace vist::windows {

class HandleReader {
 public:
  explicit HandleReader(HANDLE input);
  // A thread still blocked in a read is left to end with the process; it
  // touches nothing of this object.
  ~HandleReader();
  HandleReader(const HandleReader&) = delete;
  HandleReader& operator=(const HandleReader&) = delete;

  // Asks for the next byte, unless it is asked for or there already.
  void request();
  // Signalled while a byte or the end of the input waits to be taken.
  HANDLE ready() const;

  enum class Result { none, byte, ended };
  // The byte that came, the end of the input (again and again), or none yet.
  Result take(std::uint8_t& byte);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vist::windows
