/*
 * Checks how InputFiles cuts file contents into fields and reads them as numbers, and how it
 * opens, tracks and closes files by number. The reading tests put text into a MemoryFileOpener,
 * open it under a number and read until an error is raised; read_all hands back that error beside
 * the values, so a test can tell a proper end of data from another failure. LoggingOpener replaces
 * the memory files where the order of closes, or a failing read or close, matters. Each test
 * builds its own opener first and InputFiles on top of it, so no state passes between tests and
 * the opener outlives its user.
 */
#include "support/input_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/errors.h"
#include "support/memory_files.h"
#include "support/saved_text.h"

namespace vist {
namespace {

using testing::MemoryFileOpener;

constexpr std::int16_t kFile = 1;

// Gives 0 when the action raises nothing, so a test that expects an error number fails if the
// action succeeds. Exceptions other than RuntimeError pass through and fail the test by
// themselves.
int error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Reads until the first error and returns the numbers read before it; the
// error number goes into `error`.
std::vector<Ext> read_all(InputFiles& files, std::int16_t file_no, int& error) {
  std::vector<Ext> values;
  error = 0;
  // The bound keeps a reader that never reports the end from hanging the test: after 1000 numbers
  // the loop stops with error still 0, which the callers' check for input_past_end then catches.
  // The longest input here holds 200 numbers.
  for (int i = 0; i < 1000; ++i) {
    try {
      values.push_back(files.read_file_number(file_no));
    } catch (const RuntimeError& e) {
      error = e.number();
      break;
    }
  }
  return values;
}

// Uses a new opener and a new InputFiles for each call, so several contents can be tried in one
// test under the same number and name.
std::vector<Ext> read_file(const std::string& content, int& error) {
  MemoryFileOpener opener;
  opener.add_file("T.DAT", content);
  InputFiles files(opener);
  files.open_input_file(kFile, "T.DAT", 128);
  return read_all(files, kFile, error);
}

// One content and the numbers it must give, in order. An empty field and a field that is not a
// number both count as 0, so a 0 in the list means that a field was found there.
struct FieldCase {
  const char* what;
  std::string content;
  std::vector<Ext> values;  // then input past end
};

TEST(InputFilesTest, FieldsSeparatorsAndLineEnds) {
  // The rows fix when a separator makes an empty field. "1,,2" has one between its commas, and
  // "1\r\n\r\n2" has one for its empty line, but a run of bare LFs is passed over and "1\n\n2"
  // gives just 1 and 2. A comma at the very end adds nothing. The literals are split after \x1a
  // because a hex escape takes in every hex digit that follows: "\x1a3" would be one escape, not
  // Ctrl-Z and a 3.
  const FieldCase cases[] = {
      {"two CR LF lines", "1,2,3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
      {"two commas", "1,,2", {1, 0, 2}},
      {"line end after a comma", "1,\r\n2", {1, 0, 2}},
      {"empty CR LF line", "1\r\n\r\n2", {1, 0, 2}},
      {"empty LF line", "1\n\n2", {1, 2}},
      {"CR CR", "1\r\r2", {1, 0, 2}},
      {"LF CR", "1\n\r2", {1, 2}},
      {"LF LF LF LF", "1\n\n\n\n2", {1, 2}},
      {"LF CR LF", "1\n\r\n2", {1, 2}},
      {"line of blanks", "1\r\n   \r\n2", {1, 0, 2}},
      {"line end first", "\r\n1", {0, 1}},
      {"blanks around a comma", "  1   ,   2", {1, 2}},
      {"blank before a line end", "1 \r\n2", {1, 2}},
      {"comma starting a line", "1\r\n,2", {1, 0, 2}},
      {"Tab inside a field", "1\t2", {1}},
      {"blanks around a Tab", "1 \t 2", {1, 2}},
      {"field starting with Tab", "\t1", {0}},
      {"quoted field", "1 \"2\"", {1, 0}},
      {"Ctrl-Z ends the data", "1 2\x1a" "3 4", {1, 2}},
      {"Ctrl-Z right after a field", "7\x1a", {7}},
      {"no line end at the end", "1 2", {1, 2}},
      {"trailing comma", "1,", {1}},
      {"blank, comma, blank", "1 , 2", {1, 2}},
      {"blanks at the end", "1   ", {1}},
      {"empty file", "", {}},
      {"only blanks", "     ", {}},
      {"only Ctrl-Z", "\x1a" "1", {}},
      {"text after the number is dropped", "12abc 3", {12, 3}},
      {"not a number", "abc", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int error = 0;
    EXPECT_EQ(read_file(c.content, error), c.values);
    EXPECT_EQ(error, error::input_past_end);
  }
}

// A field is cut once it holds 255 characters, and what follows is read as a new field. That holds
// for a comma too: 255 x's and ",5" give 0 for the x's, 0 for the empty field before the comma,
// then 5.
TEST(InputFilesTest, FieldEndsAt255Characters) {
  int error = 0;
  // 300 digits: 255, then 45, both more than 18 digits.
  EXPECT_EQ(read_file(std::string(300, '1'), error), (std::vector<Ext>{0, 0}));
  EXPECT_EQ(error, error::input_past_end);

  // The 256th character starts the next field.
  EXPECT_EQ(read_file(std::string(255, 'x') + "42", error), (std::vector<Ext>{0, 42}));
  // The first field takes the 254 x's and the 4, so only the 2 is left for the next one.
  EXPECT_EQ(read_file(std::string(254, 'x') + "42", error), (std::vector<Ext>{0, 2}));
  // A field of exactly 255 characters ends at its comma as usual.
  EXPECT_EQ(read_file(std::string(255, 'x') + ",5", error), (std::vector<Ext>{0, 0, 5}));
}

TEST(InputFilesTest, ReadsAcrossBufferBoundaries) {
  std::string content;
  std::vector<Ext> expected;
  for (int i = 1; i <= 200; ++i) {
    content += std::to_string(i) + (i % 10 == 0 ? "\r\n" : ",");
    expected.push_back(i);
  }
  // The text has 492 digits and 220 separator characters, 712 bytes in all, so numbers and line
  // ends fall across several refills. The assertion guards that premise should the buffer size
  // change.
  ASSERT_GT(content.size(), 3 * InputFiles::buffer_size);
  int error = 0;
  EXPECT_EQ(read_file(content, error), expected);
  EXPECT_EQ(error, error::input_past_end);
}

// Every place of a line break, and of a take-back, relative to the buffer ends.
TEST(InputFilesTest, SeparatorsAcrossBufferBoundaries) {
  const FieldCase cases[] = {
      {"CR LF CR LF", "1\r\n\r\n2 ", {1, 0, 2}},
      {"LF LF LF", "1\n\n\n2 ", {1, 2}},
      {"LF CR then a digit", "1\n\r2 ", {1, 2}},
      {"blank Tab comma", "1 \t,2 ", {1, 2}},
  };
  for (const auto& c : cases) {
    // With a 128-byte buffer, these pads move the boundary from just after the content (120 blanks
    // and at most 7 characters) through each place inside it to 8 blanks before it. The blank that
    // ends each content lets the 2 end at a separator, not at the end of the data.
    for (std::size_t pad = 120; pad <= 136; ++pad) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(pad) + " blanks before");
      int error = 0;
      EXPECT_EQ(read_file(std::string(pad, ' ') + c.content, error), c.values);
      EXPECT_EQ(error, error::input_past_end);
    }
  }
}

TEST(InputFilesTest, EndOfDataAtBufferBoundaries) {
  const std::string first_buffer = std::string(125, ' ') + "1 2";  // exactly 128 bytes
  ASSERT_EQ(first_buffer.size(), InputFiles::buffer_size);
  // Each content puts the end of the data, or a field, right at the 128-byte boundary. In the last
  // row 126 blanks leave room for "12" in the first buffer, and "345" has to be joined to it from
  // the second.
  struct {
    const char* what;
    std::string content;
    std::vector<Ext> values;
  } cases[] = {
      {"file of exactly one buffer", first_buffer, {1, 2}},
      {"Ctrl-Z as the first byte of the second buffer", first_buffer + "\x1a" "3 4", {1, 2}},
      {"Ctrl-Z inside the second buffer", first_buffer + " 3\x1a" "4", {1, 2, 3}},
      {"Ctrl-Z as the last byte of the first buffer",
       std::string(125, ' ') + "1 \x1a" "5 6", {1}},
      {"field across the boundary", std::string(126, ' ') + "12345", {12345}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built here and not through read_file, because the same InputFiles is needed for one more
    // read after the end.
    MemoryFileOpener opener;
    opener.add_file("T.DAT", c.content);
    InputFiles files(opener);
    files.open_input_file(kFile, "T.DAT", 128);
    int error = 0;
    EXPECT_EQ(read_all(files, kFile, error), c.values);
    EXPECT_EQ(error, error::input_past_end);
    // The end stays: reading again finds it again.
    EXPECT_EQ(error_of([&] { files.read_file_number(kFile); }), error::input_past_end);
  }
}

// Notepad's "UTF-8 with BOM" and "Unicode" (UTF-16 with its mark) give the
// numbers of the plain file, by the same field rules: a CR LF empty line is
// still an empty field, a Ctrl-Z still ends the data, and a UTF-16 file is
// cut the same way wherever its 128-byte blocks end.
TEST(InputFilesTest, MarkedFilesReadAsTheirText) {
  // The text comes to 285 characters, so it fills more than two 128-byte blocks at one byte a
  // character and more than four in UTF-16. It ends with a comma and a blank, which add no field.
  std::string long_text;
  std::vector<Ext> long_values;
  for (int i = 1; i <= 60; ++i) {
    long_text += std::to_string(i * 7) + (i % 11 == 0 ? "\r\n" : ", ");
    long_values.push_back(i * 7);
  }
  // 0.25 is a power of two, so the value in the table is exact and can be compared for equality
  // with the one read.
  const FieldCase cases[] = {
      {"the first number", "0.25,1\r\n", {0.25, 1}},
      {"an empty CR LF line", "1\r\n\r\n2", {1, 0, 2}},
      {"Ctrl-Z", "1 2\x1a" "3", {1, 2}},
      {"letters in a field", "1 Ростов 3", {1, 0, 3}},
      {"many blocks", long_text, long_values},
  };
  for (const auto& c : cases) {
    for (const testing::SavedAs as : testing::every_saving) {
      SCOPED_TRACE(std::string(c.what) + ", " + testing::saving_name(as));
      int error = 0;
      EXPECT_EQ(read_file(testing::saved_as(as, c.content), error), c.values);
      EXPECT_EQ(error, error::input_past_end);
    }
  }
}

TEST(InputFilesTest, WatcherSeesEachFieldWhereItStarts) {
  // What the watcher was told about one field. The text is kept as a string of its own, so the
  // record does not depend on how long the field's text stays valid after the call.
  struct Seen {
    std::int16_t file_no;
    std::string text;
    std::uint64_t offset;
    bool operator==(const Seen&) const = default;
  };
  const std::string text = "1,,x2 \r\n\r\n" + std::string(130, ' ') + "7";
  // Offsets count characters of the plain text, so they must be the same for each way of saving.
  // The empty fields are placed at the character that ends them: offset 2 is the second comma and
  // 8 the CR of the empty line. The first ten characters and 130 blanks put the 7 at 140, beyond
  // the first buffer.
  const std::vector<Seen> expected{{2, "1", 0}, {2, "", 2}, {2, "x2", 3}, {2, "", 8},
                                   {2, "7", 140}};
  for (const testing::SavedAs as : testing::every_saving) {
    SCOPED_TRACE(testing::saving_name(as));
    MemoryFileOpener opener;
    opener.add_file("T.DAT", testing::saved_as(as, text));
    InputFiles files(opener);
    std::vector<Seen> seen;
    // Set before the file is opened, so that no field can be missed.
    files.watch_fields([&](std::int16_t file_no, const InputFiles::Field& field) {
      seen.push_back({file_no, std::string(field.text), field.offset});
    });
    files.open_input_file(2, "T.DAT", 128);
    int error = 0;
    EXPECT_EQ(read_all(files, 2, error), (std::vector<Ext>{1, 0, 0, 0, 7}));
    EXPECT_EQ(seen, expected);
  }
}

TEST(InputFilesTest, FilesAreReadIndependently) {
  MemoryFileOpener opener;
  opener.add_file("A.DAT", "1 2 3");
  opener.add_file("B.DAT", "10 20 30");
  InputFiles files(opener);
  files.open_input_file(1, "A.DAT", 128);
  files.open_input_file(2, "B.DAT", 128);
  EXPECT_EQ(files.read_file_number(1), 1);
  EXPECT_EQ(files.read_file_number(2), 10);
  EXPECT_EQ(files.read_file_number(2), 20);
  // File 1 goes on at its own second number, although file 2 was read twice in between.
  EXPECT_EQ(files.read_file_number(1), 2);
}

TEST(InputFilesTest, NameIsCutAndTurnedToCapitals) {
  // The opener holds no files, so each open fails with file_not_found; what counts is the list of
  // names that reached it. The 300-character name arrives cut to 255, and "com3:x" is passed on
  // like an ordinary name.
  MemoryFileOpener opener;
  InputFiles files(opener);
  const std::string long_name = "a" + std::string(299, 'b');
  const std::string cp866_name = "\xa0\xe0.dat";  // Cyrillic letters stay as they are
  EXPECT_EQ(error_of([&] { files.open_input_file(1, "3s4.Dat", 128); }), error::file_not_found);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, long_name, 128); }), error::file_not_found);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, cp866_name, 128); }), error::file_not_found);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, "com3:x", 128); }), error::file_not_found);
  EXPECT_EQ(opener.opened_names(),
            (std::vector<std::string>{"3S4.DAT", "A" + std::string(254, 'B'), "\xa0\xe0.DAT",
                                      "COM3:X"}));
}

