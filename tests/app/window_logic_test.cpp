// The window's logic over a fake window, a fake process list and a fake program
// start, in a temporary game folder with a real settings file.
#include "app/window_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/test_support.h"
#include "pictures/bmp.h"
#include "settings/file_io.h"
#include "settings/game.h"

namespace snaplore::app {
namespace {

using testing::FakeControls;
using testing::TempGameFolder;

class FakeProcessList : public platform::ProcessList {
 public:
  std::vector<std::string> names;
  bool fail = false;
  int scans = 0;
  std::vector<std::string>* events = nullptr;

  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    ++scans;
    if (events) events->push_back("scan");
    if (fail) return false;
    for (const std::string& name : names) {
      if (!visit(name)) break;
    }
    return true;
  }
};

class FakeStarter : public platform::ProgramStarter {
 public:
  std::vector<std::string> started;
  std::vector<std::string> folders;  // the folder each program was started in
  Status result = Status::Ok();
  std::function<void()> onStart;  // sees the settings file as the game would
  std::vector<std::string>* events = nullptr;

  Status Start(const std::string& path, const std::string& folder) override {
    started.push_back(path);
    folders.push_back(folder);
    if (events) events->push_back("start");
    if (onStart) onStart();
    return result;
  }
};

using Conversion = WindowLogic::Conversion;

class WindowLogicTest : public ::testing::Test {
 protected:
  WindowLogicTest() {
    window.events = &events;
    processes.events = &events;
    starter.events = &events;
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                     [this](const pictures::ScreenshotJob&) {
                                       events.push_back("convert");
                                       ++conversions;
                                       if (deleteScreenshot) game.Remove(screenshot);
                                       return nextConversion;
                                     });
  }

  void GameIsRunning(bool running) {
    processes.names = {"explorer.exe", "winedevice.exe"};
    if (running) processes.names.push_back("Morrowind.exe");
  }
  // A tick that sees the game for the first time, so that GameRunning is set.
  void SeeTheGame() {
    GameIsRunning(true);
    ASSERT_EQ(form->WatchGame(), Outcome::Continue);
    ASSERT_TRUE(form->GameRunning());
    events.clear();
  }
  void ExpectOneMessage(const std::string& text, const std::string& title = messages::kTitle,
                        MessageIcon icon = MessageIcon::None) {
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, text);
    EXPECT_EQ(window.messages[0].title, title);
    EXPECT_EQ(window.messages[0].icon, icon);
  }
  // Every handler and the tick, after the end: each must do nothing at all.
  void ExpectEveryCallDoesNothing() {
    const auto log = window.log;
    const int scans = processes.scans;
    const std::size_t starts = starter.started.size();
    const int converted = conversions;
    const std::string ini = game.Ini();
    game.Write(screenshot);  // a screenshot waiting would be converted by a live tick
    window.indexText = "7";
    using Handler = std::function<Outcome(WindowLogic&)>;
    const Handler handlers[] = {
        &WindowLogic::Load,         &WindowLogic::StartGame,  &WindowLogic::Exit,
        &WindowLogic::ClearAlbum,   &WindowLogic::StoreIndex,
        [](WindowLogic& f) { return f.SelectAlbum(1); },
        [](WindowLogic& f) { return f.SelectAlbum(2); },
        [](WindowLogic& f) { return f.SelectAlbum(3); },
        [](WindowLogic& f) { return f.SelectAlbum(4); },
        &WindowLogic::SpinnerMoved, &WindowLogic::WatchGame};
    for (const Handler& handler : handlers) EXPECT_EQ(handler(*form), Outcome::Ended);
    EXPECT_TRUE(form->HasEnded());
    EXPECT_EQ(window.log, log);
    EXPECT_EQ(processes.scans, scans);
    EXPECT_EQ(starter.started.size(), starts);
    EXPECT_EQ(conversions, converted);
    EXPECT_EQ(game.Ini(), ini);
    EXPECT_EQ(window.unloads, 1);
  }

  TempGameFolder game;
  std::vector<std::string> events;
  FakeControls window;
  FakeProcessList processes;
  FakeStarter starter;
  Conversion nextConversion{Conversion::Kind::Converted, ""};
  int conversions = 0;
  bool deleteScreenshot = true;
  std::string screenshot = "ScreenShot 4.bmp";
  std::unique_ptr<WindowLogic> form;
};

