#pragma once
// Timing for the benchmark programs: the mean time of a call over a run of
// calls, the median of rounds of such runs, and the output folder; a load that
// keeps processors busy.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "processor_pinning.h"

namespace snaplore::bench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// call(i) for i = 0 .. calls - 1 on the steady clock; microseconds per call.
template <typename F>
double MicrosecondsPerCall(int calls, F&& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call(i);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() / calls;
}

// The median time in milliseconds of `runs` calls of work(), each after an
// untimed setup(); one more round first, untimed, as a warm-up.
template <typename Setup, typename Work>
double MedianMs(int runs, Setup&& setup, Work&& work) {
  std::vector<double> ms;
  for (int i = 0; i <= runs; ++i) {
    setup();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return Median(std::move(ms));
}

template <typename Work>
double MedianMs(int runs, Work&& work) {
  return MedianMs(
      runs, [] {}, work);
}

// The folder given with --out, or "." without one.
inline std::string OutDir(int argc, char** argv) {
  std::string out = ".";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  return out;
}

// A plain spinning load, as a game's threads beside the work timed: threads
// that never sleep, until the object goes. Spinner i is kept to processors[i]
// where that is given.
class SpinningLoad {
 public:
  explicit SpinningLoad(int threads, std::vector<int> processors = {}) {
    for (int i = 0; i < threads; ++i) {
      const int processor = i < static_cast<int>(processors.size()) ? processors[i] : -1;
      spinners_.emplace_back([this, processor] {
        if (processor >= 0) PinThisThread(processor);
        unsigned x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 1103515245u + 12345u;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
    }
  }
  ~SpinningLoad() {
    stop_ = true;
    for (std::thread& t : spinners_) t.join();
  }
  SpinningLoad(const SpinningLoad&) = delete;
  SpinningLoad& operator=(const SpinningLoad&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> sink_{0};
  std::vector<std::thread> spinners_;
};

}  // namespace snaplore::bench
