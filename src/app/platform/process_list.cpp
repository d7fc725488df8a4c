#include "app/platform/process_list.h"

namespace snaplore::platform {

std::optional<bool> IsRunning(ProcessList& processes, std::string_view name) {
  bool found = false;
  const bool listed = processes.ForEachName([&](std::string_view candidate) {
    found = candidate == name;
    return !found;  // the walk stops at the first equal name
  });
  if (!listed) return std::nullopt;
  return found;
}

}  // namespace snaplore::platform