TEST(InputFilesTest, BadNamesAreRefusedBeforeTheOpener) {
  MemoryFileOpener opener;
  InputFiles files(opener);
  // Letter case does not matter, nor does text after the colon. The empty name is refused with the
  // same error.
  for (const char* name : {"", "KYBD:", "scrn:", "Null:x", "LPT1:", "lpt2:", "LPT3:FILE",
                           "COM1:", "com2:9600"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { files.open_input_file(1, name, 128); }), error::bad_file_name);
  }
  EXPECT_TRUE(opener.opened_names().empty());
  EXPECT_FALSE(files.is_open(1));
}

TEST(InputFilesTest, NumberAlreadyOpen) {
  MemoryFileOpener opener;
  opener.add_file("3S4.DAT", "1 2");
  InputFiles files(opener);
  files.open_input_file(1, "3S4.DAT", 128);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, "3S4.DAT", 128); }),
            error::file_already_open);
  // The second open is refused before the opener is asked, so only the first name is recorded.
  EXPECT_EQ(opener.opened_names().size(), 1U);
  // The open file goes on where it was.
  EXPECT_EQ(files.read_file_number(1), 1);
  EXPECT_EQ(files.read_file_number(1), 2);
}

TEST(InputFilesTest, ReadFromNumberNotOpen) {
  MemoryFileOpener opener;
  opener.add_file("A.DAT", "1");
  InputFiles files(opener);
  // The same error covers a number never opened, a number other than the open one, and a number
  // closed again.
  EXPECT_EQ(error_of([&] { files.read_file_number(1); }), error::bad_file_mode);
  files.open_input_file(1, "A.DAT", 128);
  EXPECT_EQ(error_of([&] { files.read_file_number(2); }), error::bad_file_mode);
  files.close_file(1);
  EXPECT_EQ(error_of([&] { files.read_file_number(1); }), error::bad_file_mode);
}

