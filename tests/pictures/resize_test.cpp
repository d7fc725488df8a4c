// The resampler against its definition: the worked examples, and byte equality
// with the plain transcription in resize_oracle.h over a table of sizes and
// patterns, on the fast path, the exact path and with several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#if defined(__linux__)
#include <sched.h>
#endif
#include <string>
#include <thread>
#include <vector>

#include "bmp_builder.h"
#include "patterns.h"
#include "pictures/bmp.h"
#include "pictures/area_resampler.h"
#include "pictures/area_resampler_shared.h"
#include "pictures/worker_pool.h"
#include "resize_oracle.h"

namespace snaplore::pictures {
namespace {

using testing::MakePattern;
using testing::Pattern;
using testing::Row;

unsigned Red(Colour c) { return c & 0xFF; }
unsigned Green(Colour c) { return (c >> 8) & 0xFF; }
unsigned Blue(Colour c) { return (c >> 16) & 0xFF; }

Picture Resized(const Picture& src, int w, int h, ResizeOptions options = {}) {
  Picture out;
  Status s = ResizePicture(src, w, h, out, options);
  EXPECT_TRUE(s.ok) << s.message;
  return out;
}

TEST(SplitRGB, LowByteIsRedAndTopByteIsDropped) {
  std::uint8_t r = 9, g = 9, b = 9;
  SplitRGB(0x04030201u, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(PackRGB(1, 2, 3), 0x030201u);
}

TEST(BitmapToPicture, OwnsPixelsOrIsEmptyWhenSizesDisagree) {
  Picture p = BitmapToPicture(2, 1, {1, 2});
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 1);
  EXPECT_EQ(p.pixels, (std::vector<Colour>{1, 2}));
  Picture bad = BitmapToPicture(2, 2, {1, 2});
  EXPECT_EQ(bad.width, 0);
  EXPECT_TRUE(bad.pixels.empty());
}

// The worked examples of the resampler's definition.
TEST(ResizePicture, ThreePixelsToTwoWeighsTheMiddleByHalf) {
  Picture out = Resized(Row({0, 90, 180}), 2, 1);
  ASSERT_EQ(out.pixels.size(), 2u);
  EXPECT_EQ(Red(out.pixels[0]), 30u);
  EXPECT_EQ(Red(out.pixels[1]), 150u);
}

TEST(ResizePicture, TwoByTwoToOneRoundsTheMeanHalfToEven) {
  Picture src;
  src.width = 2;
  src.height = 2;
  // red mean 126.5 -> 126, green 127.5 -> 128, blue 0.25 -> 0
  src.pixels = {PackRGB(126, 127, 1), PackRGB(127, 128, 0), PackRGB(126, 127, 0),
                PackRGB(127, 128, 0)};
  Picture out = Resized(src, 1, 1);
  ASSERT_EQ(out.pixels.size(), 1u);
  EXPECT_EQ(Red(out.pixels[0]), 126u);
  EXPECT_EQ(Green(out.pixels[0]), 128u);
  EXPECT_EQ(Blue(out.pixels[0]), 0u);
}

TEST(ResizePicture, UpscaleByTwoRepeatsEachPixel) {
  const Colour a = PackRGB(10, 20, 30), b = PackRGB(200, 100, 50);
  Picture out = Resized(Row({a, b}), 4, 1);
  EXPECT_EQ(out.pixels, (std::vector<Colour>{a, a, b, b}));
}

TEST(ResizePicture, ThreeToFiveKeepsInnerFootprintsAndMixesEdges) {
  const Colour s0 = PackRGB(0, 0, 0), s1 = PackRGB(90, 90, 90), s2 = PackRGB(180, 0, 255);
  Picture out = Resized(Row({s0, s1, s2}), 5, 1);
  ASSERT_EQ(out.pixels.size(), 5u);
  EXPECT_EQ(out.pixels[2], s1);        // 1.2 to 1.8 lies inside pixel 1
  EXPECT_EQ(Red(out.pixels[1]), 30u);  // (0 * 0.4 + 90 * 0.2) / 0.6
  EXPECT_EQ(out.pixels[0], s0);        // 0 to 0.6 inside pixel 0
  EXPECT_FALSE(ResizeUsesFastPath(3, 1, 5, 1));
}

TEST(ResizePicture, EqualSizesCopyThePictureWithoutTheTopByte) {
  Picture src = MakePattern(37, 23, Pattern::Random, 1);
  Picture out = Resized(src, 37, 23);
  ASSERT_EQ(out.pixels.size(), src.pixels.size());
  for (std::size_t i = 0; i < src.pixels.size(); ++i) {
    ASSERT_EQ(out.pixels[i], src.pixels[i] & 0xFFFFFFu) << i;
  }
}

TEST(ResizePicture, LeavesTheSourceUntouchedAndGivesTheAskedSize) {
  Picture src = MakePattern(64, 9, Pattern::Random, 2);
  const Picture copy = src;
  Picture out = Resized(src, 5, 300);
  EXPECT_EQ(src.pixels, copy.pixels);
  EXPECT_EQ(out.width, 5);
  EXPECT_EQ(out.height, 300);
  EXPECT_EQ(out.pixels.size(), 1500u);
}

TEST(ResizePicture, ReusedOrAliasedResultsGiveTheSameBytes) {
  const Picture src = MakePattern(300, 200, Pattern::Random, 4);
  const Picture want = oracle::Resize(src, 128, 64);
  Picture reused = MakePattern(64, 128, Pattern::TwoValued, 5);  // same pixel count, other content
  ASSERT_TRUE(ResizePicture(src, 128, 64, reused).ok);
  EXPECT_EQ(reused.width, 128);
  EXPECT_EQ(reused.height, 64);
  EXPECT_EQ(reused.pixels, want.pixels);
  Picture self = src;
  ASSERT_TRUE(ResizePicture(self, 128, 64, self).ok);
  EXPECT_EQ(self.pixels, want.pixels);
}

TEST(ResizePicture, RefusesBadTargetsAndSources) {
  const Picture src = MakePattern(4, 4, Pattern::Random, 3);
  struct Case {
    int w, h;
    const char* says;
  };
  for (const Case& c :
       {Case{0, 5, "at least 1"}, Case{5, 0, "at least 1"}, Case{-3, 2, "at least 1"},
        Case{kMaxPictureSide + 1, 1, "more than"}, Case{1, 1 << 30, "more than"}}) {
    Picture out;
    out.width = 77;
    Status s = ResizePicture(src, c.w, c.h, out);
    EXPECT_FALSE(s.ok) << c.w << "x" << c.h;
    EXPECT_NE(s.message.find(c.says), std::string::npos) << s.message;
    EXPECT_EQ(out.width, 77) << "result must stay as it was";
  }
  Picture broken;
  broken.width = 3;
  broken.height = 3;
  broken.pixels.resize(4);
  Picture out;
  Status s = ResizePicture(broken, 2, 2, out);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.message.find("not a valid picture"), std::string::npos) << s.message;
}

// The conversion keeps its buffers from one screenshot to the next: a decode or
// an encoding into memory that held another picture must give exactly the bytes
// of a fresh one, whatever was there (pixels an RLE stream skips stay black).
TEST(ReusedBuffers, DecodeAndEncodeIgnoreWhatTheBufferHeld) {
  const Picture shot = MakePattern(13, 7, Pattern::Random, 11);
  const std::string file = EncodeBmp(shot);
  const BmpRead fresh = DecodeBmp(file, "fresh");
  ASSERT_TRUE(fresh.loaded()) << fresh.problem;
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) {  // 13 wide: groups of 4 and a tail
    ASSERT_EQ(fresh.picture.pixels[i], shot.pixels[i] & 0xFFFFFFu) << i;
  }
  for (std::size_t held : {std::size_t{0}, std::size_t{5}, std::size_t{13 * 7}, std::size_t{400}}) {
    std::vector<Colour> storage(held, 0xDEADBEEFu);
    const BmpRead again = DecodeBmp(file, "again", {}, std::move(storage));
    ASSERT_TRUE(again.loaded()) << again.problem;
    EXPECT_EQ(again.picture.width, 13);
    EXPECT_EQ(again.picture.height, 7);
    EXPECT_EQ(again.picture.pixels, fresh.picture.pixels) << "storage of " << held;
  }

