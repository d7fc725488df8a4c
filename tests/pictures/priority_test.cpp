// Conversions beside a game: the threads that convert run below normal
// priority (each thread alone), the pool's workers follow once the process
// says so, and a conversion takes as many threads as processors were idle.
// A binary of its own: the pool's background mode lasts for the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

#include "files/file_io.h"
#include "game/game.h"
#include "patterns.h"
#include "pictures/area_resampler.h"
#include "pictures/bmp.h"
#include "pictures/processor_times.h"
#include "pictures/thread_priority.h"
#include "pictures/worker_pool.h"
#include "scratch_folder.h"
#include "session/screenshot_pipeline.h"

namespace snaplore::pictures {
namespace {

// Whether the system runs the calling thread below normal priority.
bool SystemSaysBelowNormal() {
#if defined(__linux__)
  const int policy = ::sched_getscheduler(0);
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  return policy == SCHED_IDLE || (errno == 0 && nice > 0);
#elif defined(_WIN32)
  return ::GetThreadPriority(::GetCurrentThread()) < THREAD_PRIORITY_NORMAL;
#else
  return true;
#endif
}

TEST(ThreadPriority, LowersTheCallingThreadAlone) {
  const bool mainBefore = SystemSaysBelowNormal();
  bool lowered = false, flagged = false, before = true;
  std::thread([&] {
    before = ThisThreadRunsInBackground();
    RunThisThreadInBackground();
    RunThisThreadInBackground();  // a second call changes nothing
    flagged = ThisThreadRunsInBackground();
    lowered = SystemSaysBelowNormal();
  }).join();
  EXPECT_FALSE(before);
  EXPECT_TRUE(flagged);
  EXPECT_TRUE(lowered);
  EXPECT_FALSE(ThisThreadRunsInBackground());
  EXPECT_EQ(SystemSaysBelowNormal(), mainBefore) << "the other threads keep their priority";
}

// A resize in pieces, on a thread in the background: what was there is kept,
// what is added is cleared, to the size asked, for values of every width.
TEST(ThreadPriority, AResizeInPiecesGivesWhatAPlainResizeGives) {
  const std::size_t piece = std::size_t{256} << 10;  // bytes
  const std::size_t sizes[] = {0, 1, 5, piece / 4 - 1, piece / 4, piece / 4 + 1, 3 * piece + 7};
  std::thread([&] {
    RunThisThreadInBackground();
    for (const std::size_t from : sizes) {
      for (const std::size_t to : sizes) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        std::vector<Colour> colours(from, 0xABCDEFu), plainColours = colours;
        std::string bytes(from, 'x'), plainBytes = bytes;
        ResizeGivingWay(colours, to);
        ResizeGivingWay(bytes, to);
        plainColours.resize(to);
        plainBytes.resize(to);
        EXPECT_EQ(colours, plainColours);
        EXPECT_EQ(bytes, plainBytes);
      }
    }
  }).join();
}

// The threads for the idle share of the processors' time between two counts.
TEST(IdleThreads, FollowTheIdleShareOfTheTimeThatPassed) {
  struct Case {
    ProcessorTimes before, after;
    int most, want;
  };
  const Case cases[] = {
      {{0, 0, 15}, {1500, 1500, 15}, 15, 15},    // all idle
      {{100, 200, 15}, {100, 1700, 15}, 15, 1},  // none idle: one thread still
      {{0, 0, 15}, {28, 1500, 15}, 15, 1},       // a game on all but 0.28 of one
      {{0, 0, 15}, {250, 1500, 15}, 15, 3},      // 2.5 idle: rounded
      {{0, 0, 15}, {240, 1500, 15}, 15, 2},      // 2.4 idle
      {{0, 0, 16}, {1600, 1600, 16}, 4, 4},      // no more than asked
      {{500, 900, 8}, {500, 900, 8}, 6, 6},      // no time passed: not known
      {{500, 900, 8}, {400, 1900, 8}, 6, 6},     // a count went back
      {{0, 0, 8}, {400, 800, 0}, 6, 6},          // no processors counted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdleThreadsBetween(c.before, c.after, c.most), c.want)
        << c.before.idle << "/" << c.before.total << " to " << c.after.idle << "/" << c.after.total
        << " of " << c.after.processors << ", at most " << c.most;
  }
  ProcessorTimes first, second;
  ASSERT_TRUE(ReadProcessorTimes(first));
  ASSERT_TRUE(ReadProcessorTimes(second));
  EXPECT_GE(first.processors, 1);
  EXPECT_GE(second.total, first.total);
  EXPECT_GE(second.idle, first.idle);
  const int threads = IdleThreads();
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, WorkerCount());
}