TEST(InputFilesTest, FailedOpenLeavesNoEntry) {
  MemoryFileOpener opener;
  opener.fail_open("3S4.DAT", error::path_file_access_error);
  opener.add_file("3S3.DAT", "5");
  InputFiles files(opener);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, "3S4.DAT", 128); }),
            error::path_file_access_error);
  EXPECT_FALSE(files.is_open(1));
  // The number is free for another file.
  files.open_input_file(1, "3S3.DAT", 128);
  EXPECT_EQ(files.read_file_number(1), 5);
}

TEST(InputFilesTest, CloseFreesTheNumber) {
  MemoryFileOpener opener;
  opener.add_file("A.DAT", "1 2");
  InputFiles files(opener);
  files.close_file(3);  // never opened
  files.open_input_file(3, "A.DAT", 128);
  EXPECT_EQ(files.read_file_number(3), 1);
  files.close_file(3);
  files.close_file(3);  // twice
  EXPECT_FALSE(files.is_open(3));
  // Looks at the streams themselves: the number being free would not show that its stream was
  // closed.
  EXPECT_EQ(opener.open_streams(), 0);
  // Opened again, the file starts from its beginning.
  files.open_input_file(3, "A.DAT", 128);
  EXPECT_EQ(files.read_file_number(3), 1);
}