  // RLE8, 3 x 2: a delta skips pixels, which must come out black.
  testing::BmpFields rle;
  rle.width = 3;
  rle.height = 2;
  rle.bpp = 8;
  rle.compression = 1;
  rle.palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
  rle.colorsUsed = 6;
  rle.pixels = testing::Bytes({1, 3, 0, 2, 0, 1, 2, 1, 0, 1});
  const std::string rleFile = testing::BuildBmp(rle);
  const BmpRead rleFresh = DecodeBmp(rleFile, "rle");
  ASSERT_TRUE(rleFresh.loaded()) << rleFresh.problem;
  const BmpRead rleAgain = DecodeBmp(rleFile, "rle", {}, std::vector<Colour>(6, 0xFFFFFFu));
  ASSERT_TRUE(rleAgain.loaded()) << rleAgain.problem;
  EXPECT_EQ(rleAgain.picture.pixels, rleFresh.picture.pixels);

  for (std::size_t held : {std::size_t{0}, file.size(), file.size() + 100}) {
    std::string out(held, '\xAB');
    EncodeBmpTo(shot, out);
    EXPECT_EQ(out, file) << "string of " << held;
  }
  std::string out = "left over";
  EncodeBmpTo(Picture{}, out);
  EXPECT_TRUE(out.empty());
}

// The row loops split their rows into more parts than threads: every row is
// still covered exactly once, and no more than the asked threads run at once.
TEST(WorkerPool, PartsCoverEveryRowOnceWithinTheThreadCount) {
  struct Case {
    int rows, threads, partsPerThread, minRows;
  };
  for (const Case& c :
       {Case{64, 3, 4, 1}, Case{1000, 16, 4, 16}, Case{5, 8, 4, 1}, Case{97, 2, 1, 1}}) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.rows));
    std::atomic<int> running{0}, most{0};
    ForEachRowRange(
        c.rows, c.threads,
        [&](int first, int last) {
          const int now = ++running;
          int m = most.load();
          while (now > m && !most.compare_exchange_weak(m, now)) {
          }
          for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
          --running;
        },
        c.partsPerThread, c.minRows);
    for (int r = 0; r < c.rows; ++r)
      ASSERT_EQ(seen[static_cast<std::size_t>(r)].load(), 1) << c.rows << " row " << r;
    EXPECT_LE(most.load(), c.threads) << c.rows << " rows, " << c.threads << " threads";
  }
}