// Once the process sends its workers to the background, every part that a
// worker takes runs below normal priority; the caller's own parts run at its
// priority, and every row is still covered once.
TEST(WorkerPool, WorkersInTheBackgroundRunEveryPartThere) {
  if (WorkerCount() < 2) GTEST_SKIP() << "one processor: no worker threads";
  RunWorkersInBackground();
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 3; ++round) {
    const int rows = 64;
    std::vector<std::atomic<int>> seen(rows);
    std::atomic<int> onWorkers{0}, workersInBackground{0};
    std::atomic<bool> callerLowered{false};
    ForEachRowRange(
        rows, WorkerCount(),
        [&](int first, int last) {
          if (std::this_thread::get_id() == caller) {
            if (ThisThreadRunsInBackground()) callerLowered = true;
          } else {
            ++onWorkers;
            if (ThisThreadRunsInBackground() && SystemSaysBelowNormal()) ++workersInBackground;
          }
          for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
        },
        4, 1);
    for (int r = 0; r < rows; ++r) ASSERT_EQ(seen[static_cast<std::size_t>(r)].load(), 1);
    EXPECT_EQ(workersInBackground.load(), onWorkers.load()) << "round " << round;
    EXPECT_FALSE(callerLowered.load());
  }
}

// The pipeline converts on its worker thread below normal priority, and sends
// the pool's workers to the background with it.
TEST(ScreenshotPipeline, ConvertsBelowNormalPriority) {
  testing::ScratchFolder scratch("snaplore-priority-", "Morrowind");
  const std::filesystem::path folder = scratch.root() / "Morrowind";
  testing::WriteFile(folder / "ScreenShot 0.bmp", "shot");
  const game::Game game{testing::Utf8(folder), files::SystemFileSystem()};
  std::mutex mutex;
  bool background = false, lowered = false, called = false;
  session::ScreenshotPipeline pipeline(game, session::ScreenshotPipeline::Threading::Worker,
                                       [&](const ScreenshotJob&) {
                                         std::lock_guard lock(mutex);
                                         called = true;
                                         background = ThisThreadRunsInBackground();
                                         lowered = SystemSaysBelowNormal();
                                         ConversionResult r;
                                         r.kind = ConversionResult::Kind::Converted;
                                         return r;
                                       });
  pipeline.HandedOut(0, 1);
  pipeline.Convert("ScreenShot", 512, 1);
  pipeline.WaitUntilIdle();
  std::lock_guard lock(mutex);
  ASSERT_TRUE(called);
  EXPECT_TRUE(background);
  EXPECT_TRUE(lowered);
  EXPECT_FALSE(ThisThreadRunsInBackground()) << "the caller's thread keeps its priority";
}

// In the background the conversion writes its texture and book art on its own
// thread, one after the other: the files are those of a conversion beside no
// game, for each texture size.
TEST(ScreenshotPipeline, ConvertsInTheBackgroundToTheSameFiles) {
  testing::ScratchFolder scratch("snaplore-priority-", "Morrowind");
  const std::filesystem::path folder = scratch.root() / "Morrowind";
  std::filesystem::create_directories(folder / "Data Files" / "Textures");
  Picture shot = testing::MakePattern(66, 38, testing::Pattern::Random, 8);
  for (Colour& c : shot.pixels) c &= 0xFFFFFF;
  const game::Game game{testing::Utf8(folder), files::SystemFileSystem()};
  session::ScreenshotPipeline pipeline(game, session::ScreenshotPipeline::Threading::Worker);
  int number = 0;
  for (int size : {1024, 512, 0}) {
    SCOPED_TRACE(size);
    testing::WriteFile(folder / ("ScreenShot " + std::to_string(number) + ".bmp"), EncodeBmp(shot));
    pipeline.HandedOut(number, number + 1);
    pipeline.Convert("ScreenShot", size, number);
    pipeline.WaitUntilIdle();
    const auto reports = pipeline.TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].kind, session::PictureReport::Kind::Made) << reports[0].result.problem;
    const auto expected = [&](int side) {
      Picture p;
      EXPECT_TRUE(ResizePicture(shot, side, side, p).ok);
      return EncodeBmp(p);
    };
    if (size != 0) {
      EXPECT_EQ(testing::ReadFile(folder / "Data Files" / "Textures" /
                                  ("kel_tx_photo_" + std::to_string(number) + ".bmp")),
                expected(size));
    }
    EXPECT_EQ(testing::ReadFile(folder / "Data Files" / "BookArt" /
                                ("Photo " + std::to_string(number + 1) + ".bmp")),
              expected(512));
    ++number;
  }
}

}  // namespace
}  // namespace snaplore::pictures
