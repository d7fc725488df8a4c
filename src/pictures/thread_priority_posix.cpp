// The background priority on Linux and other POSIX systems (thread_priority.h).
#include <sched.h>
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "pictures/thread_priority.h"

namespace snaplore::pictures {

void LowerThisThreadsPriority() {
#if defined(__linux__) && defined(SCHED_IDLE)
  // Both for the calling thread only: 0 names it for sched_setscheduler, and
  // a nice value belongs to the thread whose id is given.
  const sched_param none{};
  if (::sched_setscheduler(0, SCHED_IDLE, &none) == 0) return;
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#endif
  // Elsewhere no call lowers one thread alone: it keeps its priority.
}

void YieldThisThread() { (void)::sched_yield(); }

}  // namespace snaplore::pictures