// ---------------------------------------------------------------------------
// The road of one photo, with the real conversion

TEST(RoadOfOnePhoto, FromStartToTheStoredCount) {
  TempGameFolder game;
  game.InstallGame();
  game.MakeFolder("Data Files/Textures");
  game.WriteIni("[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
                "Screen Shot Index=0\n[Game Files]\nGameFile0=Morrowind.esm\n"
                "[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
  FakeControls window;
  FakeProcessList processes;
  FakeStarter starter;
  WindowLogic form(game.game(), window, processes, starter);
  ASSERT_EQ(form.Load(), Outcome::Continue);

  // 1. Album 2 (3 pictures) is selected and shown; Start Morrowind.
  window.album = 2;
  ASSERT_EQ(form.SelectAlbum(2), Outcome::Continue);
  EXPECT_EQ(window.indexText, "3");
  ASSERT_EQ(form.StartGame(), Outcome::Continue);
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "28");
  EXPECT_EQ(game.Key("Game Files", "GameFile1"), "Snaplore.esp");
  ASSERT_EQ(starter.started.size(), 1u);

  // 2. The next tick finds the game.
  processes.names = {"Morrowind.exe"};
  ASSERT_EQ(form.WatchGame(), Outcome::Continue);
  EXPECT_TRUE(form.GameRunning());
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "28");

  // 3. The game takes a screenshot and raises the index.
  pictures::Picture shot{64, 48, std::vector<pictures::Colour>(64 * 48, 0x00336699)};
  ASSERT_TRUE(pictures::SaveBmp(settings::SystemFileSystem(), shot, game.GamePath("\\ScreenShot 28.bmp")));
  game.SetKey("General", "Screen Shot Index", "29");

  // 4. The next tick converts it.
  ASSERT_EQ(form.WatchGame(), Outcome::Continue);
  EXPECT_FALSE(game.Exists("ScreenShot 28.bmp"));
  EXPECT_TRUE(game.Exists("Screenshots/ScreenShot 28_0.bmp"));
  const pictures::BmpRead texture =
      pictures::LoadBmp(settings::SystemFileSystem(), game.GamePath("\\Data Files\\Textures\\kel_tx_photo_28.bmp"));
  ASSERT_TRUE(texture.loaded()) << texture.problem;
  EXPECT_EQ(texture.picture.width, 512);
  EXPECT_EQ(texture.picture.At(100, 100), 0x00336699u);
  const pictures::BmpRead bookArt =
      pictures::LoadBmp(settings::SystemFileSystem(), game.GamePath("\\Data Files\\BookArt\\Photo 29.bmp"));
  ASSERT_TRUE(bookArt.loaded()) << bookArt.problem;
  EXPECT_EQ(bookArt.picture.height, 512);
  EXPECT_TRUE(window.messages.empty());

  // 5. The player quits the game: the count is stored and Snaplore ends.
  processes.names = {};
  EXPECT_EQ(form.WatchGame(), Outcome::Ended);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "4");
  EXPECT_EQ(window.log.back(), "Unload");
  EXPECT_EQ(form.WatchGame(), Outcome::Ended);
}

// ---------------------------------------------------------------------------
// Load and Exit

