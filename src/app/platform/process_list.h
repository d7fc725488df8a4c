#pragma once
// The executable names (no folder) of the running processes.
// Windows: a Toolhelp snapshot, released after every walk.
// Linux: /proc, where a game run under Wine or Proton carries its image name.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace snaplore::platform {

class ProcessList {
 public:
  virtual ~ProcessList() = default;
  // Calls visit with each process's name until visit returns false. Returns false
  // when the list cannot be taken at all.
  virtual bool ForEachName(const std::function<bool(std::string_view)>& visit) = 0;
};

// Whether a process of exactly this name (all characters, with case) runs;
// nullopt when the list cannot be taken.
std::optional<bool> IsRunning(ProcessList& processes, std::string_view name);

std::unique_ptr<ProcessList> MakeSystemProcessList();

}  // namespace snaplore::platform
