// The final screen of a run drawn once on a blank terminal: the yardstick
// of what the terminal front end writes for the whole run.
//
//   cd examples && printf '0.3 0.2 0\n1 9\n' | bench_final_screen > out
//
// Runs the program in-process, keys from standard input and the table files
// of the current directory, then sends the final screen through the
// terminal renderer once, with the same start and end a real run has (an
// 80x25 terminal, UTF-8), to standard output. Standard error gets the sizes
// of the three parts.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/screen.h"
#include "driver/program.h"
#include "frontend/glyphs.h"
#include "frontend/screen_dump.h"
#include "frontend/screen_renderer.h"
#include "os/posix/files.h"
#include "os/posix/stream_keys.h"

int main() {
  vist::Screen screen;
  vist::PipeKeys keys(STDIN_FILENO);
  vist::PosixFileOpener files;
  vist::run(screen, keys, files);

  const vist::GlyphTable glyphs;
  vist::ScreenRenderer renderer(glyphs);
  std::string out;
  renderer.begin(vist::TerminalSize{}, out);
  const std::size_t begin_bytes = out.size();
  renderer.render(screen, out);
  const std::size_t screen_bytes = out.size() - begin_bytes;
  renderer.end(screen, out);
  const std::size_t end_bytes = out.size() - begin_bytes - screen_bytes;

  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "start %zu, screen %zu, end %zu bytes\n", begin_bytes, screen_bytes,
               end_bytes);
  return 0;
}