TEST_F(WindowLogicTest, FormLoadShowsAlbumOnesIndexOnly) {
  struct Case {
    std::optional<std::string> album1;
    std::string shown;
    int spinner;
  };
  const Case cases[] = {{std::nullopt, "0", 25}, {"7", "7", 18}, {"25", "25", 0},
                        {"31", "25", 0},         {"-2", "0", 25}};
  for (const Case& c : cases) {
    game.WriteIni("[Snaplore]\nAlbum2Index=9\n");
    if (c.album1) game.SetKey("Snaplore", "Album1Index", *c.album1);
    const std::string ini = game.Ini();
    window = FakeControls{};
    window.album = 2;  // whatever is selected, the load shows album 1
    WindowLogic fresh(game.game(), window, processes, starter);
    EXPECT_EQ(fresh.Load(), Outcome::Continue);
    EXPECT_EQ(window.indexText, c.shown);
    EXPECT_EQ(window.spinner, c.spinner);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(game.Ini(), ini) << "the load writes nothing";
    EXPECT_FALSE(fresh.GameRunning());
  }
  EXPECT_EQ(processes.scans, 0);
}

TEST_F(WindowLogicTest, ExitWithoutAGameStoresNothing) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Index=30\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
  window.album = 2;
  GameIsRunning(true);  // running, but not yet seen by a tick
  const std::string ini = game.Ini();
  EXPECT_EQ(form->Exit(), Outcome::Ended);
  EXPECT_EQ(window.log.back(), "Unload");
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_TRUE(window.messages.empty());
  ExpectEveryCallDoesNothing();
}

TEST_F(WindowLogicTest, ExitDuringAGameStoresTheCountAsTheSessionsEndWould) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=30\n"
                "[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
  window.album = 2;
  SeeTheGame();
  // Two screenshots since the last tick: both are made before the count is stored.
  game.Write("ScreenShot 28.bmp");
  game.Write("ScreenShot 29.bmp");
  game.SetKey("General", "Screen Shot Index", "30");
  EXPECT_EQ(form->Exit(), Outcome::Ended);
  EXPECT_EQ(conversions, 2);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "5");
  EXPECT_EQ(window.log.back(), "Unload");
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(processes.scans, 1) << "Exit does not look for the game";
  ExpectEveryCallDoesNothing();
}

TEST_F(WindowLogicTest, ExitFromAMessageBoxDuringAGameStillStoresTheCount) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
                "Album1Index=3\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write("ScreenShot 3.bmp");
  game.Write("ScreenShot 4.bmp");
  deleteScreenshot = false;
  nextConversion = {Conversion::Kind::Failed, "ScreenShot 3.bmp cannot be read."};
  window.duringMessage = [&] { EXPECT_EQ(form->Exit(), Outcome::Ended); };
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_EQ(conversions, 1) << "nothing more is converted once the window closed";
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "5") << "the failed picture keeps its number";
  EXPECT_TRUE(game.Exists("ScreenShot 3.bmp"));
  ExpectEveryCallDoesNothing();
}

// ---------------------------------------------------------------------------
// Start Morrowind

