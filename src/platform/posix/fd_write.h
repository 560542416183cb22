// Writing all of a text to a file descriptor.
#pragma once

#include <string_view>

namespace vist {

// Writes every byte, retrying after interruptions and short writes. False
// when the descriptor refuses (a closed pipe, a terminal that hung up);
// what is left is then dropped.
bool write_all(int fd, std::string_view bytes);

}  // namespace vist
