// The cost of a watcher tick that converts nothing, beside its floor: the bare
// process scan of this machine plus reading Morrowind.ini's bytes twice.
//
//   bench_tick --out DIR [--ini FILE] [--ticks N] [--rounds R]
//
// The tick runs in a temporary game folder holding FILE (by default the 30 KB
// tests/data/Morrowind.ini) with the real process list, the game not running, so
// every tick reads two settings, tests one file and walks every process. Rounds
// of ticks and of the floor alternate; the medians are compared. Writes
// DIR/tick.json: tick_us, floor_us, ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "src/app/controls.h"
#include "src/app/window_logic.h"
#include "src/app/platform/process_list.h"
#include "src/app/platform/program_start.h"
#include "src/settings/album_numbering.h"
#include "src/settings/file_services.h"
#include "src/settings/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace snaplore;
using bench::Median;
using bench::MicrosecondsPerCall;

class QuietWindow : public app::Controls {
 public:
  bool AlbumSelected(int album) const override { return album == 1; }
  bool Resolution512Selected() const override { return true; }
  bool Resolution1024Selected() const override { return false; }
  bool LoopPictures() const override { return false; }
  std::string IndexText() const override { return text_; }
  void SetIndexText(const std::string& text) override { text_ = text; }
  int SpinnerValue() const override { return spinner_; }
  void SetSpinnerValue(int value) override { spinner_ = value; }
  void ShowMessage(const std::string& text, const std::string&, app::MessageIcon) override {
    std::fprintf(stderr, "bench_tick: unexpected message: %s\n", text.c_str());
    std::exit(1);
  }
  void Unload() override {
    std::fprintf(stderr, "bench_tick: the tick ended the program\n");
    std::exit(1);
  }

 private:
  std::string text_;
  int spinner_ = 0;
};

// The machine's real process list, with any Morrowind.exe (a test's game stand-in,
// say) shown under another name, so that every tick walks the whole list as it
// does while Snaplore waits for the game. The floor walks through it too.
class WithoutTheGame : public platform::ProcessList {
 public:
  explicit WithoutTheGame(platform::ProcessList& real) : real_(real) {}
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    return real_.ForEachName([&](std::string_view name) {
      return visit(name == "Morrowind.exe" ? std::string_view("Morrowind.exe (hidden)") : name);
    });
  }

 private:
  platform::ProcessList& real_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string out, ini = (fs::path(__FILE__).parent_path() / ".." / "tests" / "data" /
                          "Morrowind.ini").string();
  int ticks = 500, rounds = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) out = argv[++i];
    else if (arg == "--ini" && hasValue) ini = argv[++i];
    else if (arg == "--ticks" && hasValue) ticks = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--rounds" && hasValue) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: bench_tick --out DIR [--ini FILE] [--ticks N] [--rounds R]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "bench_tick: --out DIR is required\n");
    return 2;
  }
  out = fs::absolute(out).string();
  ini = fs::absolute(ini).string();
  if (!fs::is_regular_file(ini)) {
    std::fprintf(stderr, "bench_tick: no settings file at %s\n", ini.c_str());
    return 1;
  }

  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("snaplore-bench-" + std::to_string(random()));
  fs::create_directories(folder);
  fs::copy_file(ini, folder / "Morrowind.ini");
  const auto utf8 = folder.u8string();
  const settings::Game game{std::string(utf8.begin(), utf8.end()), settings::SystemFileSystem()};

  QuietWindow window;
  auto system = platform::MakeSystemProcessList();
  auto processes = std::make_unique<WithoutTheGame>(*system);
  auto starter = platform::MakeSystemProgramStarter();
  app::WindowLogic form(game, window, *processes, *starter);
  if (form.Load() != Outcome::Continue) return 1;

  std::size_t names = 0;
  std::size_t bytes = 0;
  auto tick = [&](int) {
    if (form.WatchGame() != Outcome::Continue) std::exit(1);
  };
  auto floor = [&](int) {
    std::size_t seen = 0;
    processes->ForEachName([&](std::string_view) {
      ++seen;
      return true;
    });
    names = seen;
    std::string text;
    (void)settings::ReadWholeFile(game, settings::kSettingsFile, text);
    bytes = text.size();
    (void)settings::ReadWholeFile(game, settings::kSettingsFile, text);
  };

  // Warm up both, then alternate rounds.
  MicrosecondsPerCall(std::max(1, ticks / 10), tick);
  MicrosecondsPerCall(std::max(1, ticks / 10), floor);
  std::vector<double> tickRounds, floorRounds;
  for (int r = 0; r < rounds; ++r) {
    tickRounds.push_back(MicrosecondsPerCall(ticks, tick));
    floorRounds.push_back(MicrosecondsPerCall(ticks, floor));
  }
  const double tickUs = Median(tickRounds);
  const double floorUs = Median(floorRounds);
  const double ratio = tickUs / floorUs;

  std::error_code ignored;
  fs::remove_all(folder, ignored);

  fs::create_directories(out);
  const std::string json = out + "/tick.json";
  std::ofstream file(json);
  char text[512];
  std::snprintf(text, sizeof text,
                "{\n  \"tick_us\": %.2f,\n  \"floor_us\": %.2f,\n  \"ratio\": %.3f,\n"
                "  \"goal_ratio\": 1.5,\n  \"settings_bytes\": %zu,\n  \"processes\": %zu,\n"
                "  \"ticks_per_round\": %d,\n  \"rounds\": %d\n}\n",
                tickUs, floorUs, ratio, bytes, names, ticks, rounds);
  file << text;
  std::printf("tick %.2f us, floor %.2f us (scan of %zu processes + 2 x %zu bytes), ratio %.3f "
              "(goal <= 1.5)\n",
              tickUs, floorUs, names, bytes, ratio);
  return file ? 0 : 1;
}