// Shared ranges hand every row out once, in order within a claim, to at most
// the asked threads; a thread left without work takes over the later rows of a
// range whose thread stopped.
TEST(WorkerPool, SharedRangesHandOutEveryRowOnceAndLetIdleThreadsTakeOver) {
  struct Case {
    int rows, threads, partsPerThread, minRows, minTaken;
  };
  for (const Case& c : {Case{64, 3, 4, 1, 1}, Case{1000, 16, 4, 16, 4}, Case{5, 8, 4, 1, 1},
                        Case{97, 2, 1, 1, 2}, Case{1, 4, 4, 1, 1}}) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.rows));
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> inOrder{true};
    ForEachSharedRowRange(
        c.rows, c.threads,
        [&](RowClaim& claim) {
          const int now = ++running;
          int m = most.load();
          while (now > m && !most.compare_exchange_weak(m, now)) {
          }
          int last = -1;
          for (int r = 0; claim.Next(r);) {
            if (last >= 0 && r != last + 1) inOrder = false;
            last = r;
            ++seen[static_cast<std::size_t>(r)];
          }
          --running;
        },
        c.partsPerThread, c.minRows, c.minTaken);
    for (int r = 0; r < c.rows; ++r)
      ASSERT_EQ(seen[static_cast<std::size_t>(r)].load(), 1) << c.rows << " row " << r;
    EXPECT_TRUE(inOrder.load()) << c.rows << " rows";
    EXPECT_LE(most.load(), c.threads) << c.rows << " rows, " << c.threads << " threads";
  }

  if (WorkerCount() < 2) GTEST_SKIP() << "one processor: nothing runs beside the stopped range";
  // Two ranges of 32 rows; the first stops after its first row until another
  // claim begins inside its rows, which only a takeover can give.
  std::vector<std::atomic<int>> seen(64);
  std::atomic<bool> takenOver{false};
  ForEachSharedRowRange(
      64, 2,
      [&](RowClaim& claim) {
        int r = 0;
        if (!claim.Next(r)) return;
        if (r > 0 && r < 32) takenOver = true;
        ++seen[static_cast<std::size_t>(r)];
        if (r == 0) {
          while (!takenOver.load()) std::this_thread::yield();
        }
        while (claim.Next(r)) ++seen[static_cast<std::size_t>(r)];
      },
      1, 1, 1);
  for (int r = 0; r < 64; ++r)
    ASSERT_EQ(seen[static_cast<std::size_t>(r)].load(), 1) << "row " << r;
}

// A run that needs every asked thread at once (each part waits until all parts
// have begun) ends only if the wake-ups, passed on from thread to thread, reach
// every thread it seats; before and after a pre-wake, and with the pool awake
// or asleep, however the rounds fall.
TEST(WorkerPool, EveryAskedThreadIsWokenAndPrewakeChangesNoResult) {
  const int threads = WorkerCount();
  for (int round = 0; round < 20; ++round) {
    if (round % 5 == 0) PrewakeWorkers(0, std::chrono::microseconds{200});
    if (round % 5 == 1) PrewakeWorkers(1, std::chrono::microseconds{200});  // nothing to wake
    // Some woken ahead: the run needs the others woken too.
    if (round % 5 == 2) PrewakeWorkers(2, std::chrono::microseconds{200});
    if (round % 5 == 3) PrewakeWorkers(2, std::chrono::microseconds{20000});
    std::atomic<int> begun{0};
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(threads));
    ForEachRowRange(
        threads, threads,
        [&](int first, int last) {
          ++begun;
          while (begun.load() < threads) std::this_thread::yield();
          for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
        },
        1, 1);
    for (int r = 0; r < threads; ++r)
      ASSERT_EQ(seen[static_cast<std::size_t>(r)].load(), 1) << "round " << round;
  }
}

// The thread count follows the processors the process may use, cut by a job's
// limit on its processor rate.
TEST(WorkerPool, UsableProcessorsFollowAffinityAndRateLimit) {
  struct Case {
    int allowed, machine, rate, want;
  };
  for (const Case& c :
       {Case{16, 16, 0, 16}, Case{4, 16, 0, 4}, Case{0, 16, 0, 1}, Case{16, 16, 2500, 4},
        Case{16, 16, 2501, 5}, Case{2, 16, 5000, 2}, Case{16, 16, 1, 1}, Case{8, 8, 10000, 8}}) {
    EXPECT_EQ(UsableProcessors(c.allowed, c.machine, c.rate), c.want)
        << c.allowed << " allowed of " << c.machine << ", rate " << c.rate;
  }
}

#if defined(__linux__)
// Kept to one processor, the process counts one, whatever the machine has.
TEST(WorkerPool, CountIsTheAffinityNotTheMachine) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int one = -1;
  for (int c = 0; c < CPU_SETSIZE && one < 0; ++c) {
    if (CPU_ISSET(c, &before)) one = c;
  }
  ASSERT_GE(one, 0);
  cpu_set_t single;
  CPU_ZERO(&single);
  CPU_SET(one, &single);
  ASSERT_EQ(sched_setaffinity(0, sizeof single, &single), 0);
  const int counted = WorkerCount();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(WorkerCount(), CPU_COUNT(&before));
}
#endif

// ---------------------------------------------------------------------------
// Byte equality with the oracle.

struct Size {
  int sw, sh, tw, th;
};
struct Screen {
  int sw, sh;
};

std::string Describe(const Size& s, Pattern p) {
  return std::to_string(s.sw) + "x" + std::to_string(s.sh) + " -> " + std::to_string(s.tw) + "x" +
         std::to_string(s.th) + " " + testing::PatternName(p);
}

