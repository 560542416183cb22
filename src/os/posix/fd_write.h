// Writing all of a text to a file descriptor; one read or write that does
// not block on a descriptor that does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace vist {

// Waits until `fd` may take more output; false to give up.
using WaitWritable = std::function<bool(int fd)>;

// How each write(2) goes: as the descriptor is set, or never blocking even
// on a descriptor that is (see write_without_blocking).
enum class Writes { as_set, never_blocking };

// Writes every byte, retrying after interruptions and short writes, and
// waiting whenever the descriptor takes no more for now (EAGAIN): by
// poll(2), or by `wait` when given. False when the descriptor refuses (a
// full disk, a closed pipe, a terminal that hung up: errno says why) or
// the wait gave up (errno EAGAIN); what is left is then dropped.
bool write_all(int fd, std::string_view bytes, const WaitWritable& wait = {},
               Writes writes = Writes::as_set);

// write_all, waiting at most `timeout_ms` in all for the descriptor to take
// the bytes: for the last words to a terminal that may take no output.
bool write_within(int fd, std::string_view bytes, int timeout_ms, Writes writes = Writes::as_set);

// One write(2) that does not block, also on a blocking descriptor that is
// shared with others (the standard output a shell gave us): O_NONBLOCK is
// set on the open file description for this call only, and put back
// after it, so that whoever shares it finds it as it was.
ssize_t write_without_blocking(int fd, const void* data, std::size_t size);
// The same for one read(2): EAGAIN when nothing is there by then.
ssize_t read_without_blocking(int fd, void* data, std::size_t size);

}  // namespace vist
