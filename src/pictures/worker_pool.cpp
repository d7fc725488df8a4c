#include "pictures/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace snaplore::pictures {
namespace {

// Worker threads kept for the life of the process, so that a resampling does not
// pay for starting threads. Created on first use; never destroyed (the process
// ends them), so nothing waits for them at exit.
class WorkerPool {
 public:
  static WorkerPool& Get() {
    static WorkerPool* pool = new WorkerPool();
    return *pool;
  }

  int Capacity() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs job(part) for every part in [0, parts): the caller takes parts too, and
  // the call returns when all are done. One run at a time.
  void Run(int parts, const std::function<void(int)>& job) {
    std::lock_guard<std::mutex> one(runMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      parts_ = parts;
      next_ = 0;
      unfinished_ = parts;
      ++generation_;
    }
    wake_.notify_all();
    Work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
  }

 private:
  WorkerPool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 1; i < cores; ++i) {
      workers_.emplace_back([this] { Loop(); });
      workers_.back().detach();
    }
  }

  void Loop() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
      }
      Work();
    }
  }

  // Takes parts until none is left.
  void Work() {
    for (;;) {
      int part;
      const std::function<void(int)>* job;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (job_ == nullptr || next_ >= parts_) return;
        part = next_++;
        job = job_;
      }
      (*job)(part);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--unfinished_ == 0) done_.notify_all();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int parts_ = 0, next_ = 0, unfinished_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace

int WorkerCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void ForEachRowRange(int rows, int threads, const std::function<void(int, int)>& body) {
  if (threads <= 1 || rows <= 1) {
    body(0, rows);
    return;
  }
  WorkerPool& pool = WorkerPool::Get();
  threads = std::min({threads, pool.Capacity(), rows});
  const std::function<void(int)> part = [&](int t) {
    const int first = static_cast<int>(static_cast<std::int64_t>(rows) * t / threads);
    const int last = static_cast<int>(static_cast<std::int64_t>(rows) * (t + 1) / threads);
    body(first, last);
  };
  pool.Run(threads, part);
}

}  // namespace snaplore::pictures