// First differing pixel, or an empty string.
std::string FirstDifference(const Picture& want, const Picture& got) {
  if (want.width != got.width || want.height != got.height ||
      got.pixels.size() != want.pixels.size()) {
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height);
  }
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    if (want.pixels[i] != got.pixels[i]) {
      return "pixel (" + std::to_string(i % want.width) + "," + std::to_string(i / want.width) +
             "): want " + std::to_string(want.pixels[i]) + ", got " + std::to_string(got.pixels[i]);
    }
  }
  return {};
}

// Every way of running the production resampler must give the oracle's bytes.
void ExpectMatchesOracle(const Size& s, Pattern p, std::uint32_t seed, bool allRuns = true) {
  const Picture src = MakePattern(s.sw, s.sh, p, seed);
  const Picture want = oracle::Resize(src, s.tw, s.th);
  const std::string what = Describe(s, p);
  EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, {1, false})), "")
      << what << " (1 thread)";
  if (!allRuns) return;
  EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, {1, true})), "")
      << what << " (exact path)";
  EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, {5, false})), "")
      << what << " (5 threads)";
}

constexpr Pattern kPatterns[] = {Pattern::Random, Pattern::TwoValued, Pattern::SmallValued};

TEST(ResizeOracle, AllSmallSizesBothWays) {
  // Widths 1 to 64 to widths 1 to 64, with heights that vary alongside, and the
  // same with the axes swapped.
  std::uint32_t seed = 0;
  for (int a = 1; a <= 64; ++a) {
    for (int b = 1; b <= 64; ++b) {
      const Pattern p = kPatterns[(a + b) % 3];
      const int ha = (a * 7) % 13 + 1, hb = (b * 5) % 11 + 1;
      ExpectMatchesOracle({a, ha, b, hb}, p, ++seed, false);
      ExpectMatchesOracle({ha, a, hb, b}, p, ++seed, false);
      if (HasFailure()) return;
    }
  }
}

TEST(ResizeOracle, SmallSizesOnEveryPathAndPattern) {
  std::uint32_t seed = 100;
  for (int a : {1, 2, 3, 5, 7, 8, 16, 33, 64}) {
    for (int b : {1, 2, 3, 4, 6, 13, 32, 63}) {
      for (Pattern p : kPatterns) ExpectMatchesOracle({a, b, b, a}, p, ++seed);
    }
  }
}

TEST(ResizeOracle, PrimesThinUpscalesAndMixedSizes) {
  const Size cases[] = {
      {97, 89, 31, 17},
      {101, 103, 53, 59},
      {127, 131, 509, 257},
      {251, 241, 13, 11},
      {509, 503, 127, 113},
      {1021, 769, 512, 512},
      {1009, 1013, 1024, 1024},
      {1, 100, 1, 7},
      {100, 1, 7, 1},
      {1, 1, 5, 3},
      {7, 1, 1, 1},
      {1, 7, 1, 1},
      {1, 500, 3, 512},
      {600, 1, 1024, 2},
      {2, 3, 640, 480},
      {17, 9, 512, 512},
      {3, 3, 1024, 1024},
      {640, 100, 512, 200},
      {100, 640, 300, 512},
      {1920, 2, 1024, 5},
      {5, 1080, 3, 1024},
      {64, 64, 64, 64},
      {333, 222, 333, 222},
  };
  std::uint32_t seed = 500;
  for (const Size& s : cases) {
    for (Pattern p : kPatterns) ExpectMatchesOracle(s, p, ++seed);
  }
}

// The screen sizes that the game writes, to the two texture sizes. Every one is
// dyadic, so the production resampler takes its integer fast path here: the
// oracle comparison is the check of that path's exactness argument.
TEST(ResizeOracle, ScreenSizesToTextureSizes) {
#ifdef _WIN32
  // Under Wine fewer of the large cases, to keep the run short; natively all.
  const Screen screens[] = {{640, 480}, {1366, 768}, {1680, 1050}, {1920, 1080}, {3840, 2160}};
#else
  const Screen screens[] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024},
                            {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050}, {1920, 1080},
                            {1920, 1200}, {2560, 1080}, {2560, 1440}, {3440, 1440}, {3840, 2160}};
#endif
  std::uint32_t seed = 900;
  int index = 0;
  for (const Screen& screen : screens) {
    for (int t : {512, 1024}) {
      const Size s{screen.sw, screen.sh, t, t};
      EXPECT_TRUE(ResizeUsesFastPath(s.sw, s.sh, t, t)) << Describe(s, Pattern::Random);
      // Every pattern on the two commonest screens, one pattern in turn elsewhere.
      const bool all = (screen.sw == 1920 && screen.sh == 1080) || (screen.sw == 3840);
      for (Pattern p : kPatterns) {
        if (all || p == kPatterns[index % 3]) ExpectMatchesOracle(s, p, ++seed, all);
      }
      ++index;
    }
  }
}

// One workspace through a run of calls that change the sizes (more of them than
// it keeps plans for, one off the fast path), the thread count and the path:
// every result is the definition's.
TEST(ResizePicture, AKeptWorkspaceGivesTheSameBytes) {
  struct Call {
    int sw, sh, tw, th, threads;
  };
  const Call calls[] = {{320, 180, 256, 256, 4}, {320, 180, 128, 128, 1}, {320, 180, 256, 256, 3},
                        {300, 200, 128, 64, 4},  {320, 180, 128, 128, 4}, {90, 70, 37, 23, 2},
                        {320, 180, 256, 256, 1}, {90, 70, 37, 23, 4},     {300, 200, 128, 64, 2}};
  ResizeWorkspace workspace;
  std::uint32_t seed = 70;
  for (const Call& c : calls) {
    const Picture src = MakePattern(c.sw, c.sh, Pattern::Random, ++seed);
    ResizeOptions options;
    options.threads = c.threads;
    options.workspace = &workspace;
    Picture out;
    ASSERT_TRUE(ResizePicture(src, c.tw, c.th, out, options).ok);
    EXPECT_EQ(FirstDifference(oracle::Resize(src, c.tw, c.th), out), "")
        << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << ", " << c.threads << " threads";
  }
}