struct LaunchCase {
  const char* name;
  bool exe, tribunal, plugin, tribunalPlugin;
  int album;
  std::optional<std::string> index;
  const char* message;  // nullptr: the game is started
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchTest : public WindowLogicTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchTest, ChecksTheGameThenThePluginThenTheAlbum) {
  const LaunchCase& c = GetParam();
  if (c.exe) game.Write("Morrowind.exe", "MZ");
  if (c.tribunal) game.Write("Data Files/Tribunal.esm");
  if (c.plugin) game.Write("Data Files/Snaplore.esp");
  if (c.tribunalPlugin) game.Write("Data Files/Snaplore_TB.esp");
  game.WriteIni("[General]\nScreen Shot Index=99\n[Snaplore]\nEverRun=1\n");
  if (c.index) game.SetKey("Snaplore", "Album" + std::to_string(c.album) + "Index", *c.index);
  const std::string ini = game.Ini();
  window.album = c.album;

  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  if (c.message) {
    ExpectOneMessage(c.message);
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(game.Ini(), ini) << "nothing is written before a failed check";
  } else {
    EXPECT_TRUE(window.messages.empty());
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0], game.GamePath("\\Morrowind.exe"));
    EXPECT_EQ(starter.folders[0], game.game().folder) << "the game starts in its folder";
  }
  EXPECT_FALSE(form->GameRunning()) << "the launch leaves the watcher's flag alone";
  EXPECT_EQ(processes.scans, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchTest,
    ::testing::Values(
        LaunchCase{"NothingThereGameFirst", false, false, false, false, 1, "30",
                   messages::kGameMissing},
        LaunchCase{"GameMissingPluginPresent", false, false, true, false, 1, "0",
                   messages::kGameMissing},
        LaunchCase{"NoPlugin", true, false, false, false, 1, "30", messages::kPluginMissing},
        LaunchCase{"TribunalNeedsItsPlugin", true, true, true, false, 1, "0",
                   messages::kPluginMissing},
        LaunchCase{"TribunalPluginWithoutTribunal", true, false, false, true, 1, "0",
                   messages::kPluginMissing},
        LaunchCase{"AlbumFull", true, false, true, false, 3, "25", messages::kAlbumFull},
        LaunchCase{"AlbumOverFull", true, false, true, false, 3, "30", messages::kAlbumFull},
        LaunchCase{"PlainPlugin", true, false, true, false, 2, "3", nullptr},
        LaunchCase{"PlainPluginBothPresent", true, false, true, true, 1, "24", nullptr},
        LaunchCase{"TribunalPlugin", true, true, false, true, 4, std::nullopt, nullptr}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WindowLogicTest, LaunchFinishesEveryWriteBeforeTheGameStarts) {
  struct Case {
    int album;
    std::optional<std::string> index;
    std::string counter;
  };
  const Case cases[] = {{2, "3", "28"}, {4, std::nullopt, "75"}, {1, "24", "24"},
                        {3, "-5", "50"}};
  for (const Case& c : cases) {
    game.InstallGame(true);
    game.WriteIni("[General]\nScreen Shot Index=99\n[Game Files]\nGameFile0=Morrowind.esm\n"
                  "GameFile1=Tribunal.esm\n[Snaplore]\nEverRun=1\n");
    if (c.index) game.SetKey("Snaplore", "Album" + std::to_string(c.album) + "Index", *c.index);
    window.album = c.album;
    std::string counterAtStart, pluginAtStart;
    starter.onStart = [&] {
      counterAtStart = game.Key("General", "Screen Shot Index");
      pluginAtStart = game.Key("Game Files", "GameFile2");
    };
    starter.started.clear();
    EXPECT_EQ(form->StartGame(), Outcome::Continue);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(counterAtStart, c.counter);
    EXPECT_EQ(pluginAtStart, "Snaplore_TB.esp");
    EXPECT_TRUE(window.messages.empty());
  }
}

TEST_F(WindowLogicTest, LaunchRunsTheFirstRunValuesAndCanBeRepeated) {
  game.InstallGame();
  window.album = 2;
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(starter.started.size(), 2u) << "each press starts a further game";
  EXPECT_EQ(game.Key("Snaplore", "EverRun"), "1");
  EXPECT_EQ(game.Key("General", "Screen Shot Enable"), "1");
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "25");
  // A list that the first press began: the second press finds the plugin listed.
  EXPECT_EQ(game.Key("Game Files", "GameFile0"), "Snaplore.esp");
  EXPECT_EQ(game.Key("Game Files", "GameFile1"), "");
}

TEST_F(WindowLogicTest, AStartThatFailsIsReportedWithItsReason) {
  game.InstallGame();
  starter.result = Status::Fail("Permission denied");
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  ExpectOneMessage("Morrowind.exe could not be started: Permission denied.");
  EXPECT_FALSE(form->HasEnded());
}

