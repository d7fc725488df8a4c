// The game's frames while Snaplore converts beside it. A game-like frame loop
// runs for the same time without conversions and with Snaplore, in a process
// of its own, converting a 3840 x 2160 screenshot every second. The loop is a
// main thread doing a fixed amount of work in each 16.7 ms frame (arithmetic
// over a working set of 1 MiB, calibrated to about 10 ms here, then waiting
// for the frame's end) and helper threads that keep every processor but one
// busy, as a game under Wine or Proton does. A frame's time is from its start
// to the end of its work; a frame over 16.7 ms is missed.
//
// The two runs go in turns, a second each (without conversions first), so that
// both see the same load of other programs on a shared machine, which comes
// and goes over seconds: a second of the run with conversions begins with the
// game's screenshot, and its conversion (some tens of milliseconds) ends in it.
// The pair of runs is made five times over, one after the other, and the
// figures are the middle pair's: a p99 of 1,800 frames is the 18th slowest,
// and on a shared machine a few more or fewer of another program's turns on
// the game's processor in one run move it by more than a conversion does.
//
// The game's main thread is kept to one processor and each helper to one of
// the others, so that a helper that another program pushes aside cannot land
// on the main thread's processor for tens of milliseconds. The converter is
// kept nowhere, as Snaplore is not.
//
// The converter is this program again (--convert): a Snaplore that looks in
// the game folder once a second, as Snaplore's watcher does (just after the
// game's screenshot, from the runs' start time that the game writes down, at
// a point of the game's frame that moves from one look to the next), and
// converts each screenshot it finds through session::ScreenshotPipeline on its
// worker thread, as Snaplore does, with the program's thread settings. In each second of the run
// with conversions the game leaves a screenshot (a hard link to one file written before the runs,
// so that the game's own writing is in neither run); a conversion's time is
// from its hand-out to the end of its pass.
//
// Writes DIR/game.json: for each pair, the frame times' p50 and p99 and the
// missed frames of both runs, p99_ratio (with over without), missed_added
// (with less without) and the processors left idle in each run (other
// programs' load shows there); the median pair's runs, the median p99_ratio
// and the median missed_added; the conversions' times and how many were done
// within their second.
//
//   bench_game --out DIR [--seconds N] [--pairs P] [--frames FILE] [--no-screenshots]
//       N seconds a run, 30 unless given; P pairs, 5 unless given; FILE gets
//       a line for each frame: its pair, its run, its start in ms from the
//       start of its second and its time. With --no-screenshots the game
//       leaves none, so that both runs of a pair are alike: how far the
//       figures move on this machine without a conversion.
//   bench_game --convert FOLDER          (the converter, until FOLDER/stop appears)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bench_support.h"
#include "files/file_io.h"
#include "game/game.h"
#include "pictures/bmp.h"
#include "pictures/processor_times.h"
#include "pictures/worker_pool.h"
#include "session/screenshot_pipeline.h"
#include "tests/pictures/patterns.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using snaplore::pictures::ProcessorTimes;

namespace {

constexpr std::chrono::nanoseconds kFrame{16'666'667};
constexpr double kFrameMs = 16.666667;
constexpr double kWorkMs = 10.0;  // the main thread's work in a frame, about
constexpr std::size_t kWorkingSetWords = (std::size_t{1} << 20) / sizeof(std::uint64_t);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One frame's fixed work: rounds of a chain of multiplications through the
// working set, each word read and written.
std::uint64_t FrameWork(std::vector<std::uint64_t>& set, int rounds) {
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (int r = 0; r < rounds; ++r) {
    for (std::uint64_t& v : set) {
      x = (x ^ v) * 0xFF51AFD7ED558CCDu;
      v = x ^ (x >> 29);
    }
  }
  return x;
}

// The rounds of FrameWork that take about kWorkMs as the game runs.
int CalibratedRounds(std::vector<std::uint64_t>& set) {
  int rounds = 1;
  for (int step = 0; step < 3; ++step) {
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
      const Clock::time_point t0 = Clock::now();
      volatile std::uint64_t sink = FrameWork(set, rounds);
      (void)sink;
      ms.push_back(Ms(Clock::now() - t0));
    }
    rounds =
        std::max(1, static_cast<int>(std::lround(rounds * kWorkMs / snaplore::bench::Median(ms))));
  }
  return rounds;
}

