#include "os/posix/tty_keys.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vist {
namespace {

termios raw_settings(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

RawInput::RawInput(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) return;
  saved_ok_ = true;
  crash_care::restore_settings(fd_, saved_);
  const cc_t erase = saved_.c_cc[VERASE];
  erase_ = erase == _POSIX_VDISABLE ? 0 : static_cast<std::uint8_t>(erase);
  reclaim();
}

RawInput::~RawInput() {
  release();
  if (saved_ok_) crash_care::no_settings();
}

void RawInput::release() {
  // TCSANOW: the output settings are never changed, so there is nothing to
  // drain, and a terminal that takes no output cannot hold this up.
  // Type-ahead stays for whoever reads next.
  if (saved_ok_) tcsetattr(fd_, TCSANOW, &saved_);
}

void RawInput::reclaim() {
  if (!saved_ok_) return;
  const termios raw = raw_settings(saved_);
  tcsetattr(fd_, TCSANOW, &raw);
  // Counted after the change: a byte that comes in between is then taken
  // as typed ahead, which errs the harmless way (a Ctrl+J as Enter).
  int waiting = 0;
  cooked_left_ = (saved_.c_iflag & ICRNL) != 0 && ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
}

bool RawInput::take_cooked_byte() {
  if (cooked_left_ == 0) return false;
  --cooked_left_;
  return true;
}

}  // namespace vist