TEST_F(WindowLogicTest, AFullPluginListIsReportedOncePerRun) {
  game.InstallGame();
  std::string ini = "[Snaplore]\nEverRun=1\n[Game Files]\n";
  for (int n = 0; n <= 256; ++n) ini += "GameFile" + std::to_string(n) + "=P" + std::to_string(n) + ".esp\n";
  game.WriteIni(ini);
  window.album = 0;  // nothing else is written
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  ExpectOneMessage(messages::PluginListFull("Snaplore.esp"));
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_EQ(starter.started.size(), 2u);
}

// ---------------------------------------------------------------------------
// The watcher

TEST_F(WindowLogicTest, WaitingWithoutTheGameDoesNothing) {
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n");
  game.Write(screenshot);
  const std::string ini = game.Ini();
  GameIsRunning(false);
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 0) << "no game seen: no conversion";
  EXPECT_EQ(processes.scans, 3);
  EXPECT_FALSE(form->GameRunning());
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_TRUE(window.log.empty());
}

TEST_F(WindowLogicTest, FirstSightPreparesTheSessionWithoutConverting) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n"
                "[Snaplore]\nEverRun=1\nAlbum1Index=3\n");
  game.Write("ScreenShot 4.bmp");
  game.Write("ScreenShot 2.bmp");  // left from an earlier session, below the count
  GameIsRunning(true);
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 0);
  EXPECT_TRUE(form->GameRunning());
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "3") << "PrepareSession pointed the counter";

  // Later sightings do not prepare again.
  game.Remove("ScreenShot 4.bmp");
  game.SetKey("Snaplore", "Album1Index", "9");
  game.SetKey("General", "Screen Shot Index", "12");
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "12");
  EXPECT_EQ(conversions, 0) << "no screenshot 3 to 11 exists";
  EXPECT_TRUE(game.Exists("ScreenShot 2.bmp")) << "a number below the session's start stays";
}

struct StateCase {
  const char* name;
  bool gameSeen;     // GameRunning before the tick
  bool listed;       // the game is in the process list
  bool screenshot;   // the newest screenshot exists
  bool converts;
  Outcome outcome;
  std::vector<std::string> events;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class WatcherStateTest : public WindowLogicTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(WatcherStateTest, ConvertsFirstThenScans) {
  const StateCase& c = GetParam();
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
                "Album1Index=2\n");
  window.album = 1;
  if (c.gameSeen) SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  if (c.screenshot) game.Write(screenshot);
  GameIsRunning(c.listed);
  events.clear();

