// The real binary started over pipes, for the tests that run it as a user
// would: its standard input given whole before it starts, its output and
// error read back, its exit status or the signal that ended it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "golden/golden_screens.h"

namespace vist::testing {

struct Result {
  int status = -1;  // the exit status, or -1 when the binary did not exit
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
};

struct Launch {
  std::string input;               // the whole standard input, there before the start
  std::string dir = golden_tables();
  std::vector<std::string> args;
  int stdin_fd = -1;               // instead of `input`: this descriptor
  int stdout_fd = -1;              // instead of a pipe read back: this descriptor; -2 closed
  bool ignore_sigpipe = false;
  const char* tables_variable = nullptr;  // VIST_TABLES, unset when null
  std::string binary = VIST_BINARY;
  std::vector<std::pair<std::string, std::string>> env;  // more variables
};

// Starts vist with standard input, output and error on the given
// descriptors (-1: closed).
inline pid_t spawn(const Launch& launch, int in, int out, int err) {
  const pid_t child = fork();
  if (child != 0) return child;
  const int fds[3] = {in, out, err};
  for (int target = 0; target < 3; ++target) {
    if (fds[target] < 0) close(target);
    else if (fds[target] != target) dup2(fds[target], target);
  }
  for (int fd = 3; fd < 64; ++fd) close(fd);
  if (launch.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
  if (chdir(launch.dir.c_str()) != 0) _exit(127);
  if (launch.tables_variable != nullptr) setenv("VIST_TABLES", launch.tables_variable, 1);
  else unsetenv("VIST_TABLES");
  for (const auto& [name, value] : launch.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(launch.binary.c_str())};
  for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(launch.binary.c_str(), argv.data());
  _exit(127);
}

inline std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

inline void take_status(int status, Result& result) {
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

inline Result run_vist(const Launch& launch) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  // All the input is there before the program starts (it is far below a
  // pipe's capacity).
  (void)!write(in[1], launch.input.data(), launch.input.size());
  close(in[1]);
  const int stdout_fd = launch.stdout_fd == -1 ? out[1] : launch.stdout_fd == -2 ? -1 : launch.stdout_fd;
  const pid_t child = spawn(launch, launch.stdin_fd >= 0 ? launch.stdin_fd : in[0], stdout_fd, err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Result result;
  result.out = read_all(out[0]);
  result.err = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  take_status(status, result);
  return result;
}

}  // namespace vist::testing