// The narrow form of the fast path (16-bit lanes) on each of its branches: the
// rounding by a shift (odd area) and by a division with a correction step (even
// area, or no shift exact enough), two taps across read in pairs or any number
// through spread rows, one to five rows down, widths that leave a partial step
// of 8 and of 4 pixels, sums that reach 2^16 - 1, and the 128-bit steps as well
// as the 256-bit ones.
TEST(ResizeOracle, NarrowPathOnEveryBranch) {
  struct Case {
    Size s;
    ResizePath path;
  };
  const Case cases[] = {
      {{1280, 720, 1024, 1024}, ResizePath::NarrowShift},  // 2 taps across, height upscaled
      {{1280, 720, 512, 512}, ResizePath::NarrowShift},    // 3 taps across
      {{640, 480, 512, 512}, ResizePath::NarrowShift},
      {{640, 480, 1024, 1024}, ResizePath::NarrowShift},
      {{2560, 1440, 1024, 1024}, ResizePath::NarrowShift},
      {{1024, 768, 512, 512}, ResizePath::NarrowDivide},  // area 6
      {{64, 64, 32, 32}, ResizePath::NarrowDivide},       // area 4: halves everywhere
      {{2, 2, 1, 1}, ResizePath::NarrowDivide},
      {{37, 23, 37, 23}, ResizePath::NarrowDivide},  // area 1
      {{7, 7, 14, 14}, ResizePath::NarrowDivide},    // upscale by 2, area 1
      {{14, 58, 2, 2}, ResizePath::NarrowDivide},    // area 203: odd, no exact shift
      {{257, 3, 1, 3}, ResizePath::NarrowDivide},    // area 257: sums up to 2^16 - 1
      {{256, 1, 1, 1}, ResizePath::NarrowDivide},    // area 256, even
      {{8, 40, 8, 8}, ResizePath::NarrowShift},      // five rows down
      {{3, 5, 4, 4}, ResizePath::NarrowShift},       // last column one tap at the far edge
      {{13, 9, 26, 6}, ResizePath::NarrowShift},     // 26 wide: partial steps
      {{21, 12, 7, 3}, ResizePath::NarrowDivide},    // 7 wide, 3 taps across
      {{1, 9, 4, 3}, ResizePath::NarrowShift},       // one source column
      {{5, 1, 4, 1}, ResizePath::NarrowShift},
      // Two taps across in steps of 4 columns with a tail of 2, the height
      // enlarged (one or two source rows per target row) from odd sizes.
      {{21, 3, 14, 4}, ResizePath::NarrowShift},
      {{15, 5, 10, 8}, ResizePath::NarrowShift},
      {{9, 7, 6, 8}, ResizePath::NarrowShift},
      {{3, 1, 2, 8}, ResizePath::NarrowShift},   // one source row
      {{1, 1, 4, 4}, ResizePath::NarrowDivide},  // one source pixel
      {{1, 3, 1, 4}, ResizePath::NarrowShift},
      {{2, 3, 256, 1024}, ResizePath::NarrowShift},  // 128 and 341.3 times enlarged
      {{3, 64, 1024, 1}, ResizePath::NarrowDivide},
      // Two taps across by groups of four columns: groups alike (1.25 and
      // 1.125 across), alike every second group (0.625), and no two alike
      // (0.78125 and 0.703125), each with columns left after the last group.
      {{40, 6, 32, 8}, ResizePath::NarrowShift},
      {{45, 6, 40, 8}, ResizePath::NarrowShift},
      {{20, 6, 32, 8}, ResizePath::NarrowShift},
      {{25, 3, 32, 4}, ResizePath::NarrowShift},
      {{45, 6, 64, 8}, ResizePath::NarrowShift},
      // Three or four taps across from byte pairs: every column in steps of
      // four (3.25 across, four taps), and the last columns on their own
      // (2.5 across).
      {{13, 4, 4, 4}, ResizePath::NarrowShift},
      {{52, 3, 16, 3}, ResizePath::NarrowShift},
      {{10, 3, 4, 3}, ResizePath::NarrowShift},
  };
  std::uint32_t seed = 3000;
  for (const Case& c : cases) {
    const Size& s = c.s;
    EXPECT_EQ(ResizePathFor(s.sw, s.sh, s.tw, s.th), c.path) << Describe(s, Pattern::Random);
    for (Pattern p : kPatterns) {
      const Picture src = MakePattern(s.sw, s.sh, p, ++seed);
      const Picture want = oracle::Resize(src, s.tw, s.th);
      const std::string what = Describe(s, p);
      ResizeOptions narrow128;
      narrow128.threads = 1;
      narrow128.wideVectors = false;
      EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, {1, false})), "")
          << what << " (1 thread)";
      EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, narrow128)), "")
          << what << " (128-bit steps)";
      EXPECT_EQ(FirstDifference(want, Resized(src, s.tw, s.th, {3, false})), "")
          << what << " (3 threads)";
    }
  }
}

