#include "session/screenshot_queue.h"

#include <algorithm>

namespace snaplore::session {

void ScreenshotQueue::HandedOut(int number) { entries_[number] = Entry{}; }

std::vector<int> ScreenshotQueue::Waiting() const {
  std::vector<int> numbers;
  numbers.reserve(entries_.size());
  for (const auto& [number, entry] : entries_) numbers.push_back(number);
  return numbers;
}

bool ScreenshotQueue::Due(int number, std::uint64_t identity, long long tick) const {
  const auto found = entries_.find(number);
  if (found == entries_.end()) return false;
  const Entry& e = found->second;
  if (!e.waitsLikeFailed) return true;
  return identity != e.identity || tick >= e.nextTry;
}

ScreenshotQueue::Tell ScreenshotQueue::Tried(int number, TryResult result, std::uint64_t identity,
                                             long long tick) {
  const auto found = entries_.find(number);
  if (found == entries_.end()) return Tell::Nothing;
  if (result == TryResult::Converted) {
    entries_.erase(found);
    return Tell::Nothing;
  }
  Entry& e = found->second;
  Tell tell = Tell::Nothing;
  if (result == TryResult::NotReady && !e.waitsLikeFailed) {
    if (++e.incompleteTicks < kIncompleteTicks) return Tell::Nothing;
    e.waitsLikeFailed = true;
    if (!e.told) tell = Tell::StillIncomplete;
  } else {
    if (e.waitsLikeFailed) e.backOff = std::min(e.backOff * 2, kLongestBackOff);
    e.waitsLikeFailed = true;
    if (!e.told) tell = result == TryResult::Failed ? Tell::Failed : Tell::StillIncomplete;
  }
  e.told = true;
  e.identity = identity;
  e.nextTry = tick + e.backOff;
  return tell;
}

}  // namespace snaplore::session
