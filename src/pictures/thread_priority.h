#pragma once
// The priority of the threads that convert screenshots beside a running game:
// below normal, so that the game's threads go first whenever they want a
// processor, and the conversion takes what they leave.
// thread_priority_posix.cpp and thread_priority_win32.cpp hold the two sides.

#include <algorithm>
#include <cstddef>

namespace snaplore::pictures {

// Lowers the calling thread's priority below normal, for good (an
// unprivileged Linux process cannot raise it again). Linux: SCHED_IDLE, the
// policy whose threads run only when no other wants the processor, or the
// nice value 19 where that is refused; Windows: background mode (low processor,
// disk and memory priority), or THREAD_PRIORITY_LOWEST where that is refused.
void RunThisThreadInBackground();

// Whether the calling thread was lowered by RunThisThreadInBackground.
bool ThisThreadRunsInBackground();

// For a thread in the background, between two short steps of its work: lets
// any other thread that waits for this processor run first (a game's thread
// that the scheduler might otherwise keep waiting for milliseconds), and
// returns at once where none waits. Nothing for any other thread.
void GiveWayInBackground();

// Resizes a vector or string to n elements, those added cleared a piece of
// 256 KiB at a time with GiveWayInBackground between two pieces: memory that
// the process takes for the first time is cleared by the system page by page,
// some milliseconds for megabytes. Storage for n is taken at once.
template <typename Container>
void ResizeGivingWay(Container& c, std::size_t n) {
  constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  const std::size_t step =
      std::max<std::size_t>(1, kPieceBytes / sizeof(typename Container::value_type));
  if (n > c.capacity()) c.reserve(n);
  while (c.size() + step < n) {
    c.resize(c.size() + step);
    GiveWayInBackground();
  }
  c.resize(n);
}

// The system's calls behind RunThisThreadInBackground (once per thread) and
// GiveWayInBackground.
void LowerThisThreadsPriority();
void YieldThisThread();

}  // namespace snaplore::pictures