#ifdef SNAPLORE_NARROW_SSE2
// Which groups of four two-tap columns the plan finds, and whether they repeat:
// the sizes of the cases above and the screens they stand for.
TEST(ResizeOracle, TwoTapGroupsFollowTheScale) {
  struct Case {
    Size s;
    int groups, period, step;
  };
  const Case cases[] = {
      {{1280, 720, 1024, 1024}, 255, 1, 5},  // the last group would read past the row
      {{1152, 864, 1024, 1024}, 255, 2, 9},
      {{640, 480, 1024, 1024}, 255, 2, 5},
      {{40, 6, 32, 8}, 7, 1, 5},
      {{45, 6, 40, 8}, 9, 2, 9},
      {{20, 6, 32, 8}, 7, 2, 5},
      {{25, 3, 32, 4}, 7, 0, 0},
      {{45, 6, 64, 8}, 15, 0, 0},
      {{9, 7, 6, 8}, 1, 0, 0},
      {{2, 3, 256, 1024}, 0, 0, 0},  // one tap across
  };
  for (const Case& c : cases) {
    resampler::FastPlan plan;
    ASSERT_TRUE(resampler::MakeFastPlan(c.s.sw, c.s.sh, c.s.tw, c.s.th, plan));
    const std::string what = Describe(c.s, Pattern::Random);
    EXPECT_EQ(plan.groups2, c.groups) << what;
    EXPECT_EQ(plan.groupPeriod2, c.period) << what;
    EXPECT_EQ(plan.groupStep2, c.step) << what;
  }
  for (const Case& c : cases) {
    if (c.s.sw < 100) continue;  // the small ones run with the narrow path's cases
    ExpectMatchesOracle(c.s, Pattern::Random, 5000);
  }
}

// How many columns the plan sums across from byte pairs in steps of four, and
// in groups of how many taps: the columns whose colours lie inside the row,
// down to a multiple of four, for rows of colour values and for a file's
// 24-bit rows (whose last 16-byte load must end inside the row too); none
// beyond 12 taps.
TEST(ResizeOracle, ByteStepsStopBeforeTheRowEnds) {
  struct Case {
    Size s;
    int columns, columns24, quads;
  };
  const Case cases[] = {
      {{1280, 720, 512, 512}, 508, 508, 1},
      {{2560, 1440, 1024, 1024}, 1020, 1020, 1},
      {{1920, 1080, 512, 512}, 508, 508, 2},
      {{1920, 1080, 1024, 1024}, 1020, 1020, 1},
      {{3840, 2160, 512, 512}, 512, 508, 2},
      {{3840, 2160, 1024, 1024}, 1020, 1020, 2},
      {{2560, 1440, 512, 512}, 508, 508, 2},
      {{1280, 720, 1024, 1024}, 1020, 1020, 1},  // two taps: byte pairs for 24-bit rows
      {{13, 4, 4, 4}, 4, 0, 1},
      {{52, 3, 16, 3}, 16, 12, 1},
      {{10, 3, 4, 3}, 0, 0, 1},
      {{21, 12, 7, 3}, 4, 4, 1},
      {{30, 4, 8, 4}, 4, 4, 2},
      {{60, 3, 4, 3}, 0, 0, 0},  // fifteen taps
  };
  for (const Case& c : cases) {
    resampler::FastPlan plan;
    ASSERT_TRUE(resampler::MakeFastPlan(c.s.sw, c.s.sh, c.s.tw, c.s.th, plan));
    EXPECT_EQ(plan.byteColumns, c.columns) << Describe(c.s, Pattern::Random);
    EXPECT_EQ(plan.byteColumns24, c.columns24) << Describe(c.s, Pattern::Random);
    EXPECT_EQ(plan.byteQuads, c.quads) << Describe(c.s, Pattern::Random);
  }
  ExpectMatchesOracle({30, 4, 8, 4}, Pattern::Random, 5101);
  ExpectMatchesOracle({60, 3, 4, 3}, Pattern::Random, 5102);
  ExpectMatchesOracle({1280, 720, 512, 512}, Pattern::Random, 5100);
}
#endif

// The fast path with sums across in 16-bit lanes and down in 32-bit lanes: the
// scales of 1920 x 1080 and 3840 x 2160 to 512 and 1024 on small pictures, one
// to sixteen taps across (odd counts padded with a zero tap), one to six rows
// down (odd counts paired with zeros), widths that leave a partial step of 4,
// one source row or column, sums across at the 2^15 limit, and the sizes just
// past it that stay on the 21-bit fields.
TEST(ResizeOracle, Across16PathOnEveryBranch) {
  struct Case {
    Size s;
    bool across16;
  };
  const Case cases[] = {
      {{60, 135, 16, 64}, true},       // 1920 x 1080 -> 512: 3.75 and 2.109375
      {{60, 135, 32, 128}, true},      // -> 1024: 1.875 and 1.0546875
      {{120, 270, 16, 64}, true},      // 3840 x 2160 -> 512: 7.5 and 4.21875
      {{120, 270, 32, 128}, true},     // -> 1024
      {{75, 135, 10, 64}, true},       // 10 wide: a partial step of 2
      {{45, 405, 12, 192}, true},      // 3 x the 1920 x 1080 footprints
      {{15, 135, 1, 1}, true},         // 15 taps across, 135 rows down
      {{15, 135, 3, 1}, true},         // 5 taps across
      {{1920, 540, 512, 1024}, true},  // height enlarged: one or two rows down
      {{1, 2160, 1, 8}, true},         // one source column
      {{2160, 1, 8, 1}, false},        // one source row: sums across 255 * 270
      {{128, 3, 1, 1}, true},          // sums across up to 255 * 128 < 2^15
      {{129, 3, 1, 1}, false},        {{135, 15, 64, 1}, false},  // sums across up to 255 * 135
      {{7, 1350, 7, 5}, true},                                    // 270 rows down, one tap across
      {{6, 330, 3, 2}, true},                                     // area 330
      {{127, 63, 1, 1}, true},   // area 8001: the largest odd area rounded from the guess alone
      {{127, 65, 1, 1}, false},  // area 8255: past the 21-bit sums down
  };
  std::uint32_t seed = 4000;
  for (const Case& c : cases) {
    const Size& s = c.s;
#ifdef SNAPLORE_NARROW_SSE2
    resampler::FastPlan plan;
    ASSERT_TRUE(resampler::MakeFastPlan(s.sw, s.sh, s.tw, s.th, plan))
        << Describe(s, Pattern::Random);
    EXPECT_EQ(plan.across16, c.across16) << Describe(s, Pattern::Random);
#endif
    for (Pattern p : kPatterns) {
      ExpectMatchesOracle(s, p, ++seed);
      const Picture src = MakePattern(s.sw, s.sh, p, seed);
      ResizeOptions steps128;
      steps128.threads = 1;
      steps128.wideVectors = false;
      EXPECT_EQ(
          FirstDifference(oracle::Resize(src, s.tw, s.th), Resized(src, s.tw, s.th, steps128)), "")
          << Describe(s, p) << " (128-bit steps)";
    }
  }
}

