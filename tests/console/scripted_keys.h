// Keys for tests: a script of typed text and special keys, with user
// breaks at chosen points. When the script runs out, the keys end.
//
//   ScriptedKeys keys;
//   keys.type("0.3 0.2 0").enter().type("1 9").enter();
//   keys.press(KeyKind::backspace);
//   keys.user_break();          // typed ahead: seen at the next check
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "console/keys.h"

namespace vist::testing {

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys& type(std::string_view text) {
    for (char ch : text) script_.push_back({Step::key, {KeyKind::character, ch}});
    return *this;
  }
  ScriptedKeys& enter() { return press(KeyKind::enter); }
  ScriptedKeys& press(KeyKind kind) {
    script_.push_back({Step::key, {kind, 0}});
    return *this;
  }
  // A Ctrl+C typed at this point of the script.
  ScriptedKeys& user_break() {
    script_.push_back({Step::brk, {}});
    return *this;
  }
  // Called at every break check, after the scripted breaks: return true to
  // break there (for breaks in the middle of computing and drawing).
  void break_when(std::function<bool()> condition) { condition_ = std::move(condition); }

  Key wait_key() override {
    ++waits_;
    while (!script_.empty() && script_.front().step == Step::brk) script_.pop_front();
    if (script_.empty()) return {KeyKind::end_of_input, 0};
    const Key key = script_.front().key;
    script_.pop_front();
    return key;
  }

  bool take_break() override {
    ++checks_;
    if (!script_.empty() && script_.front().step == Step::brk) {
      script_.pop_front();
      return true;
    }
    return condition_ && condition_();
  }

  void discard_keys() override {
    ++discards_;
    script_.clear();
  }

  int waits() const { return waits_; }
  int checks() const { return checks_; }
  int discards() const { return discards_; }

 private:
  enum class Step { key, brk };
  struct Item {
    Step step;
    Key key;
  };
  std::deque<Item> script_;
  std::function<bool()> condition_;
  int waits_ = 0;
  int checks_ = 0;
  int discards_ = 0;
};

}  // namespace vist::testing
