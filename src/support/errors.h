// Run-time error numbers, the numbered places of the program, and the two
// exceptions that end a run: a numbered run-time error and a user break.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

namespace vist {

// The run-time error numbers this program can report.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int division_by_zero = 11;
inline constexpr int out_of_string_space = 14;
inline constexpr int out_of_paper = 27;
inline constexpr int internal_error = 51;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_error = 57;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int write_protected = 70;
inline constexpr int drive_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int rename_across_disks = 74;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

// The places at which a run can fail, as shown after "at pgm-ctr:" in the
// error report: one number for each statement of the driver and of the
// model that can fail, in steps of ten in the order the run passes them.
// The statements that cannot fail have none, which leaves the gaps at 10
// (the colours and the clearing at the start), 70 (the contract row from
// the contract), 320 (the MO(n) fallback) and 360 (the reset at the end of
// a pass). The numbers are part of what users see and quote: never
// renumber, only add.
enum class Place : std::int16_t {
  first_question = 20,     // "ВВЕДИТЕ p(n), p(n+2) И KKK "
  first_answer = 30,       // the line of p_n, p_n2, kkk
  second_question = 40,    // the system and contract question
  second_answer = 50,      // the line of system_no, contract
  last_file_no = 60,       // last_file_no := 2 * system_no
  kkk_default = 80,        // the default of kkk
  open_four_player = 90,   // opening the four-player table file
  open_three_player = 100, // opening the three-player table file
  headings = 110,          // rows 4 to 6 of the report
  compute_q = 120,         // q before the passes
  read_table_row = 130,    // eleven numbers of one table row
  row_switches = 140,      // sw_a..sw_d, and q at row 4
  mo_n1_resp = 150,
  mo_n1_half = 160,
  k_whist_resp = 170,
  p_check_resp = 180,
  p_n2_prime_resp = 190,
  k_whist_half = 200,
  p_check_half = 210,
  p_n2_prime_half = 220,
  value_lines = 230,           // check values and MO(n+1) of the row
  upper_bound_resp = 240,      // MO(n) of the upper-bound correction
  lower_bound_resp = 250,      // MO(n) of the lower-bound correction
  first_row_resp = 260,        // MO(n) of the first-row correction
  upper_bound_half = 270,
  lower_bound_half = 280,
  first_row_half = 290,
  row_labels = 300,
  half_heading = 310,
  contract_lines = 330,
  contract_headings = 340,
  compute_q_again = 350,       // q at the end of a pass
  close_files = 370,
};

constexpr int place_number(Place place) { return static_cast<int>(place); }

// What an error number means, in a few lower-case words ("file not found"),
// for explanations beside the screen; "" for a number the program never
// raises.
std::string_view error_meaning(int number);

// A numbered run-time error. Low-level operations raise it without a place;
// the statement it happens in adds its place on the way out.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(int number) : number_(number) {}
  RuntimeError(int number, Place place) : number_(number), place_(place) {}

  int number() const { return number_; }
  std::optional<Place> place() const { return place_; }
  void set_place_if_unset(Place place) {
    if (!place_) place_ = place;
  }
  const char* what() const noexcept override { return "vist run-time error"; }

 private:
  int number_;
  std::optional<Place> place_;
};

// The user asked to stop (Ctrl+C), or the keys ran out: the run ends quietly.
class UserBreak : public std::exception {
 public:
  enum class Cause { user, input_ended };
  explicit UserBreak(Cause cause = Cause::user) : cause_(cause) {}
  Cause cause() const { return cause_; }
  const char* what() const noexcept override { return "vist user break"; }

 private:
  Cause cause_;
};

[[noreturn]] inline void raise_error(int number) { throw RuntimeError(number); }

// Runs one statement: an error raised inside without a place gets `place`.
template <class Body>
void at_place(Place place, Body&& body) {
  try {
    body();
  } catch (RuntimeError& e) {
    e.set_place_if_unset(place);
    throw;
  }
}

}  // namespace vist