// Every channel at 255 (and the top byte set) where the lanes are fullest: the
// narrow sums at 255 * 257 = 2^16 - 1 and the 16-bit sums across at 255 * 128;
// the rounding must give 255, not 0.
TEST(ResizeOracle, WhiteStaysWhiteAtTheWidestNarrowSums) {
  for (const Size& s : {Size{257, 2, 1, 2}, Size{255, 1, 1, 1}, Size{1280, 720, 1024, 1024},
                        Size{128, 3, 1, 1}, Size{120, 270, 16, 64}}) {
    Picture src;
    src.width = s.sw;
    src.height = s.sh;
    src.pixels.assign(static_cast<std::size_t>(s.sw) * s.sh, 0xFFFFFFFFu);
    for (bool wide : {true, false}) {
      ResizeOptions o;
      o.threads = 1;
      o.wideVectors = wide;
      const Picture out = Resized(src, s.tw, s.th, o);
      ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(s.tw) * s.th);
      for (Colour c : out.pixels)
        ASSERT_EQ(c, 0xFFFFFFu) << Describe(s, Pattern::Random) << " wide " << wide;
    }
  }
}

// A picture of one colour keeps it: every sum is then an exact multiple of the
// footprint area, where a quotient guessed from a reciprocal can fall one short.
TEST(ResizeOracle, EveryLevelOfOneColourStaysThatColour) {
  // Areas 2025, 270, 384; 282 and 330, where the single-precision guess of the
  // quotient is one short; 8001, odd, rounded from the guess alone.
  for (const Size& s :
       {Size{120, 270, 16, 64}, Size{7, 1350, 7, 5}, Size{128, 3, 1, 1}, Size{60, 135, 32, 128},
        Size{2, 141, 1, 1}, Size{6, 330, 3, 2}, Size{127, 63, 1, 1}}) {
    for (unsigned level = 0; level <= 255; ++level) {
      const Colour c = PackRGB(level, 255 - level, level / 2);
      Picture src;
      src.width = s.sw;
      src.height = s.sh;
      src.pixels.assign(static_cast<std::size_t>(s.sw) * s.sh, c);
      const Picture out = Resized(src, s.tw, s.th, {1, false});
      ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(s.tw) * s.th);
      for (Colour got : out.pixels)
        ASSERT_EQ(got, c) << Describe(s, Pattern::Random) << " level " << level;
    }
  }
}

// ---------------------------------------------------------------------------
// From a file's 24-bit rows, and a picture with its half in one pass.

// A picture's rows as a 24-bit BMP file holds them: blue, green, red, each row
// padded to 4 bytes, bottom-up or top-down; nothing follows the last row's
// pixels, so that a read past them is a read past the memory (which the
// sanitizer builds catch).
struct FileRows {
  std::vector<unsigned char> bytes;
  PictureRows rows;
};