// One run's frames and the processors' time over its seconds.
struct Frames {
  std::vector<double> ms;  // each frame's time, start to the end of its work
  std::vector<double> at;  // each frame's start, in ms from the start of its second
  std::uint64_t idle = 0, total = 0;
  int processors = 0;

  double IdleProcessors() const {
    return total == 0 ? 0 : static_cast<double>(idle) / static_cast<double>(total) * processors;
  }
};

// A pair of runs: without conversions and beside them.
struct Pair {
  Frames alone, beside;
};

// The pairs one after the other, each of two runs in turns of a second,
// `seconds` each: every frame starts on its 16.7 ms step (or at once where the
// one before ran over); each second of a run `beside` begins with the game
// leaving a screenshot in folder.
void RunInTurns(std::vector<std::uint64_t>& set, int rounds, int seconds, const fs::path& folder,
                bool screenshots, std::vector<Pair>& pairs) {
  volatile std::uint64_t sink = 0;
  const Clock::time_point begin = Clock::now() + std::chrono::milliseconds(100);
  std::ofstream(folder / "begin") << begin.time_since_epoch().count() << '\n';
  Clock::time_point next = begin;
  const int total = 2 * seconds * static_cast<int>(pairs.size());
  for (int second = 0; second < total; ++second) {
    Pair& pair = pairs[static_cast<std::size_t>(second / (2 * seconds))];
    Frames& run = second % 2 == 0 ? pair.alone : pair.beside;
    const Clock::time_point end = begin + std::chrono::seconds(second + 1);
    ProcessorTimes before, after;
    const bool sampled = snaplore::pictures::ReadProcessorTimes(before);
    if (screenshots && &run == &pair.beside) {  // the player takes a screenshot
      std::error_code ec;
      fs::create_hard_link(folder / "screenshot.bmp",
                           folder / ("ScreenShot " + std::to_string(second / 2) + ".bmp"), ec);
    }
    while (next < end) {
      std::this_thread::sleep_until(next);
      const Clock::time_point start = Clock::now();
      sink = sink + FrameWork(set, rounds);
      const Clock::time_point done = Clock::now();
      run.ms.push_back(Ms(done - start));
      run.at.push_back(Ms(start - (end - std::chrono::seconds(1))));
      next = std::max(next + kFrame, done);
    }
    if (sampled && snaplore::pictures::ReadProcessorTimes(after) && after.total > before.total) {
      run.idle += after.idle - before.idle;
      run.total += after.total - before.total;
      run.processors = after.processors;
    }
  }
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const std::size_t at = std::min(
      v.size() - 1, static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1))));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

int Missed(const Frames& f) {
  return static_cast<int>(
      std::count_if(f.ms.begin(), f.ms.end(), [](double ms) { return ms > kFrameMs; }));
}

// This program started again as the converter of folder, waited for to its
// end; its exit code, -1 where it did not start.
int RunConverter(const fs::path& folder) {
#ifdef _WIN32
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --convert \"" + folder.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    return -1;
  }
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
#else
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string flag = "--convert", where = folder.string();
  char* argv[] = {self.data(), flag.data(), where.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The converter: once a second of the runs' turns with conversions has begun,
// looks for its screenshot in the game folder, hands it out and converts it
// through the pipeline as Snaplore does, until the stop file appears; each
// conversion's time and whether it made its pictures go to conversions.txt.
int Convert(const fs::path& folder) {
  const auto utf8 = folder.u8string();
  const snaplore::game::Game game{std::string(utf8.begin(), utf8.end()),
                                  snaplore::files::SystemFileSystem()};
  snaplore::session::ScreenshotPipeline pipeline(
      game, snaplore::session::ScreenshotPipeline::Threading::Worker);
  std::ofstream(folder / "ready") << "ready\n";
  Clock::rep beginCount = 0;
  while (!(std::ifstream(folder / "begin") >> beginCount))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Clock::time_point begin{Clock::duration{beginCount}};
  std::ostringstream out;
  for (int n = 0;; ++n) {
    // The game leaves screenshot n on the first frame of second 2n + 1. The
    // look comes 40 to 56 ms later, at another point of the game's frame each
    // time, as a watcher's ticks fall anywhere in a frame: where a conversion
    // wakes while the game's thread works or waits decides where the system
    // puts it, and one fixed point would measure only one of those.
    std::this_thread::sleep_until(begin + std::chrono::seconds(2 * n + 1) +
                                  std::chrono::milliseconds(40 + (n * 7) % 17));
    const fs::path shot = folder / ("ScreenShot " + std::to_string(n) + ".bmp");
    for (int look = 0; look < 100 && !fs::exists(shot) && !fs::exists(folder / "stop"); ++look)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!fs::exists(shot)) break;  // the runs are over
    const Clock::time_point start = Clock::now();
    pipeline.HandedOut(n, n + 1);
    pipeline.Convert("ScreenShot", 1024, n);
    pipeline.WaitUntilIdle();
    const double ms = Ms(Clock::now() - start);
    bool made = false;
    for (const auto& r : pipeline.TakeReports())
      made = made || r.kind == snaplore::session::PictureReport::Kind::Made;
    out << ms << ' ' << (made ? 1 : 0) << '\n';
  }
  std::ofstream(folder / "conversions.txt") << out.str();
  return 0;
}

