#include "os/web/page_run.h"

#include <string>

#include "frontend/explanation.h"
#include "frontend/glyphs.h"
#include "frontend/run_end.h"
#include "frontend/screen_dump.h"
#include "frontend/screen_renderer.h"
#include "os/web/page.h"
#include "os/web/page_files.h"
#include "os/web/page_keys.h"

namespace vist {
namespace {

// Brings the page's terminal and text up to date.
class PageScreen {
 public:
  explicit PageScreen(const Screen& screen) : screen_(screen), renderer_(glyphs_) {
    renderer_.begin(TerminalSize{Screen::rows, Screen::cols}, pending_);
  }

  void show() {
    renderer_.render(screen_, pending_);
    const std::string text = page_text(screen_);
    vist_page_show(pending_.data(), static_cast<int>(pending_.size()), text.data(),
                   static_cast<int>(text.size()));
    pending_.clear();
  }

 private:
  const Screen& screen_;
  GlyphTable glyphs_;  // the terminal component takes UTF-8
  ScreenRenderer renderer_;
  std::string pending_;
};

}  // namespace

std::string page_text(const Screen& screen) {
  std::string text = screen_dump(screen);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

const char* run_end_name(RunEnd how) {
  switch (how) {
    case RunEnd::normal: return "normal";
    case RunEnd::user_break: return "user_break";
    case RunEnd::input_ended: return "input_ended";
    case RunEnd::runtime_error: return "runtime_error";
  }
  return "normal";
}

RunOutcome page_run() {
  Screen screen;
  PageScreen shown(screen);
  PageKeys keys([&shown] { shown.show(); });
  PageFileOpener files;
  const RunResult result = guarded_run(screen, [&] { return run(screen, keys, files); });
  shown.show();
  const std::string explanation =
      result.outcome ? explain_outcome(*result.outcome) : internal_error_words(result);
  vist_page_run_ended(result.outcome ? run_end_name(result.outcome->how) : "internal_error",
                      explanation.data(), static_cast<int>(explanation.size()));
  return result.outcome.value_or(RunOutcome{});
}

}  // namespace vist

extern "C" int vist_page_run() { return static_cast<int>(vist::page_run().how); }