  EXPECT_EQ(form->WatchGame(), c.outcome);
  EXPECT_EQ(conversions, c.converts ? 1 : 0);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(form->GameRunning(), c.gameSeen || c.listed);
  if (c.outcome == Outcome::Ended) {
    EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "5") << "SaveIndexAndQuit stored the count";
    ExpectEveryCallDoesNothing();
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, WatcherStateTest,
    ::testing::Values(
        StateCase{"WaitingNoGame", false, false, true, false, Outcome::Continue, {"scan"}},
        StateCase{"WaitingGameAppears", false, true, true, false, Outcome::Continue, {"scan"}},
        StateCase{"RunningGameStays", true, true, true, true, Outcome::Continue,
                  {"convert", "scan"}},
        StateCase{"RunningNoScreenshot", true, true, false, false, Outcome::Continue, {"scan"}},
        StateCase{"GameGoneLastScreenshotConvertedFirst", true, false, true, true, Outcome::Ended,
                  {"convert", "scan", "Unload"}},
        StateCase{"GameGone", true, false, false, false, Outcome::Ended, {"scan", "Unload"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WindowLogicTest, TheScreenshotsLookedForAreTheNumbersHandedOutInTheAlbum) {
  struct Case {
    int album;
    std::optional<std::string> base;
    int count;          // the album's count: the counter at the start
    int counter;        // after the game's screenshots
    std::vector<std::string> converted, left;
  };
  const Case cases[] = {
      {1, "ScreenShot", 4, 5, {"ScreenShot 4.bmp"}, {"ScreenShot 3.bmp", "ScreenShot 5.bmp"}},
      {4, "Photo", 24, 100, {"Photo 99.bmp"}, {"Photo 100.bmp", "Photo 98.bmp"}},
      {1, "", 2, 3, {" 2.bmp"}, {" 1.bmp", " 3.bmp"}},
      {1, std::nullopt, 0, 2, {" 0.bmp", " 1.bmp"}, {" -1.bmp", " 2.bmp"}},
      // Past the album's end: the next album's numbers are not its own.
      {2, "Shot", 23, 52, {"Shot 48.bmp", "Shot 49.bmp"}, {"Shot 50.bmp", "Shot 51.bmp"}},
  };
  for (const Case& c : cases) {
    TempGameFolder folder;
    folder.InstallGame();
    folder.WriteIni("[Snaplore]\nEverRun=1\n");
    folder.SetKey("Snaplore", "Album" + std::to_string(c.album) + "Index", std::to_string(c.count));
    if (c.base) folder.SetKey("General", "Screen Shot Base Name", *c.base);
    FakeControls w;
    w.album = c.album;
    w.loop = true;
    std::vector<long long> numbers;
    WindowLogic logic(folder.game(), w, processes, starter,
                      [&](const pictures::ScreenshotJob& job) {
                        numbers.push_back(job.number);
                        folder.Remove(job.baseName + " " + std::to_string(job.number) + ".bmp");
                        return Conversion{Conversion::Kind::Converted, ""};
                      });
    GameIsRunning(true);
    for (const auto& file : c.converted) folder.Write(file);
    for (const auto& file : c.left) folder.Write(file);
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    EXPECT_TRUE(numbers.empty()) << "the tick that first sees the game converts nothing";
    folder.SetKey("General", "Screen Shot Index", std::to_string(c.counter));
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    EXPECT_EQ(numbers.size(), c.converted.size()) << c.converted.front();
    for (const auto& file : c.converted) EXPECT_FALSE(folder.Exists(file)) << file;
    for (const auto& file : c.left) EXPECT_TRUE(folder.Exists(file)) << file;
  }
}

TEST_F(WindowLogicTest, AFolderNamedLikeTheScreenshotIsNotConverted) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n"
                "[Snaplore]\nEverRun=1\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.MakeFolder("ScreenShot 4.bmp");
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 0);
}

TEST_F(WindowLogicTest, AFullAlbumWithoutLoopEndsAfterTheConversion) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  window.album = 1;
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "25");
  screenshot = "ScreenShot 24.bmp";
  game.Write(screenshot);
  nextConversion = {Conversion::Kind::Converted, ""};
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_EQ(events, (std::vector<std::string>{"convert", "Unload"})) << "no scan after the end";
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "25");
  ExpectEveryCallDoesNothing();
}

TEST_F(WindowLogicTest, AFailedConversionIsReportedOnceAndRetriedWithABackOff) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
                "Album1Index=4\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write(screenshot);
  deleteScreenshot = false;  // a failed conversion leaves it where it is
  nextConversion = {Conversion::Kind::Failed, "ScreenShot 4.bmp is not a picture."};
  // Tries on ticks 1, 2, 4 and 8: a back-off of 1, 2, 4 ticks, nothing having changed.
  for (int tick = 0; tick < 8; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 4);
  ExpectOneMessage("ScreenShot 4.bmp is not a picture.");

  nextConversion = {Conversion::Kind::NotReady, ""};
  for (int tick = 0; tick < 8; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 1u) << "told once per screenshot";

  // Once made, a failure of the next screenshot is news again.
  deleteScreenshot = true;
  nextConversion = {Conversion::Kind::Converted, ""};
  game.Write(screenshot, "changed");  // a change is tried at the next tick
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_FALSE(game.Exists(screenshot));
  screenshot = "ScreenShot 5.bmp";
  game.Write(screenshot);
  game.SetKey("General", "Screen Shot Index", "6");
  deleteScreenshot = false;
  nextConversion = {Conversion::Kind::Failed, "ScreenShot 5.bmp is not a picture."};
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 2u);
}

