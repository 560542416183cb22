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
class ThreadedRun {
 public:
  ThreadedRun(Sweep& sweep, const Pieces& pieces, int jobs, const SweepOutput& output)
      : sweep_(sweep),
        pieces_(pieces),
        output_(output),
        jobs_(static_cast<std::uint64_t>(jobs)),
        // Room for every thread to finish a few pieces while an earlier one
        // is still being worked on (a thread the system has put aside for a
        // while), within about 4 MB of text.
        ring_(std::max<std::uint64_t>(4 * jobs_, 128)),
        slots_(static_cast<std::size_t>(ring_)) {}

  SweepEnd run() {
    std::vector<std::thread> threads;
    const std::uint64_t count = std::min(jobs_, pieces_.size());
    for (std::uint64_t t = 1; t < count; ++t) threads.emplace_back([this] { work(); });
    work();  // this thread is one of them
    for (std::thread& t : threads) t.join();
    // Every piece is ready or out now; whatever a look at the writer's turn
    // missed goes out here.
    put_out_ready();
    const auto end = static_cast<SweepEnd>(end_.load());
    // Only a stop leaves pieces behind when every thread is done.
    if (end == SweepEnd::done && written_.load() < pieces_.size()) return SweepEnd::stopped;
    return end;
  }

 private:
  struct Slot {
    std::string text;
    std::atomic<bool> ready{false};
    std::condition_variable freed;  // for the thread whose piece comes next here
  };

  Slot& slot_of(std::uint64_t piece) { return slots_[static_cast<std::size_t>(piece % ring_)]; }

  void stop(SweepEnd why) {
    int expected = static_cast<int>(SweepEnd::done);
    end_.compare_exchange_strong(expected, static_cast<int>(why));
    quit_ = true;
  }

  void work() {
    try {
      const std::unique_ptr<PointRunner> runner = sweep_.runner();
      for (;;) {
        if (output_.stopped()) stop(SweepEnd::stopped);
        const std::uint64_t i = next_.fetch_add(1);
        if (quit_ || i >= pieces_.size() || !wait_for_room(i)) return;
        // The slot is this thread's until it is marked ready.
        Slot& slot = slot_of(i);
        slot.text.clear();
        sweep_.write_points(*runner, pieces_[i].first, pieces_[i].last, slot.text);
        slot.ready = true;
        put_out_ready();
      }
    } catch (...) {
      stop(SweepEnd::failed);
    }
  }

  // Until piece i's slot is free; false when the sweep stops meanwhile.
  bool wait_for_room(std::uint64_t i) {
    if (i < written_.load() + ring_) return true;
    ++waiting_;
    std::unique_lock<std::mutex> lock(room_mutex_);
    while (!quit_ && i >= written_.load() + ring_) {
      if (slot_of(i).freed.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
        // Nothing came out for a while: see that the writer's turn is taken.
        lock.unlock();
        put_out_ready();
        lock.lock();
      }
      if (output_.stopped()) stop(SweepEnd::stopped);
    }
    --waiting_;
    return !quit_;
  }

  // Puts out the pieces that are ready, in order, unless another thread is
  // at it; looks again after letting go, so that no ready piece is left.
  void put_out_ready() {
    for (;;) {
      std::unique_lock<std::mutex> token(writing_, std::try_to_lock);
      if (!token.owns_lock()) return;
      std::uint64_t w = written_.load();
      while (w < pieces_.size() && !quit_ && slot_of(w).ready.load()) {
        Slot& slot = slot_of(w);
        if (!deliver(sweep_.writer(), output_, slot.text)) {
          stop(SweepEnd::put_failed);
          break;
        }
        slot.ready = false;
        written_ = ++w;
        if (waiting_.load() > 0) {
          { const std::lock_guard<std::mutex> lock(room_mutex_); }
          slot.freed.notify_all();
        }
        output_.progress(pieces_[w - 1].last);
      }
      token.unlock();
      if (quit_ || w >= pieces_.size() || !slot_of(w).ready.load()) return;
    }
  }

  Sweep& sweep_;
  const Pieces& pieces_;
  const SweepOutput& output_;
  const std::uint64_t jobs_;
  const std::uint64_t ring_;
  std::vector<Slot> slots_;
  std::atomic<std::uint64_t> next_{0};     // the next piece to take
  std::atomic<std::uint64_t> written_{0};  // pieces out
  std::atomic<int> end_{static_cast<int>(SweepEnd::done)};
  std::atomic<bool> quit_{false};
  std::mutex writing_;  // held by the thread putting pieces out
  std::mutex room_mutex_;
  std::atomic<int> waiting_{0};
};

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
                                                       : ThreadedRun(sweep, pieces, jobs, output).run();
  if (end != SweepEnd::done) return end;
  text.clear();
  writer.end(text);
  if (!text.empty() && !output.put(text)) return SweepEnd::put_failed;
  return SweepEnd::done;
}

}  // namespace vist
