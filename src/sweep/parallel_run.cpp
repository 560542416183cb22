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
// once the piece that was there before is out. No thread only writes: the
// one that finishes the next piece to go out puts it out, with every piece
// after it that is ready, while the others go on computing; a thread that
// would overtake the ring waits.
SweepEnd run_threads(Sweep& sweep, const Pieces& pieces, int jobs, const SweepOutput& output) {
  struct Slot {
    std::string text;
    std::atomic<bool> ready{false};
    std::condition_variable freed;  // for the thread whose piece comes next here
  };
  const std::uint64_t count = pieces.size();
  // Room for every thread to finish a few pieces while an earlier one is
  // still being worked on (a thread the system has put aside for a while),
  // within about 4 MB of text.
  const std::uint64_t ring =
      std::max<std::uint64_t>(4 * static_cast<std::uint64_t>(jobs), 128);
  std::vector<Slot> slots(static_cast<std::size_t>(ring));
  std::atomic<std::uint64_t> next{0};     // the next piece to take
  std::atomic<std::uint64_t> written{0};  // pieces out
  std::atomic<int> end{static_cast<int>(SweepEnd::done)};
  std::atomic<bool> quit{false};
  std::mutex writing;  // held by the thread putting pieces out
  std::mutex room_mutex;
  std::atomic<int> waiting{0};

  const auto stop = [&](SweepEnd why) {
    int expected = static_cast<int>(SweepEnd::done);
    end.compare_exchange_strong(expected, static_cast<int>(why));
    quit = true;
  };
  // Puts out the pieces that are ready, in order, unless another thread is
  // at it; looks again after letting go, so that no ready piece is left.
  const auto put_out_ready = [&] {
    for (;;) {
      std::unique_lock<std::mutex> token(writing, std::try_to_lock);
      if (!token.owns_lock()) return;
      std::uint64_t w = written.load();
      while (w < count && !quit && slots[static_cast<std::size_t>(w % ring)].ready.load()) {
        Slot& slot = slots[static_cast<std::size_t>(w % ring)];
        if (!deliver(sweep.writer(), output, slot.text)) {
          stop(SweepEnd::put_failed);
          break;
        }
        slot.ready = false;
        written = ++w;
        if (waiting.load() > 0) {
          { const std::lock_guard<std::mutex> lock(room_mutex); }
          slot.freed.notify_all();
        }
        output.progress(pieces[w - 1].last);
      }
      token.unlock();
      if (quit || w >= count || !slots[static_cast<std::size_t>(w % ring)].ready.load()) return;
    }
  };

  const auto work = [&] {
    try {
      const std::unique_ptr<PointRunner> runner = sweep.runner();
      for (;;) {
        if (quit) return;
        if (output.stopped()) {
          stop(SweepEnd::stopped);
          return;
        }
        const std::uint64_t i = next.fetch_add(1);
        if (i >= count) return;
        Slot& slot = slots[static_cast<std::size_t>(i % ring)];
        if (i >= written.load() + ring) {
          ++waiting;
          std::unique_lock<std::mutex> lock(room_mutex);
          while (!quit && i >= written.load() + ring) {
            slot.freed.wait_for(lock, std::chrono::milliseconds(50));
            if (output.stopped()) stop(SweepEnd::stopped);
          }
          --waiting;
          if (quit) return;
        }
        // The slot is this thread's until it is marked ready.
        slot.text.clear();
        sweep.write_points(*runner, pieces[i].first, pieces[i].last, slot.text);
        slot.ready = true;
        put_out_ready();
      }
    } catch (...) {
      stop(SweepEnd::failed);
    }
  };

  std::vector<std::thread> threads;
  const std::uint64_t thread_count = std::min<std::uint64_t>(static_cast<std::uint64_t>(jobs), count);
  for (std::uint64_t t = 1; t < thread_count; ++t) threads.emplace_back(work);
  work();  // this thread is one of them
  for (std::thread& t : threads) t.join();
  if (end.load() == static_cast<int>(SweepEnd::done) && written.load() < count) {
    // Every thread has stopped; only a stop leaves pieces behind.
    return output.stopped() ? SweepEnd::stopped : SweepEnd::failed;
  }
  return static_cast<SweepEnd>(end.load());
}

}  // namespace

std::uint64_t points_per_piece(SweepFormat format) {
  switch (format) {
    case SweepFormat::csv: return 10;   // 16 lines of about 100 bytes a point
    case SweepFormat::json: return 4;   // about 4 KB a point
    case SweepFormat::svg: return 128;  // the plot's figures, about 150 bytes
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
