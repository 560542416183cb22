// The page's side of the web front end: functions the page's script gives
// the WebAssembly module (web/src/library_vist.js), and the one entry the
// page calls. Plain C declarations, so that the sources using them build
// and are checked like any other.
#pragma once

#include <cstdint>

extern "C" {

// How a wait for keys ended.
enum : int {
  vist_page_keys_ready = 0,  // typed bytes wait to be taken
  vist_page_keys_ended = 1,  // no more keys will come: the run is being ended
  vist_page_keys_break = 2,  // Ctrl+C was typed: a break is recorded
};

// Waits until typed bytes wait, a break is recorded or the keys end,
// without blocking the page (the module is built with Asyncify around this
// import). Returns one of the values above. No timing is needed: the page
// hands over each key event whole, so a lone Esc is known by where its
// event ends.
int vist_page_wait_keys();

// Moves up to `size` of the waiting bytes (UTF-8, as the terminal component
// sends them, Ctrl+C taken out) into `buffer`, in the order typed, all of
// them from one key event of the page (a key, or a paste); returns their
// count, 0 when none wait. `*event_done` becomes 1 when these bytes end
// their event, else 0. Never waits.
int vist_page_take_keys(std::uint8_t* buffer, int size, int* event_done);

// Drops every byte waiting.
void vist_page_drop_keys();

// 1 once for the Ctrl+C typed since the last call, else 0. Never waits.
int vist_page_take_break();

// The screen changed: `terminal` holds the ECMA-48 bytes that bring the
// page's terminal up to date, `text` the whole screen as 25 lines joined by
// line feeds, each without trailing blanks; `answers` counts the answer
// lines the run has taken so far (the Enter keys it got), so that the page
// can tell a screen reader what was answered and what is asked next.
void vist_page_show(const char* terminal, int terminal_length, const char* text, int text_length,
                    int answers);

// The length of the table file `name` (in capitals, NUL-ended), or -1 when
// the page has no file of that name.
int vist_page_file_size(const char* name);

// Copies the first `size` bytes of the table file `name` into `buffer`.
void vist_page_file_read(const char* name, std::uint8_t* buffer, int size);

// The run is over: `how` is "normal", "user_break", "input_ended" or
// "runtime_error"; `explanation` the words beside a run-time error, or "";
// `record` the run's figures as the JSON document `vist --json` writes.
void vist_page_run_ended(const char* how, const char* explanation, int explanation_length,
                         const char* record, int record_length);

// Called by the page: one whole run, the dialogue to the report. Returns
// when the run is over (as a promise to the page, through Asyncify). The
// page starts the next one only after this one has ended.
int vist_page_run();

// The findings of a table file's check: `words` as `vist check` tells a
// file (UTF-8, lines ending in line feeds), `record` as its JSON tells it;
// `fault` 1 when a run of its system would fail or read figures the file
// does not show.
void vist_page_table_checked(const char* words, int words_length, const char* record,
                             int record_length, int fault);

// Called by the page for a table file the user loads: its `length` bytes
// checked as the table file `name` (in any case), as a run would read it.
// The findings come through vist_page_table_checked before it returns.
void vist_page_check_table(const char* name, const char* bytes, int length);

// A sweep's outcome (vist_page_sweep). With `status` 0: for the chart,
// `count` singles, page_sweep_values_per_point for each point in point
// order (vist_page_sweep_values_per_point): the varied answer as stored, the run-time error that ended the
// point's run (0 for none), then for four players and for three, for
// responsible and then half-responsible whist, for contracts 7 to 10:
// Kвист and MO(n) (NaN where the point's run did not end normally); or,
// for a document, `text` as `vist sweep --format json` writes it. With
// `status` 1 (the tables) or 2 (the options), `text` says why in words.
void vist_page_swept(const float* values, int count, int status, const char* text,
                     int text_length);

enum : int { vist_page_sweep_values_per_point = 2 + 2 * 2 * 4 * 2 };

// Called by the page (the Explore panel): the sweep of the arguments after
// "sweep" on the page's table files (`length` bytes, each argument ended by
// a NUL; one answer a range); the figures for the chart, or, when
// `document` is 1, the whole document. The outcome comes through
// vist_page_swept before it returns.
void vist_page_sweep(const char* arguments, int length, int document);

// Called by the page (the form view): one whole run on `length` bytes typed
// ahead, read as a pipe gives them to `vist --json`, then the end of the
// keys; nothing is shown. Never waits, so it may run while vist_page_run
// waits for a key. Its end comes through vist_page_run_ended before it
// returns the run's end (RunEnd as a number).
int vist_page_answer(const char* typed, int length);

}  // extern "C"
