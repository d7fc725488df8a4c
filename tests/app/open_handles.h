#pragma once
// The number of open files and other handles of this process, for the tests
// that check a piece of work gives back all it took.
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace snaplore::testing {

inline long OpenHandles() {
#ifdef _WIN32
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return static_cast<long>(count);
#else
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
#endif
}

}  // namespace snaplore::testing
