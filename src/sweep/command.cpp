/*
 * Prepares the sweep command and draws its progress line. start_sweep goes from arguments to
 * options, to a plan, to a prepared Sweep, and stops at the first step that fails, with a status
 * set; the caller has a sweep to run only if start.sweep is set, which help leaves empty too.
 * SweepProgress measures from its construction and remembers the widest line it drew, so that
 * shorter lines and clear() can blank it out.
 */
#include "sweep/command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "frontend/front_end.h"
#include "frontend/options.h"

namespace vist {

SweepStart start_sweep(const std::vector<std::string_view>& arguments,
                       const std::function<std::unique_ptr<FileOpener>(const std::string&)>& open_folder) {
  SweepStart start;
  start.options = parse_sweep_options(arguments);
  switch (start.options.action) {
    case SweepOptions::Action::help: {
      std::string reason;
      if (front_end::write_output(sweep_help_text(), reason)) return start;
      // A failed write without a reason ends with status 1 and no message.
      if (!reason.empty()) front_end::write_error("vist sweep: cannot write the help: " + reason + "\n");
      start.status = 1;
      return start;
    }
    case SweepOptions::Action::bad_usage:
      front_end::write_error("vist sweep: " + start.options.problem + "\n" + sweep_usage_text() +
                             "Try 'vist sweep --help' for more information.\n");
      start.status = 2;
      return start;
    case SweepOptions::Action::sweep: break;
  }
  std::string problem;
  std::optional<SweepPlan> plan = plan_sweep(start.options, problem);
  if (!plan) {
    front_end::write_error("vist sweep: " + problem + "\nTry 'vist sweep --help' for more information.\n");
    // A plan that cannot be made counts as wrong usage, status 2; a failure to prepare it below
    // gives 1.
    start.status = 2;
    return start;
  }

  Options run_options;
  run_options.tables = start.options.tables;
  const std::string folder = tables_folder(run_options, std::getenv("VIST_TABLES"));
  const std::unique_ptr<FileOpener> opener = open_folder(folder);
  start.sweep = Sweep::prepare(std::move(*plan), *opener, {folder}, problem);
  if (!start.sweep) {
    front_end::write_error("vist sweep: " + problem + "\n");
    start.status = 1;
  }
  return start;
}

namespace {

std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567, then
  // 1,234,567. Stopping above 0 avoids a leading comma.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::string rate_text(double rate) {
  char text[32];
  // The text ends in a space or a prefix letter because the caller appends "/s": "850 /s", "1.2
  // k/s".
  if (rate >= 1e6) std::snprintf(text, sizeof text, "%.2f M", rate / 1e6);
  else if (rate >= 1e3) std::snprintf(text, sizeof text, "%.1f k", rate / 1e3);
  else std::snprintf(text, sizeof text, "%.0f ", rate);
  return text;
}

}  // namespace

SweepProgress::SweepProgress(std::uint64_t total, bool shown)
    : total_(total), shown_(shown), start_(std::chrono::steady_clock::now()), last_(start_) {}

void SweepProgress::update(std::uint64_t done) {
  // Past this test done < total_, so the subtraction cannot wrap and the division by total_ is
  // never by 0.
  if (!shown_ || done >= total_) return;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // The first line waits half a second, so a short sweep draws none; later ones come at least 100
  // ms apart.
  if (elapsed < 0.5 || (width_ > 0 && now - last_ < std::chrono::milliseconds(100))) return;
  last_ = now;
  const double rate = static_cast<double>(done) / elapsed;
  const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
  const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total_));
  std::string bar(20, '.');
  // One mark for each full 5 percent: 47 percent shows 9 of 20.
  for (int i = 0; i < percent / 5; ++i) bar[static_cast<std::size_t>(i)] = '#';
  char text[160];
  const auto seconds = std::llround(left);
  const int length =
      std::snprintf(text, sizeof text, "%4d%% [%s] %s of %s points  %s/s  %lld:%02lld left", percent,
                    bar.c_str(), grouped(done).c_str(), grouped(total_).c_str(), rate_text(rate).c_str(),
                    seconds / 60, seconds % 60);
  std::string line = "\r" + std::string(text, static_cast<std::size_t>(std::max(length, 0)));
  // Blanks over what a longer line before left, without an escape sequence
  // that a console might not take.
  const std::size_t width = line.size() - 1;
  if (width < width_) line.append(width_ - width, ' ');
  // Keeps the widest, not the latest, width, as clear() must blank all of it.
  width_ = std::max(width_, width);
  front_end::write_error(line);
}

void SweepProgress::clear() {
  // Writes nothing if no line was drawn; otherwise the last "\r" leaves the cursor at the start of
  // an empty line.
  if (width_ > 0) front_end::write_error("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}

}  // namespace vist
