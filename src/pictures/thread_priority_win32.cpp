// The background priority on Windows (thread_priority.h).
#include <windows.h>

#include "pictures/thread_priority.h"

namespace snaplore::pictures {

void LowerThisThreadsPriority() {
  HANDLE self = ::GetCurrentThread();
  if (!::SetThreadPriority(self, THREAD_MODE_BACKGROUND_BEGIN))
    (void)::SetThreadPriority(self, THREAD_PRIORITY_LOWEST);
}

void YieldThisThread() { (void)::SwitchToThread(); }

}  // namespace snaplore::pictures