TEST_F(WindowLogicTest, NoProcessListIsACriticalErrorThatStoresNothing) {
  for (bool gameSeen : {false, true}) {
    window = FakeControls{};
    window.events = &events;
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter);
    game.InstallGame();
    game.WriteIni("[General]\nScreen Shot Index=30\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
    window.album = 2;
    processes.fail = false;
    if (gameSeen) SeeTheGame();
    game.SetKey("General", "Screen Shot Index", "33");
    const std::string ini = game.Ini();
    processes.fail = true;
    events.clear();
    EXPECT_EQ(form->WatchGame(), Outcome::Ended);
    ExpectOneMessage(messages::kCriticalError, messages::kCriticalTitle, MessageIcon::Critical);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "scan",
                          std::string("ShowMessage Critical Error|critical|") + messages::kCriticalError,
                          "Unload"}));
    EXPECT_EQ(game.Ini(), ini);
    ExpectEveryCallDoesNothing();
  }
}

TEST_F(WindowLogicTest, AGameSeenWithoutItsPluginEndsSilently) {
  game.Write("Morrowind.exe");
  game.WriteIni("[Snaplore]\nEverRun=1\n");
  GameIsRunning(true);
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"Unload"}));
  ExpectEveryCallDoesNothing();
}

TEST_F(WindowLogicTest, AnAlbumChangedDuringTheSessionKeepsBothCountsRight) {
  game.InstallGame();
  game.WriteIni("[Snaplore]\nEverRun=1\nAlbum2Index=3\nAlbum3Index=8\n");
  window.album = 2;
  ASSERT_EQ(form->StartGame(), Outcome::Continue);
  SeeTheGame();
  ASSERT_EQ(game.Key("General", "Screen Shot Index"), "28");
  window.album = 3;  // the player looks at another album while the game runs
  ASSERT_EQ(form->SelectAlbum(3), Outcome::Continue);
  game.SetKey("General", "Screen Shot Index", "30");  // two screenshots taken
  GameIsRunning(false);
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "5");
  EXPECT_EQ(game.Key("Snaplore", "Album3Index"), "8");
}

// ---------------------------------------------------------------------------
// The tick guard

TEST_F(WindowLogicTest, ATickDuringAMessageBoxIsSkipped) {
  GameIsRunning(true);
  std::vector<Outcome> nested;
  window.duringMessage = [&] { nested.push_back(form->WatchGame()); };
  EXPECT_EQ(form->StartGame(), Outcome::Continue);  // Morrowind.exe is missing
  ExpectOneMessage(messages::kGameMissing);
  EXPECT_EQ(nested, std::vector<Outcome>{Outcome::Continue});
  EXPECT_EQ(processes.scans, 0) << "the nested tick did nothing";
  EXPECT_FALSE(form->GameRunning());

  // Once the box is gone, ticks run again.
  window.duringMessage = nullptr;
  game.InstallGame();
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(processes.scans, 1);
}

TEST_F(WindowLogicTest, ATickDuringTheTicksOwnMessageBoxIsSkipped) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write(screenshot);
  deleteScreenshot = false;
  nextConversion = {Conversion::Kind::Failed, "ScreenShot 4.bmp cannot be read."};
  int nestedConversions = -1;
  window.duringMessage = [&] {
    const int before = conversions;
    EXPECT_EQ(form->WatchGame(), Outcome::Continue);
    EXPECT_EQ(form->SelectAlbum(2), Outcome::Continue);
    nestedConversions = conversions - before;
  };
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(nestedConversions, 0);
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "convert", "ShowMessage Snaplore|none|ScreenShot 4.bmp cannot be read.",
                        "scan"}))
      << "the nested tick and click did nothing";
}

