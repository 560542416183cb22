#include "frontend/key_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace vist {
namespace {

const DecoderOptions pipe_mode{DecoderMode::pipe, 0, true};

void feed(KeyQueue& queue, const std::string& bytes) {
  for (char c : bytes) queue.feed(static_cast<std::uint8_t>(c));
}

// What next_key hands out now: characters as themselves, "-" for nothing
// yet, OTHER and EOI.
std::string next(KeyQueue& queue) {
  const auto key = queue.next_key();
  if (!key) return "-";
  switch (key->kind) {
    case KeyKind::character: return std::string(1, key->ch);
    case KeyKind::enter: return "ENTER";
    case KeyKind::other: return "OTHER";
    case KeyKind::end_of_input: return "EOI";
    default: return "?";
  }
}

TEST(KeyQueue, ABreakCountsOnlyWhenTheKeysBeforeItAreTaken) {
  KeyQueue queue(pipe_mode);
  feed(queue, "1\x03" "2");
  EXPECT_FALSE(queue.take_break());
  EXPECT_EQ(next(queue), "1");
  EXPECT_FALSE(queue.take_break());
  // The break's turn: recorded, and `other` until it is taken.
  EXPECT_EQ(next(queue), "OTHER");
  EXPECT_EQ(next(queue), "OTHER");
  EXPECT_TRUE(queue.take_break());
  EXPECT_FALSE(queue.take_break());
  EXPECT_EQ(next(queue), "2");
  EXPECT_EQ(next(queue), "-");
}

TEST(KeyQueue, TheEndOfInputComesAfterEveryKeyAndStays) {
  KeyQueue queue(pipe_mode);
  EXPECT_EQ(next(queue), "-");
  feed(queue, "9");
  queue.end_of_input();
  EXPECT_TRUE(queue.ended());
  feed(queue, "x");  // nothing after the end counts
  EXPECT_EQ(next(queue), "9");
  EXPECT_EQ(next(queue), "ENTER");  // the unterminated answer
  EXPECT_EQ(next(queue), "EOI");
  EXPECT_EQ(next(queue), "EOI");
}

TEST(KeyQueue, DiscardDropsKeysBreaksAndAnOpenSequence) {
  KeyQueue queue(pipe_mode);
  feed(queue, "12\x03" "3\x1b[");
  queue.discard();
  EXPECT_EQ(next(queue), "-");
  feed(queue, "D4");  // the rest of the dropped sequence is a plain D
  EXPECT_EQ(next(queue), "D");
  EXPECT_EQ(next(queue), "4");
  EXPECT_FALSE(queue.take_break());
}

TEST(KeyQueue, EventsPushedFromElsewhereKeepTheirPlace) {
  KeyQueue queue(pipe_mode);
  feed(queue, "a");
  queue.push(KeyEvent{true, Key{}});
  queue.push(KeyEvent{false, Key{KeyKind::character, 'b'}});
  EXPECT_EQ(next(queue), "a");
  EXPECT_EQ(next(queue), "OTHER");
  EXPECT_TRUE(queue.take_break());
  EXPECT_EQ(next(queue), "b");
}

}  // namespace
}  // namespace vist