TEST(InputFilesTest, DestructionClosesEverything) {
  // Declared outside the inner block so that its count of open streams can still be read once
  // files is gone.
  MemoryFileOpener opener;
  opener.add_file("A.DAT", "1");
  {
    InputFiles files(opener);
    files.open_input_file(1, "A.DAT", 128);
    files.open_input_file(2, "A.DAT", 128);
    EXPECT_EQ(opener.open_streams(), 2);
  }
  EXPECT_EQ(opener.open_streams(), 0);
}

// Streams that log their closes and can fail them, or fail their reads.
class LoggingOpener : public FileOpener {
 public:
  // Keeps a reference to its opener, which must therefore outlive it. A read gives a single '1'
  // and never reports an end, which is enough for tests that only open and close.
  struct Stream : InputStream {
    Stream(LoggingOpener& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
      // Looked up at each read, so a test sets it before opening: open_input_file already reads to
      // fill its buffer.
      if (owner_.read_error != 0) raise_error(owner_.read_error);
      if (size > 0) buffer[0] = '1';
      return size > 0 ? 1 : 0;
    }
    void close() override {
      // Logged before the failure is raised, so that a failed close appears in the list too.
      owner_.closed.push_back(name_);
      if (name_ == owner_.failing_close) raise_error(error::disk_media_error);
    }
    LoggingOpener& owner_;
    std::string name_;
  };

