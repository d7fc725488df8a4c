#pragma once
// The screenshots of a session that have no picture yet, and when each is tried
// again. Time is counted in the watcher's ticks.
//
// A number enters when the game hands it out and leaves when its picture is
// made. A screenshot that the game still writes is tried on every tick; one that
// stays incomplete for kIncompleteTicks ticks is reported once and then waits
// like a failed one. A failed screenshot is reported once and tried again only
// when what it depends on changed (its identity, which the caller takes after
// each try), or else after a back-off of 1, 2, 4 ... up to kLongestBackOff ticks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace snaplore::session {

// What a try came to.
enum class TryResult { Converted, NotReady, Failed };

class ScreenshotQueue {
 public:
  static constexpr int kIncompleteTicks = 10;
  static constexpr int kLongestBackOff = 60;

  // The game handed the number out (again): it waits for its picture; a wait
  // it already had starts afresh.
  void HandedOut(int number);
  // The waiting numbers, lowest first.
  std::vector<int> Waiting() const;
  bool IsWaiting(int number) const { return entries_.count(number) != 0; }

  // Whether the number is to be tried in this tick, its file now having the
  // given identity.
  bool Due(int number, std::uint64_t identity, long long tick) const;

  // What the player is to be told after a try.
  enum class Tell { Nothing, Failed, StillIncomplete };
  // Records a try made at tick; identity as taken after it. problem is the
  // conversion's sentence. A failure is told once per number, until its
  // picture is made.
  Tell Tried(int number, TryResult result, std::uint64_t identity, long long tick);

 private:
  struct Entry {
    bool waitsLikeFailed = false;  // failed, or incomplete for too long
    int incompleteTicks = 0;       // tries in a row that found it still being written
    bool told = false;
    int backOff = 1;
    long long nextTry = 0;
    std::uint64_t identity = 0;
  };
  std::map<int, Entry> entries_;
};

}  // namespace snaplore::session
