#include "os/web/page_run.h"

#include <cstdint>
#include <string>

#include "frontend/explanation.h"
#include "frontend/glyphs.h"
#include "frontend/key_queue.h"
#include "frontend/run_end.h"
#include "frontend/run_json.h"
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

  void show(int answers) {
    renderer_.render(screen_, pending_);
    const std::string text = page_text(screen_);
    vist_page_show(pending_.data(), static_cast<int>(pending_.size()), text.data(),
                   static_cast<int>(text.size()), answers);
    pending_.clear();
  }

 private:
  const Screen& screen_;
  GlyphTable glyphs_;  // the terminal component takes UTF-8
  ScreenRenderer renderer_;
  std::string pending_;
};

// Answers typed ahead, read as `vist --json` reads a pipe: the bytes, then
// the end of the input.
class TypedKeys : public KeySource {
 public:
  TypedKeys(const char* typed, int length) : queue_(DecoderOptions{DecoderMode::pipe, 0, true}) {
    for (int i = 0; i < length; ++i) queue_.feed(static_cast<std::uint8_t>(typed[i]));
    queue_.end_of_input();
  }

  Key wait_key() override { return queue_.next_key().value_or(Key{KeyKind::end_of_input, 0}); }
  bool take_break() override { return queue_.take_break(); }
  void discard_keys() override { queue_.discard(); }

 private:
  KeyQueue queue_;
};

// The end of a run to the page; after an internal error, its words and no
// figures.
void tell_page(const RunResult& result) {
  const std::string explanation =
      result.outcome ? explain_outcome(*result.outcome) : internal_error_words(result);
  const std::string record = result.outcome ? run_json(*result.outcome) : std::string();
  vist_page_run_ended(result.outcome ? run_end_name(result.outcome->how) : "internal_error",
                      explanation.data(), static_cast<int>(explanation.size()), record.data(),
                      static_cast<int>(record.size()));
}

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
  PageKeys keys([&shown](int answers) { shown.show(answers); });
  PageFileOpener files;
  const RunResult result = guarded_run(screen, [&] { return run(screen, keys, files); });
  // A break abandons the answer being typed with the cursor still shown;
  // over, the run leaves no blinking cursor behind, however it ended.
  screen.hide_cursor();
  shown.show(keys.enters());
  tell_page(result);
  return result.outcome.value_or(RunOutcome{});
}

RunOutcome page_answer(const char* typed, int length) {
  Screen screen;
  TypedKeys keys(typed, length);
  PageFileOpener files;
  const RunResult result = guarded_run(screen, [&] { return run(screen, keys, files); });
  tell_page(result);
  return result.outcome.value_or(RunOutcome{});
}

}  // namespace vist

extern "C" int vist_page_run() { return static_cast<int>(vist::page_run().how); }

extern "C" int vist_page_answer(const char* typed, int length) {
  return static_cast<int>(vist::page_answer(typed, length).how);
}
