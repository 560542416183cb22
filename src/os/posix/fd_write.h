// Writing all of a text to a file descriptor.
#pragma once

#include <functional>
#include <string_view>

namespace vist {

// Waits until `fd` may take more output; false to give up.
using WaitWritable = std::function<bool(int fd)>;

// Writes every byte, retrying after interruptions and short writes, and
// waiting whenever the descriptor takes no more for now (a non-blocking
// one, EAGAIN): by poll(2), or by `wait` when given. False when the
// descriptor refuses (a full disk, a closed pipe, a terminal that hung up:
// errno says why) or the wait gave up (errno EAGAIN); what is left is then
// dropped.
bool write_all(int fd, std::string_view bytes, const WaitWritable& wait = {});

// write_all, waiting at most `timeout_ms` in all for the descriptor to take
// the bytes: for the last words to a terminal that may take no output.
bool write_within(int fd, std::string_view bytes, int timeout_ms);

}  // namespace vist
