#pragma once
// Threads kept to one processor each, for benchmarks whose threads must not
// wander onto a processor that another of their threads is measured on.
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace snaplore::bench {

// The processors this process may run on, in order.
inline std::vector<int> AllowedProcessors() {
  std::vector<int> list;
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
    for (int i = 0; i < static_cast<int>(sizeof(DWORD_PTR) * 8); ++i) {
      if (process & (DWORD_PTR{1} << i)) list.push_back(i);
    }
  }
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int i = 0; i < CPU_SETSIZE; ++i) {
      if (CPU_ISSET(i, &set)) list.push_back(i);
    }
  }
#endif
  return list;
}

// Keeps the calling thread to the processors given; false where the system
// refused or none of them can be named.
inline bool PinThisThread(const std::vector<int>& processors) {
#ifdef _WIN32
  DWORD_PTR mask = 0;
  for (int p : processors) {
    if (p >= 0 && p < static_cast<int>(sizeof(DWORD_PTR) * 8)) mask |= DWORD_PTR{1} << p;
  }
  return mask != 0 && ::SetThreadAffinityMask(::GetCurrentThread(), mask) != 0;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  bool any = false;
  for (int p : processors) {
    if (p >= 0 && p < CPU_SETSIZE) {
      CPU_SET(p, &set);
      any = true;
    }
  }
  return any && ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
#endif
}

inline bool PinThisThread(int processor) { return PinThisThread(std::vector<int>{processor}); }

}  // namespace snaplore::bench