  // Takes any name, so a failure can come only from the stream's read or close.
  std::unique_ptr<InputStream> open(const std::string& name) override {
    return std::make_unique<Stream>(*this, name);
  }

  std::vector<std::string> closed;
  std::string failing_close;
  int read_error = 0;
};

TEST(InputFilesTest, CloseAllInOrderOfOpeningIgnoringFailures) {
  LoggingOpener opener;
  opener.failing_close = "B";
  InputFiles files(opener);
  files.open_input_file(5, "A", 128);
  files.open_input_file(2, "B", 128);
  files.open_input_file(4, "C", 128);
  files.open_input_file(1, "D", 128);
  files.close_file(4);
  files.close_all_files();
  // C was closed on its own first; the others follow as they were opened, where ascending numbers
  // would have given D, B, A. The failure of B neither reaches the caller nor keeps D from being
  // closed.
  EXPECT_EQ(opener.closed, (std::vector<std::string>{"C", "A", "B", "D"}));
  for (const std::int16_t k : {std::int16_t{1}, std::int16_t{2}, std::int16_t{4}, std::int16_t{5}}) {
    EXPECT_FALSE(files.is_open(k));
  }
  files.close_all_files();  // nothing left to close
  EXPECT_EQ(opener.closed.size(), 4U);
}

TEST(InputFilesTest, FailedCloseRaisesAndFreesTheNumber) {
  LoggingOpener opener;
  opener.failing_close = "B";
  InputFiles files(opener);
  files.open_input_file(2, "B", 128);
  EXPECT_EQ(error_of([&] { files.close_file(2); }), error::disk_media_error);
  EXPECT_FALSE(files.is_open(2));
  // The failed close has already dropped the entry, so this must not close B a second time.
  files.close_all_files();
  EXPECT_EQ(opener.closed, (std::vector<std::string>{"B"}));
}

TEST(InputFilesTest, FailedFirstFillClosesTheFile) {
  LoggingOpener opener;
  opener.read_error = error::disk_media_error;
  InputFiles files(opener);
  EXPECT_EQ(error_of([&] { files.open_input_file(1, "A", 128); }), error::disk_media_error);
  EXPECT_FALSE(files.is_open(1));
  // The opener had already handed out the stream when the first read failed, so the failed open
  // has to close it as well as pass the error on.
  EXPECT_EQ(opener.closed, (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace vist
