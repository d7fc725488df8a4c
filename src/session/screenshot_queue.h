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
//
// Reports are also told once per cause: a failure whose cause (see FailureCause)
// was told already in this session is not told again, until a picture is made
// after it, which shows the cause mended. Many screenshots failing for one
// reason (a missing folder, a full disk) thus give one report, not one each.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snaplore::session {

// What a try came to.
enum class TryResult { Converted, NotReady, Failed };

// The cause of a failed or unfinished try: its problem sentence with what
// belongs to this one screenshot taken out, so that two screenshots failing
// for the same reason give the same text. baseName is "Screen Shot Base Name"
// as the sentence spells it (UTF-8). notReady: the sentence of a screenshot
// still being written, whose sizes are taken out as well.
std::string FailureCause(std::string_view problem, std::string_view baseName, int number,
                         bool notReady);

class ScreenshotQueue {
 public:
  static constexpr int kIncompleteTicks = 10;
  static constexpr int kLongestBackOff = 60;

  // The game handed the number out (again): it waits for its picture; a wait
  // it already had starts afresh.
  void HandedOut(int number);
  // The number waits no more: its screenshot was kept aside unconverted.
  void Drop(int number);
  // The waiting numbers, lowest first.
  std::vector<int> Waiting() const;
  bool IsWaiting(int number) const { return entries_.count(number) != 0; }

  // Whether the number is to be tried in this tick, its file now having the
  // given identity.
  bool Due(int number, std::uint64_t identity, long long tick) const;

  // What the player is to be told after a try.
  enum class Tell { Nothing, Failed, StillIncomplete };
  // Records a try made at tick; identity as taken after it; cause the try's
  // FailureCause (unused when it converted). A report is told once per number,
  // until its picture is made, and once per cause, until any picture is made.
  Tell Tried(int number, TryResult result, std::uint64_t identity, long long tick,
             const std::string& cause = {});

 private:
  struct Entry {
    bool waitsLikeFailed = false;  // failed, or incomplete for too long
    int incompleteTicks = 0;       // tries in a row that found it still being written
    bool told = false;             // this number's report has been told
    int backOff = 1;
    long long nextTry = 0;
    std::uint64_t identity = 0;
  };
  // Tell, unless the number or the cause was told already.
  Tell Report(Entry& e, Tell tell, const std::string& cause);

  std::map<int, Entry> entries_;
  // The causes told since the last picture was made, each with its kind of report.
  std::set<std::pair<Tell, std::string>> toldCauses_;
};

}  // namespace snaplore::session
