#include "sweep/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vist {

namespace {

// Hands a piece's text to the writer (a plot) or puts it out.
bool deliver(SweepWriter& writer, const SweepOutput& output, const std::string& text) {
  if (writer.collects()) {
    writer.take(text);
    return true;
  }
  return text.empty() || output.put(text);
}

struct Piece {
  std::uint64_t first, last;
};

class Pieces {
 public:
  Pieces(std::uint64_t count, std::uint64_t per) : count_(count), per_(per) {}
  std::uint64_t size() const { return (count_ + per_ - 1) / per_; }
  Piece operator[](std::uint64_t i) const { return {i * per_, std::min(count_, (i + 1) * per_)}; }

 private:
  std::uint64_t count_, per_;
};

SweepEnd run_alone(Sweep& sweep, const Pieces& pieces, const SweepOutput& output) {
  const std::unique_ptr<PointRunner> runner = sweep.runner();
  std::string text;
  for (std::uint64_t i = 0; i < pieces.size(); ++i) {
    if (output.stopped()) return SweepEnd::stopped;
    text.clear();
    sweep.write_points(*runner, pieces[i].first, pieces[i].last, text);
    if (!deliver(sweep.writer(), output, text)) return SweepEnd::put_failed;
    output.progress(pieces[i].last);
  }
  return SweepEnd::done;
}

// Pieces go round a ring of slots: piece i into slot i mod the ring's size,
// once the writer has taken the piece that was there before.
SweepEnd run_threads(Sweep& sweep, const Pieces& pieces, int jobs, const SweepOutput& output) {
  struct Slot {
    std::string text;
    std::uint64_t piece = 0;
    bool ready = false;
  };
  const auto ring = static_cast<std::uint64_t>(jobs) + 2;
  std::vector<Slot> slots(static_cast<std::size_t>(ring));
  std::mutex mutex;
  std::condition_variable filled, freed;
  std::atomic<std::uint64_t> next{0};
  std::uint64_t written = 0;  // pieces taken by the writer
  bool quit = false;
  bool broken = false;

  const auto work = [&] {
    try {
      const std::unique_ptr<PointRunner> runner = sweep.runner();
      for (;;) {
        const std::uint64_t i = next.fetch_add(1);
        if (i >= pieces.size()) return;
        Slot& slot = slots[static_cast<std::size_t>(i % ring)];
        {
          std::unique_lock<std::mutex> lock(mutex);
          freed.wait(lock, [&] { return quit || i < written + ring; });
          if (quit) return;
        }
        // The slot is this thread's until it is marked ready.
        slot.text.clear();
        sweep.write_points(*runner, pieces[i].first, pieces[i].last, slot.text);
        {
          const std::lock_guard<std::mutex> lock(mutex);
          slot.piece = i;
          slot.ready = true;
        }
        filled.notify_one();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      broken = true;
      quit = true;
      freed.notify_all();
      filled.notify_all();
    }
  };

  std::vector<std::thread> threads;
  const auto count = static_cast<std::uint64_t>(jobs);
  for (std::uint64_t t = 0; t < std::min(count, pieces.size()); ++t) threads.emplace_back(work);
  const auto stop_all = [&](SweepEnd end) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    freed.notify_all();
    for (std::thread& t : threads) t.join();
    return end;
  };

  for (std::uint64_t i = 0; i < pieces.size(); ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i % ring)];
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!(slot.ready && slot.piece == i)) {
        if (broken) {
          lock.unlock();
          return stop_all(SweepEnd::failed);
        }
        filled.wait_for(lock, std::chrono::milliseconds(50));
        if (output.stopped()) {
          lock.unlock();
          return stop_all(SweepEnd::stopped);
        }
      }
    }
    // The workers leave a ready slot alone.
    if (!deliver(sweep.writer(), output, slot.text)) return stop_all(SweepEnd::put_failed);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      slot.ready = false;
      written = i + 1;
    }
    freed.notify_all();
    if (output.stopped()) return stop_all(SweepEnd::stopped);
    output.progress(pieces[i].last);
  }
  return stop_all(SweepEnd::done);
}

}  // namespace

std::uint64_t points_per_piece(SweepFormat format) {
  switch (format) {
    case SweepFormat::csv: return 80;    // 16 lines of about 100 bytes a point
    case SweepFormat::json: return 32;   // about 4 KB a point
    case SweepFormat::svg: return 1024;  // the plot's figures, about 150 bytes
  }
  return 64;
}

SweepEnd run_sweep(Sweep& sweep, int jobs, const SweepOutput& output) {
  SweepWriter& writer = sweep.writer();
  std::string text;
  writer.begin(text);
  if (!text.empty() && !output.put(text)) return SweepEnd::put_failed;
  const Pieces pieces(sweep.count(), points_per_piece(sweep.plan().format));
  const SweepEnd end = jobs <= 1 || pieces.size() <= 1 ? run_alone(sweep, pieces, output)
                                                       : run_threads(sweep, pieces, jobs, output);
  if (end != SweepEnd::done) return end;
  text.clear();
  writer.end(text);
  if (!text.empty() && !output.put(text)) return SweepEnd::put_failed;
  return SweepEnd::done;
}

}  // namespace vist
