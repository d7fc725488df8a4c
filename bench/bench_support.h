#pragma once
// Timing for the benchmark programs: the mean time of a call over a run of
// calls, and the median of rounds of such runs.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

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

}  // namespace snaplore::bench
