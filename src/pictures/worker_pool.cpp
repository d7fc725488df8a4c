#include "pictures/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace snaplore::pictures {
namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
  _mm_pause();
#endif
}

// How long a thread keeps looking for work before it sleeps on the condition
// variable. Long enough to catch the next row loop of the same step (the rows of
// a decode, then the texture's resampling) without a wake-up through the
// scheduler, which costs some tens of microseconds; short enough that threads
// waiting between conversions do not take turns from a game that runs beside.
constexpr std::chrono::microseconds kSpin{50};

// Spins until done() or the spin time is over; true when done.
template <typename Done>
bool SpinUntil(const Done& done) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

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
  void Run(int parts, int helpers, const std::function<void(int)>& job) {
    std::lock_guard<std::mutex> one(runMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      seats_ = helpers;
      parts_ = parts;
      next_ = 0;
      unfinished_ = parts;
      left_.store(parts, std::memory_order_relaxed);
      ++generation_;
      published_.store(generation_, std::memory_order_release);
    }
    wake_.notify_all();
    Work();
    SpinUntil([this] { return left_.load(std::memory_order_acquire) == 0; });
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
  }

 private:
  WorkerPool() {
    const int cores = WorkerCount();
    for (int i = 1; i < cores; ++i) {
      workers_.emplace_back([this] { Loop(); });
      workers_.back().detach();
    }
  }

  void Loop() {
    std::uint64_t seen = 0;
    for (;;) {
      // A new run is usually found while spinning; the wait below then returns
      // at once. The mutex still orders everything the run published.
      SpinUntil([&] { return published_.load(std::memory_order_acquire) != seen; });
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
      }
      Work(false);
    }
  }

  // Takes parts until none is left. A worker takes part only while a seat of
  // the run is free; the caller needs none.
  void Work(bool caller = true) {
    if (!caller) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (job_ == nullptr || seats_ <= 0) return;
      --seats_;
    }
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
      left_.store(--unfinished_, std::memory_order_release);
      if (unfinished_ == 0) done_.notify_all();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int parts_ = 0, next_ = 0, unfinished_ = 0, seats_ = 0;
  std::uint64_t generation_ = 0;
  // Copies of generation_ and unfinished_ for spinning without the mutex.
  std::atomic<std::uint64_t> published_{0};
  std::atomic<int> left_{0};
};

}  // namespace

int UsableProcessors(int allowed, int machine, int ratePer10000) {
  int n = std::max(1, allowed);
  if (ratePer10000 > 0 && ratePer10000 < 10000 && machine > 0) {
    const std::int64_t byRate = (static_cast<std::int64_t>(machine) * ratePer10000 + 9999) / 10000;
    n = static_cast<int>(std::min<std::int64_t>(n, byRate));
  }
  return std::max(1, n);
}

int WorkerCount() {
  const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  int allowed = machine;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    allowed = 0;
    for (DWORD_PTR m = process; m != 0; m &= m - 1) ++allowed;
  }
  int rate = 0;
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION info{};
  BOOL inJob = FALSE;
  if (::IsProcessInJob(::GetCurrentProcess(), nullptr, &inJob) && inJob &&
      ::QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &info, sizeof info, nullptr) &&
      (info.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) != 0 &&
      (info.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0) {
    rate = static_cast<int>(info.CpuRate);
  }
  return UsableProcessors(allowed, machine, rate);
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  const int allowed = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : machine;
  return UsableProcessors(allowed, machine, 0);
#else
  return machine;
#endif
}

void ForEachRowRange(int rows, int threads, const std::function<void(int, int)>& body, int partsPerThread,
                     int minRows) {
  if (threads <= 1 || rows <= 1) {
    body(0, rows);
    return;
  }
  WorkerPool& pool = WorkerPool::Get();
  threads = std::min({threads, pool.Capacity(), rows});
  // Some more parts than threads (at least minRows rows each), taken in turn:
  // a thread that the system lets run late then holds up only a small part.
  const int parts = std::max(threads, std::min(threads * partsPerThread, rows / std::max(1, minRows)));
  const std::function<void(int)> part = [&](int t) {
    const int first = static_cast<int>(static_cast<std::int64_t>(rows) * t / parts);
    const int last = static_cast<int>(static_cast<std::int64_t>(rows) * (t + 1) / parts);
    body(first, last);
  };
  pool.Run(parts, threads - 1, part);
}

}  // namespace snaplore::pictures
