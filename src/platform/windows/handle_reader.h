// The bytes of a pipe or a file, read on a thread of its own so that a
// wait for them can wake on a break as well: a ReadFile on an anonymous
// pipe cannot be waited for together with anything else, and wine refuses
// PeekNamedPipe on the pipes of its host.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace vist::windows {

class HandleReader {
 public:
  // Starts reading `input` at once.
  explicit HandleReader(HANDLE input);
  // A thread still blocked in a read is left to end with the process; it
  // touches nothing of this object.
  ~HandleReader();
  HandleReader(const HandleReader&) = delete;
  HandleReader& operator=(const HandleReader&) = delete;

  // Signalled while bytes or the end of the input wait to be taken.
  HANDLE ready() const;
  // Appends the bytes read so far to `out`; true once the input has ended
  // and every byte before the end has been taken.
  bool take(std::string& out);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vist::windows