double P99Ratio(const Pair& p) {
  return Percentile(p.beside.ms, 0.99) / Percentile(p.alone.ms, 0.99);
}

int MissedAdded(const Pair& p) { return Missed(p.beside) - Missed(p.alone); }

std::string RunJson(const Frames& f) {
  char rec[256];
  std::snprintf(rec, sizeof rec,
                "{\"frames\": %zu, \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f, "
                "\"missed\": %d, \"idle_processors\": %.2f}",
                f.ms.size(), Percentile(f.ms, 0.5), Percentile(f.ms, 0.99), Percentile(f.ms, 1.0),
                Missed(f), f.IdleProcessors());
  return rec;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--convert") return Convert(fs::path(argv[i + 1]));
  }
  const std::string out = snaplore::bench::OutDir(argc, argv);
  int seconds = 30, pairCount = 5;
  std::string framesFile;
  bool screenshots = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-screenshots") screenshots = false;
    if (i + 1 == argc) continue;
    if (arg == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--pairs") pairCount = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--frames") framesFile = argv[i + 1];
  }
  // The main thread on the first processor, a helper on each of the others.
  const std::vector<int> processors = snaplore::bench::AllowedProcessors();
  const int helpers = std::max(
      0, std::min(snaplore::pictures::WorkerCount(), static_cast<int>(processors.size())) - 1);
  const std::vector<int> helperProcessors =
      processors.empty() ? std::vector<int>{}
                         : std::vector<int>(processors.begin() + 1, processors.end());

  // The game folder, with the screenshot the game leaves every second.
  std::random_device rd;
  const fs::path folder =
      fs::temp_directory_path() / ("snaplore-bench-game-" + std::to_string(rd()));
  fs::create_directories(folder / "Data Files" / "Textures");
  {
    using namespace snaplore::pictures;
    const Picture shot = testing::MakePattern(3840, 2160, testing::Pattern::Random, 3);
    std::ofstream(folder / "screenshot.bmp", std::ios::binary) << EncodeBmp(shot);
  }

  std::vector<std::uint64_t> set(kWorkingSetWords, 1);
  std::vector<Pair> pairs(static_cast<std::size_t>(pairCount));
  int rounds = 0, converted = 0;
  {
    const snaplore::bench::SpinningLoad busy(helpers, helperProcessors);  // the game's helpers
    const bool pinned = !processors.empty() && snaplore::bench::PinThisThread(processors.front());
    rounds = CalibratedRounds(set);
    std::printf(
        "bench_game: %d helper threads, %d rounds a frame, %d pairs of runs of %d s in "
        "turns%s\n",
        helpers, rounds, pairCount, seconds,
        pinned ? ", each thread on a processor of its own" : "");
    std::thread converter([&] {
      // A program started from here runs where this thread may: everywhere.
      snaplore::bench::PinThisThread(processors);
      converted = RunConverter(folder);
    });
    while (!fs::exists(folder / "ready")) {  // frames, not counted, until the converter is up
      volatile std::uint64_t sink = FrameWork(set, rounds);
      (void)sink;
      std::this_thread::sleep_for(kFrame);
    }
    RunInTurns(set, rounds, seconds, folder, screenshots, pairs);
    std::ofstream(folder / "stop") << "stop\n";
    converter.join();
  }
  std::vector<double> conversions;
  int made = 0;
  std::ifstream in(folder / "conversions.txt");
  for (double ms = 0; in >> ms;) {
    int ok = 0;
    in >> ok;
    conversions.push_back(ms);
    made += ok;
  }
  in.close();
  std::error_code ec;
  fs::remove_all(folder, ec);

  const int withinSecond = static_cast<int>(
      std::count_if(conversions.begin(), conversions.end(), [](double ms) { return ms < 1000; }));
  std::string list;
  for (double ms : conversions) {
    char v[32];
    std::snprintf(v, sizeof v, "%s%.1f", list.empty() ? "" : ", ", ms);
    list += v;
  }
  // The pairs in the order of their p99_ratio; the middle one (the higher of
  // the two for an even count) gives the runs and p99_ratio, beside the
  // median missed_added, rounded up.
  std::vector<const Pair*> byRatio;
  std::vector<double> added;
  std::string pairList;
  for (const Pair& p : pairs) {
    byRatio.push_back(&p);
    added.push_back(MissedAdded(p));
    char ratio[64];
    std::snprintf(ratio, sizeof ratio, ", \"p99_ratio\": %.3f, \"missed_added\": %d}", P99Ratio(p),
                  MissedAdded(p));
    pairList += std::string(pairList.empty() ? "" : ",\n") +
                "    {\"without\": " + RunJson(p.alone) + ",\n     \"with\": " + RunJson(p.beside) +
                ratio;
  }
  std::sort(byRatio.begin(), byRatio.end(),
            [](const Pair* a, const Pair* b) { return P99Ratio(*a) < P99Ratio(*b); });
  const Pair& middle = *byRatio[byRatio.size() / 2];
  std::string json(4096 + list.size() + pairList.size(), '\0');
  const int n = std::snprintf(
      json.data(), json.size(),
      "{\n  \"frame_budget_ms\": %.3f, \"work_rounds\": %d, \"helpers\": %d, \"seconds\": %d, "
      "\"pairs\": %d,\n"
      "  \"without\": %s,\n  \"with\": %s,\n  \"p99_ratio\": %.3f, "
      "\"missed_added\": %.0f,\n  \"each_pair\": [\n%s\n  ],\n"
      "  \"conversions\": {\"count\": %zu, \"made\": %d, "
      "\"within_second\": %d, \"p50_ms\": %.1f, \"max_ms\": %.1f, \"ms\": [%s]}\n}\n",
      kFrameMs, rounds, helpers, seconds, pairCount, RunJson(middle.alone).c_str(),
      RunJson(middle.beside).c_str(), P99Ratio(middle), std::ceil(snaplore::bench::Median(added)),
      pairList.c_str(), conversions.size(), made, withinSecond, Percentile(conversions, 0.5),
      Percentile(conversions, 1.0), list.c_str());
  json.resize(static_cast<std::size_t>(std::max(0, n)));
  std::ofstream(out + "/game.json") << json;
  if (!framesFile.empty()) {
    std::ofstream frames(framesFile);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      for (const Frames* run : {&pairs[k].alone, &pairs[k].beside}) {
        for (std::size_t i = 0; i < run->ms.size(); ++i) {
          frames << k << (run == &pairs[k].alone ? " without " : " with ") << run->at[i] << ' '
                 << run->ms[i] << '\n';
        }
      }
    }
  }
  std::printf("%s", json.c_str());
  std::printf("Wrote %s/game.json\n", out.c_str());
  // A conversion that made no pictures is a failure; one that took too long is
  // a figure.
  if (screenshots &&
      (converted != 0 || conversions.empty() || made != static_cast<int>(conversions.size()))) {
    std::fprintf(stderr,
                 "bench_game: the converter ended with %d; %d of %zu conversions made "
                 "their pictures\n",
                 converted, made, conversions.size());
    return 1;
  }
  return 0;
}