TEST_F(WindowLogicTest, ExitDuringAMessageBoxEndsEverythingAfterIt) {
  game.InstallGame();
  std::string ini = "[Snaplore]\nEverRun=1\n[Game Files]\n";
  for (int n = 0; n <= 256; ++n) ini += "GameFile" + std::to_string(n) + "=P" + std::to_string(n) + ".esp\n";
  game.WriteIni(ini);
  window.duringMessage = [&] { EXPECT_EQ(form->Exit(), Outcome::Ended); };
  EXPECT_EQ(form->StartGame(), Outcome::Ended);
  EXPECT_TRUE(starter.started.empty()) << "the game is not started after Exit";
  EXPECT_EQ(window.unloads, 1);
  ExpectEveryCallDoesNothing();
}

// ---------------------------------------------------------------------------
// The album handlers through the window

TEST_F(WindowLogicTest, AlbumHandlersShowTheirOwnAlbum) {
  game.WriteIni("[Snaplore]\nAlbum1Index=1\nAlbum2Index=2\nAlbum3Index=3\nAlbum4Index=4\n");
  for (int album = 1; album <= 4; ++album) {
    window.album = album;
    EXPECT_EQ(form->SelectAlbum(album), Outcome::Continue);
    EXPECT_EQ(window.indexText, std::to_string(album));
    EXPECT_EQ(window.spinner, 25 - album);
  }
  window.spinner = 10;
  EXPECT_EQ(form->SpinnerMoved(), Outcome::Continue);
  EXPECT_EQ(window.indexText, "15");
  EXPECT_EQ(form->StoreIndex(), Outcome::Continue);
  EXPECT_EQ(game.Key("Snaplore", "Album4Index"), "15");
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "90");
}

TEST_F(WindowLogicTest, ClearAlbumTellsThePlayerWhenTheBlankTextureIsMissing) {
  game.WriteIni("[Snaplore]\nAlbum2Index=6\n");
  window.album = 2;
  EXPECT_EQ(form->ClearAlbum(), Outcome::Continue);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].title, messages::kTitle);
  EXPECT_EQ(window.messages[0].icon, MessageIcon::None);
  EXPECT_NE(window.messages[0].text.find("kel_tx_photo_orig.bmp"), std::string::npos);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "6");

  game.Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
  EXPECT_EQ(form->ClearAlbum(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "0");
  EXPECT_EQ(window.indexText, "0");
}

TEST_F(WindowLogicTest, ClearAlbumNamesTheTexturesThatKeptTheirPictures) {
  game.WriteIni("[Snaplore]\nAlbum2Index=6\n");
  game.Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
  // Nothing can replace a folder that stands where a texture belongs.
  game.MakeFolder("Data Files/Textures/kel_tx_photo_27.bmp");
  game.MakeFolder("Data Files/Textures/kel_tx_photo_31.bmp");
  window.album = 2;
  EXPECT_EQ(form->ClearAlbum(), Outcome::Continue);
  ASSERT_EQ(window.messages.size(), 1u);
  const std::string& text = window.messages[0].text;
  EXPECT_EQ(window.messages[0].title, messages::kTitle);
  EXPECT_NE(text.find("Album 2 was cleared"), std::string::npos) << text;
  EXPECT_NE(text.find("kel_tx_photo_27.bmp, kel_tx_photo_31.bmp"), std::string::npos) << text;
  EXPECT_EQ(text.find("kel_tx_photo_28.bmp"), std::string::npos) << text;
  EXPECT_EQ(game.Read("Data Files/Textures/kel_tx_photo_28.bmp"), "blank");
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "0");
  EXPECT_EQ(window.indexText, "0");
}

}  // namespace
}  // namespace snaplore::app
