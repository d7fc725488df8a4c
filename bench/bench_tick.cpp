// The cost of a watcher tick that converts nothing, beside its floor: the bare
// process scan of this machine plus reading Morrowind.ini's bytes twice.
//
//   bench_tick --out DIR [--ini FILE] [--ticks N] [--rounds R]
//   wine bench_tick.exe --out DIR ...    (the Windows build; DIR may be a Unix path)
//
// The tick runs in a temporary game folder holding FILE (by default the 30 KB
// tests/data/Morrowind.ini) with the real process list, the game not running, so
// every tick reads two settings, tests one file and walks every process. Rounds
// of ticks and of the floor alternate; the medians are compared. Writes
// DIR/tick.json: tick_us, floor_us, ratio.
//
// The Windows build (run under Wine) writes DIR/tick.json with
// the floor a bare Toolhelp walk (CreateToolhelp32Snapshot, Process32FirstW/
// NextW, CloseHandle) and three ticks beside it:
//   waiting:       no game runs, so the tick walks the list;
//   game_watched:  the game runs (a copy of this program named Morrowind.exe,
//                  started with --nap in the game folder) and is watched through
//                  its process handle, as platform::IsGameRunning does;
//   game_walked:   the same, with the list walked on every tick by name.
// ratio is the larger of the waiting and watched ticks over the floor.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#endif

#include "bench_support.h"
#include "app/controls.h"
#include "app/window_logic.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "game/album_numbering.h"
#include "game/plugin_choice.h"
#include "files/file_io.h"
#include "game/file_services.h"
#include "game/game.h"
#include "session/session_preparation.h"
#include "settings/line_edit.h"
#include "settings/settings_file.h"
#include "settings/settings_snapshot.h"

namespace {

namespace fs = std::filesystem;
using namespace snaplore;
namespace platform = snaplore::app::platform;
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
  void SetCaption(const std::string&) override {}
  void SetStatus(const std::string&) override {}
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

#ifdef _WIN32
// The list as the window logic sees it once it asks for this folder's game:
// while the watched game runs, its name alone.
class WatchingTheGame : public platform::ProcessList {
 public:
  WatchingTheGame(platform::ProcessList& real, std::string folder)
      : real_(real), folder_(std::move(folder)) {}
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    const std::optional<bool> running = platform::IsGameRunning(real_, folder_);
    if (!running) return false;
    if (*running) {
      visit(platform::kGameProgramName);
      return true;
    }
    return real_.ForEachName([&](std::string_view name) {
      return visit(name == platform::kGameProgramName ? std::string_view("another folder's game")
                                                      : name);
    });
  }

 private:
  platform::ProcessList& real_;
  std::string folder_;
};

// The bare walk: what any look at the process list costs.
std::size_t ToolhelpWalk() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::size_t seen = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    ++seen;
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
  return seen;
}

// A copy of this program named Morrowind.exe, napping in folder until ended.
class NappingGame {
 public:
  explicit NappingGame(const fs::path& folder) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path copy = folder / "Morrowind.exe";
    fs::copy_file(fs::path(std::wstring(self, length)), copy, fs::copy_options::overwrite_existing);
    std::wstring command = L"\"" + copy.wstring() + L"\" --nap";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(copy.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, folder.wstring().c_str(), &startup, &info_) != 0;
  }
  ~NappingGame() {
    if (!started_) return;
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 30000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc == 2 && std::string(argv[1]) == "--nap") {
    Sleep(INFINITE);
    return 0;
  }
#endif
  std::string out,
      ini = (fs::path(__FILE__).parent_path() / ".." / "tests" / "data" / "Morrowind.ini").string();
#ifdef _WIN32
  int ticks = 100, rounds = 9;  // a walk costs milliseconds under Wine
#else
  int ticks = 500, rounds = 9;
#endif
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
#ifdef _WIN32
  // A Unix path from the bench runner is the same place on Wine's Z: drive.
  if (out.starts_with('/')) out = "Z:" + out;
  if (ini.starts_with('/')) ini = "Z:" + ini;
#endif
  out = fs::absolute(out).string();
  ini = fs::absolute(ini).string();
  if (!fs::is_regular_file(ini)) {
    std::fprintf(stderr, "bench_tick: no settings file at %s\n", ini.c_str());
    return 1;
  }

  std::random_device random;
  const fs::path folder =
      fs::temp_directory_path() / ("snaplore-bench-" + std::to_string(random()));
  fs::create_directories(folder);
  fs::copy_file(ini, folder / "Morrowind.ini");
  const auto utf8 = folder.u8string();
  const game::Game game{std::string(utf8.begin(), utf8.end()), files::SystemFileSystem()};