FileRows FileRowsOf(const Picture& p, bool topDown) {
  FileRows f;
  const std::size_t used = 3 * static_cast<std::size_t>(p.width);
  const std::size_t stride = (used + 3) / 4 * 4;
  f.bytes.assign(stride * static_cast<std::size_t>(p.height - 1) + used, 0xA5);
  for (int y = 0; y < p.height; ++y) {
    const int stored = topDown ? y : p.height - 1 - y;
    unsigned char* row = f.bytes.data() + stride * static_cast<std::size_t>(stored);
    for (int x = 0; x < p.width; ++x) {
      const Colour c = p.At(x, y);
      row[3 * x] = static_cast<unsigned char>(c >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(c);
    }
  }
  const auto step = static_cast<std::ptrdiff_t>(stride);
  f.rows.layout = PictureRows::Layout::Bgr24;
  f.rows.top = f.bytes.data() + (topDown ? 0 : step * (p.height - 1));
  f.rows.stride = topDown ? step : -step;
  f.rows.width = p.width;
  f.rows.height = p.height;
  return f;
}

// A picture (even sides) and its half from a file's rows, both ways up, in one
// pass or in two: on every path (256-bit byte pairs straight from the bytes,
// 128-bit steps from the rows' colour values, the exact path) and thread
// count, each must be the definition's, and so must the picture alone. how:
// how the half's sums across come from the picture's (None: the plans differ
// in kind, or the path is the exact one, and two passes run).
TEST(ResizeOracle, FileRowsAndHalvesOnEveryPath) {
  struct Case {
    Size s;  // the picture; the half is s.tw / 2 x s.th / 2
    resampler::HalfSums how;
  };
  using H = resampler::HalfSums;
  const Case cases[] = {
      {{13, 9, 8, 6}, H::Halve},
      {{7, 5, 4, 4}, H::Halve},
      {{1, 1, 2, 2}, H::Halve},         // one source pixel
      {{3, 7, 2, 2}, H::Halve},         // 1.5 across: the half's units whole pixels
      {{21, 12, 14, 8}, H::Halve},      // two taps across
      {{45, 6, 40, 8}, H::Halve},       // groups of two taps
      {{52, 6, 16, 4}, H::Halve},       // four taps from byte pairs
      {{30, 4, 8, 4}, H::Halve},        // two groups of four taps
      {{16, 8, 8, 4}, H::Sum},          // 2 across: the half's sums are the picture's added
      {{24, 12, 8, 4}, H::Sum},         // 3 across
      {{60, 135, 32, 128}, H::Halve},   // the scales of 1920 x 1080 to 1024
      {{120, 270, 32, 128}, H::Halve},  // of 3840 x 2160
      {{64, 72, 8, 8}, H::None},        // the half not narrow: two passes
      {{683, 3, 512, 4}, H::Halve},     // 21-bit fields (1366 across)
      {{105, 525, 64, 512}, H::Halve},  // sums down per channel (1680 x 1050)
      {{37, 23, 10, 6}, H::None},       // the exact path
#ifndef _WIN32
      {{1280, 720, 1024, 1024}, H::Halve},
      {{2560, 1440, 1024, 1024}, H::Halve},
      {{1366, 768, 1024, 1024}, H::Halve},
#endif
      {{1920, 1080, 1024, 1024}, H::Halve},
      {{3840, 2160, 1024, 1024}, H::Halve},
  };
  std::uint32_t seed = 6000;
  for (const Case& c : cases) {
    const Size& s = c.s;
    const Size half{s.sw, s.sh, s.tw / 2, s.th / 2};
    const std::string what = Describe(s, Pattern::Random);
    resampler::FastPlan plan, halfPlan;
    const bool fast = resampler::MakeFastPlan(s.sw, s.sh, s.tw, s.th, plan) &&
                      resampler::MakeFastPlan(half.sw, half.sh, half.tw, half.th, halfPlan);
    const bool together =
        fast && plan.narrow == halfPlan.narrow && plan.across16 == halfPlan.across16;
    EXPECT_EQ(together ? resampler::HalfSumsOf(plan, halfPlan) : H::None, c.how) << what;
    const Picture src = MakePattern(s.sw, s.sh, Pattern::Random, ++seed);
    const Picture want = oracle::Resize(src, s.tw, s.th);
    const Picture wantHalf = oracle::Resize(src, half.tw, half.th);
    struct Run {
      const char* name;
      ResizeOptions options;
    };
    ResizeOptions steps128;
    steps128.threads = 1;
    steps128.wideVectors = false;
    const Run runs[] = {{"1 thread", {1, false}},
                        {"128-bit steps", steps128},
                        {"5 threads", {5, false}},
                        {"exact path", {1, true}}};
    for (bool topDown : {false, true}) {
      const FileRows file = FileRowsOf(src, topDown);
      for (const Run& run : runs) {
        const std::string how = what + (topDown ? " top-down, " : " bottom-up, ") + run.name;
        Picture got, gotHalf;
        ASSERT_TRUE(ResizePictureAndHalf(file.rows, s.tw, s.th, got, gotHalf, run.options).ok);
        EXPECT_EQ(FirstDifference(want, got), "") << how;
        EXPECT_EQ(FirstDifference(wantHalf, gotHalf), "") << how << " (half)";
        Picture alone;
        ASSERT_TRUE(ResizePicture(file.rows, half.tw, half.th, alone, run.options).ok);
        EXPECT_EQ(FirstDifference(wantHalf, alone), "") << how << " (half alone)";
      }
    }
    if (HasFailure()) return;
  }
}

TEST(ResizePictureAndHalf, RefusesOddSidesAndBadSources) {
  const Picture src = MakePattern(9, 7, Pattern::Random, 1);
  const FileRows file = FileRowsOf(src, false);
  Picture out, half;
  out.width = 77;
  Status s = ResizePictureAndHalf(file.rows, 5, 4, out, half);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.message.find("must be even"), std::string::npos) << s.message;
  s = ResizePictureAndHalf(file.rows, 0, 4, out, half);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.message.find("at least 1"), std::string::npos) << s.message;
  PictureRows none = file.rows;
  none.top = nullptr;
  s = ResizePictureAndHalf(none, 4, 4, out, half);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.message.find("not a valid picture"), std::string::npos) << s.message;
  EXPECT_EQ(out.width, 77) << "result must stay as it was";
}

TEST(ResizeOracle, ResultsDoNotDependOnTheThreadCount) {
  const Picture src = MakePattern(1680, 1050, Pattern::SmallValued, 7);
  for (int t : {512, 1000}) {  // fast path and exact path
    const Picture one = Resized(src, t, t, {1, false});
    for (int threads : {2, 3, 8, 16}) {
      EXPECT_EQ(FirstDifference(one, Resized(src, t, t, {threads, false})), "")
          << t << " " << threads;
    }
  }
}

}  // namespace
}  // namespace snaplore::pictures
