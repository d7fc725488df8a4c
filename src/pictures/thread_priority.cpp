// The background priority's bookkeeping; the system's calls are in
// thread_priority_posix.cpp and thread_priority_win32.cpp.
#include "pictures/thread_priority.h"

namespace snaplore::pictures {
namespace {

thread_local bool tBackground = false;

}  // namespace

void RunThisThreadInBackground() {
  if (tBackground) return;
  tBackground = true;
  LowerThisThreadsPriority();
}

bool ThisThreadRunsInBackground() { return tBackground; }

void GiveWayInBackground() {
  if (tBackground) YieldThisThread();
}

}  // namespace snaplore::pictures