#ifdef _WIN32
  {
    // The plugin that a session needs, so that the game's arrival prepares one.
    std::string plugin = game::NeededPlugin(game).path;
    for (char& c : plugin) {
      if (c == '\\') c = '/';
    }
    while (!plugin.empty() && plugin.front() == '/') plugin.erase(0, 1);
    fs::create_directories((folder / plugin).parent_path());
    std::ofstream(folder / plugin) << "plugin";
    // The settings as Start Morrowind leaves them (screenshots on, the plugin
    // listed), so that the game's arrival tells the player nothing.
    const session::SessionPlan start =
        session::PlanStart(settings::SettingsSnapshot::Take(game), 1, game::NeededPlugin(game));
    for (const Status& written : settings::WriteEdits(game, start.edits)) {
      if (!written) {
        std::fprintf(stderr, "bench_tick: the settings could not be prepared\n");
        return 1;
      }
    }
  }
  const std::string& gameFolder = game.folder;
  auto system = platform::MakeSystemProcessList();
  auto starter = platform::MakeSystemProgramStarter();
  std::size_t names = 0;
  auto floor = [&](int) { names = ToolhelpWalk(); };

  // Each tick kind in a window logic of its own, made and loaded once.
  WithoutTheGame hidden(*system);
  WatchingTheGame watching(*system, gameFolder);
  QuietWindow waitingWindow, watchedWindow, walkedWindow;
  app::WindowLogic waiting(game, waitingWindow, hidden, *starter);
  app::WindowLogic watched(game, watchedWindow, watching, *starter);
  app::WindowLogic walked(game, walkedWindow, *system, *starter);
  for (app::WindowLogic* form : {&waiting, &watched, &walked}) {
    if (form->Load() != Outcome::Continue) return 1;
  }
  auto tickOf = [](app::WindowLogic& form) {
    return [&form](int) {
      if (form.WatchGame() != Outcome::Continue) {
        std::fprintf(stderr, "bench_tick: the tick ended the session\n");
        std::exit(1);
      }
    };
  };
  NappingGame napping(folder);
  if (!napping.started()) {
    std::fprintf(stderr, "bench_tick: the game copy did not start\n");
    return 1;
  }
  if (platform::IsGameRunning(*system, gameFolder) != true) {
    std::fprintf(stderr, "bench_tick: the game copy is not seen as this folder's game\n");
    return 1;
  }
  const int kinds = 4;
  std::vector<double> rounds_us[kinds];
  const std::function<void(int)> calls[kinds] = {floor, tickOf(waiting), tickOf(watched),
                                                 tickOf(walked)};
  for (const auto& call : calls) MicrosecondsPerCall(std::max(1, ticks / 10), call);
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < kinds; ++k) rounds_us[k].push_back(MicrosecondsPerCall(ticks, calls[k]));
  }
  const double floorUs = Median(rounds_us[0]);
  const double waitingUs = Median(rounds_us[1]);
  const double watchedUs = Median(rounds_us[2]);
  const double walkedUs = Median(rounds_us[3]);
  const double ratio = std::max(waitingUs, watchedUs) / floorUs;

  std::error_code ignored;
  fs::remove_all(folder, ignored);

  fs::create_directories(out);
  const std::string json = out + "/tick.json";
  std::ofstream file(json);
  char text[768];
  std::snprintf(text, sizeof text,
                "{\n  \"floor_us\": %.2f,\n  \"tick_waiting_us\": %.2f,\n"
                "  \"tick_game_watched_us\": %.2f,\n  \"tick_game_walked_us\": %.2f,\n"
                "  \"ratio\": %.3f,\n  \"waiting_ratio\": %.3f,\n  \"game_watched_ratio\": %.3f,\n"
                "  \"game_walked_ratio\": %.3f,\n  \"goal_ratio\": 1.5,\n  \"processes\": %zu,\n"
                "  \"ticks_per_round\": %d,\n  \"rounds\": %d\n}\n",
                floorUs, waitingUs, watchedUs, walkedUs, ratio, waitingUs / floorUs,
                watchedUs / floorUs, walkedUs / floorUs, names, ticks, rounds);
  file << text;
  std::printf(
      "Windows tick: floor %.2f us (Toolhelp walk of %zu processes); waiting %.2f us, "
      "game watched %.2f us, game walked %.2f us; ratio %.3f (goal <= 1.5)\n",
      floorUs, names, waitingUs, watchedUs, walkedUs, ratio);
#else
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
    (void)game::ReadWholeFile(game, game::kSettingsFile, text);
    bytes = text.size();
    (void)game::ReadWholeFile(game, game::kSettingsFile, text);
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
  std::printf(
      "tick %.2f us, floor %.2f us (scan of %zu processes + 2 x %zu bytes), ratio %.3f "
      "(goal <= 1.5)\n",
      tickUs, floorUs, names, bytes, ratio);
#endif
  return file ? 0 : 1;
}
