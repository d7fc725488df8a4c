// The window's logic over a fake window, a fake process list and a fake program
// start, in a temporary game folder with a real settings file.
#include "app/window_logic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/display_path.h"
#include "app/messages.h"
#include "app/test_support.h"
#include "pictures/bmp.h"
#include "files/file_io.h"
#include "files/path_sentence.h"
#include "game/game.h"

namespace snaplore::app {
namespace {

using testing::FakeControls;
using testing::Gate;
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

// A message's first line, and the rest.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
std::string SecondLine(const std::string& text) {
  const auto at = text.find('\n');
  return at == std::string::npos ? std::string() : text.substr(at + 1);
}

class WindowLogicTest : public ::testing::Test {
 protected:
  WindowLogicTest() {
    window.events = &events;
    processes.events = &events;
    starter.events = &events;
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                         snaplore::app::WindowLogic::Threading::Caller,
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
  void ExpectOneMessage(const std::string& text, MessageIcon icon,
                        const std::string& title = messages::kTitle) {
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
    const Handler handlers[] = {&WindowLogic::Load,
                                &WindowLogic::StartGame,
                                &WindowLogic::Exit,
                                &WindowLogic::ClearAlbum,
                                &WindowLogic::StoreIndex,
                                [](WindowLogic& f) { return f.SelectAlbum(1); },
                                [](WindowLogic& f) { return f.SelectAlbum(2); },
                                [](WindowLogic& f) { return f.SelectAlbum(3); },
                                [](WindowLogic& f) { return f.SelectAlbum(4); },
                                &WindowLogic::SpinnerMoved,
                                &WindowLogic::WatchGame};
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
  Conversion nextConversion = testing::Answer(Conversion::Kind::Converted);
  int conversions = 0;
  bool deleteScreenshot = true;
  std::string screenshot = "ScreenShot 4.bmp";
  std::unique_ptr<WindowLogic> form;
};

// ---------------------------------------------------------------------------
// Conversions on the pipeline's worker, as the programs run them

// A game seen with album 1 at 24 of 25, whose last screenshot the game has just
// numbered; the conversion is held at a gate until the test opens it.
class OnTheWorker : public ::testing::Test {
 protected:
  OnTheWorker() {
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
        "Screen Shot Index=0\n[Game Files]\nGameFile0=Snaplore.esp\n"
        "[Snaplore]\nEverRun=1\nAlbum1Index=24\n");
    processes.names = {"Morrowind.exe"};
    logic = std::make_unique<WindowLogic>(
        game.game(), window, processes, starter, WindowLogic::Threading::Worker,
        [this](const pictures::ScreenshotJob& job) {
          gate.Enter();
          std::lock_guard lock(mutex);
          converted.push_back(static_cast<int>(job.number));
          threads.push_back(std::this_thread::get_id());
          game.Remove("ScreenShot " + std::to_string(job.number) + ".bmp");
          return testing::Answer(Conversion::Kind::Converted);
        });
    EXPECT_EQ(logic->WatchGame(), Outcome::Continue);
    EXPECT_EQ(game.Key("General", "Screen Shot Index"), "24");
    game.Write("ScreenShot 24.bmp");
    game.SetKey("General", "Screen Shot Index", "25");
  }
  std::vector<int> Converted() {
    std::lock_guard lock(mutex);
    return converted;
  }

  TempGameFolder game;
  FakeControls window;
  FakeProcessList processes;
  FakeStarter starter;
  Gate gate;
  std::mutex mutex;
  std::vector<int> converted;
  std::vector<std::thread::id> threads;
  std::unique_ptr<WindowLogic> logic;
};

TEST_F(OnTheWorker, TheAlbumEndsOnlyAfterItsLastScreenshotHadItsTry) {
  ASSERT_EQ(logic->WatchGame(), Outcome::Continue);
  gate.WaitEntered(1);
  // The tick came back while the conversion runs, and ends nothing before it.
  for (int tick = 0; tick < 3; ++tick) ASSERT_EQ(logic->WatchGame(), Outcome::Continue);
  EXPECT_FALSE(logic->HasEnded());
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "24");
  gate.Open();
  // Each tick looks whether the pass has ended; the one after it ends the album.
  for (int tick = 0; !logic->HasEnded() && tick < 20000; ++tick) {
    (void)logic->WatchGame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(logic->HasEnded());
  EXPECT_EQ(Converted(), (std::vector<int>{24}));
  EXPECT_NE(threads.at(0), std::this_thread::get_id()) << "the window's thread converted";
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "25");
  EXPECT_FALSE(game.Exists("ScreenShot 24.bmp"));
}

TEST_F(OnTheWorker, ExitWaitsForTheConversionThatRunsThenStoresTheCount) {
  ASSERT_EQ(logic->WatchGame(), Outcome::Continue);
  std::thread opener([&] {
    gate.WaitEntered(1);
    gate.Open();
  });
  EXPECT_EQ(logic->Exit(), Outcome::Ended);
  opener.join();
  EXPECT_EQ(Converted(), (std::vector<int>{24})) << "made before the count was stored";
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "25");
}

// ---------------------------------------------------------------------------
// The road of one photo, with the real conversion

TEST(RoadOfOnePhoto, FromStartToTheStoredCount) {
  TempGameFolder game;
  game.InstallGame();
  game.MakeFolder("Data Files/Textures");
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
      "Screen Shot Index=0\n[Game Files]\nGameFile0=Morrowind.esm\n"
      "[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
  FakeControls window;
  FakeProcessList processes;
  FakeStarter starter;
  WindowLogic form(game.game(), window, processes, starter,
                   snaplore::app::WindowLogic::Threading::Caller);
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
  ASSERT_TRUE(
      pictures::SaveBmp(files::SystemFileSystem(), shot, game.GamePath("\\ScreenShot 28.bmp")));
  game.SetKey("General", "Screen Shot Index", "29");

  // 4. The next tick converts it.
  ASSERT_EQ(form.WatchGame(), Outcome::Continue);
  EXPECT_FALSE(game.Exists("ScreenShot 28.bmp"));
  EXPECT_TRUE(game.Exists("Screenshots/ScreenShot 28_0.bmp"));
  const pictures::BmpRead texture = pictures::LoadBmp(
      files::SystemFileSystem(), game.GamePath("\\Data Files\\Textures\\kel_tx_photo_28.bmp"));
  ASSERT_TRUE(texture.loaded()) << texture.problem;
  EXPECT_EQ(texture.picture.width, 512);
  EXPECT_EQ(texture.picture.At(100, 100), 0x00336699u);
  const pictures::BmpRead bookArt = pictures::LoadBmp(
      files::SystemFileSystem(), game.GamePath("\\Data Files\\BookArt\\Photo 29.bmp"));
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
  const Case cases[] = {
      {std::nullopt, "0", 25}, {"7", "7", 18}, {"25", "25", 0}, {"31", "25", 0}, {"-2", "0", 25}};
  for (const Case& c : cases) {
    game.WriteIni("[Snaplore]\nAlbum2Index=9\n");
    if (c.album1) game.SetKey("Snaplore", "Album1Index", *c.album1);
    const std::string ini = game.Ini();
    window = FakeControls{};
    window.album = 2;  // whatever is selected, the load shows album 1
    WindowLogic fresh(game.game(), window, processes, starter,
                      snaplore::app::WindowLogic::Threading::Caller);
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
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot "
      "Index=30\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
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
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=30\n"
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
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
      "Album1Index=3\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write("ScreenShot 3.bmp");
  game.Write("ScreenShot 4.bmp");
  deleteScreenshot = false;
  nextConversion = testing::Answer(Conversion::Kind::Failed, "ScreenShot 3.bmp cannot be read.");
  window.duringMessage = [&] { EXPECT_EQ(form->Exit(), Outcome::Ended); };
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  // The pass tries both before its report is shown; nothing runs after the window closed.
  EXPECT_EQ(conversions, 2);
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "5") << "the failed picture keeps its number";
  EXPECT_TRUE(game.Exists("ScreenShot 3.bmp"));
  ExpectEveryCallDoesNothing();
}

// Start points the counter at album 2's next picture, 28: the screenshots that
// the game would number over (28 up to the album's end) are moved aside first,
// told after the game has started; one below the count stays.
TEST_F(WindowLogicTest, StartKeepsTheOldScreenshotsInTheCountersWay) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=3\n"
      "[Game Files]\nGameFile0=Snaplore.esp\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
  window.album = 2;
  for (int n : {27, 28, 40, 50}) game.Write("ScreenShot " + std::to_string(n) + ".bmp", "old");
  std::vector<std::string> seen;  // what the game finds when it starts
  starter.onStart = [&] {
    seen.push_back(game.Exists("ScreenShot 28.bmp") ? "28 there" : "28 kept");
  };
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "28");
  EXPECT_EQ(seen, (std::vector<std::string>{"28 kept"}));
  EXPECT_TRUE(game.Exists("ScreenShot 27.bmp")) << "below the album's count";
  EXPECT_TRUE(game.Exists("ScreenShot 50.bmp")) << "album 3's";
  EXPECT_EQ(game.Read("Screenshots/ScreenShot 28_0.bmp"), "old");
  EXPECT_EQ(game.Read("Screenshots/ScreenShot 40_0.bmp"), "old");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].text.find("(numbers 28, 40)"), std::string::npos)
      << window.messages[0].text;
  EXPECT_EQ(SecondLine(window.messages[0].text), ForDisplay(game.GamePath("\\Screenshots")));
}

// A game seen whose list of content files does not name the plugin will not
// show the albums: told once; the pictures are made all the same.
TEST_F(WindowLogicTest, AGameWithoutThePluginInItsListIsToldOnce) {
  struct Case {
    const char* list;
    std::size_t told;
  };
  const Case cases[] = {{"GameFile0=Morrowind.esm\nGameFile1=Tribunal.esm\n", 1},
                        {"GameFile0=Morrowind.esm\nGameFile1=Snaplore.esp\n", 0},
                        {"GameFile0=Morrowind.esm\nGameFile1=Snaplore_TB.esp\n", 1}};
  for (const Case& c : cases) {
    TempGameFolder folder;
    folder.InstallGame();
    folder.WriteIni(
        std::string("[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
                    "[Snaplore]\nEverRun=1\n[Game Files]\n") +
        c.list);
    FakeControls w;
    WindowLogic logic(folder.game(), w, processes, starter, WindowLogic::Threading::Caller,
                      [&](const pictures::ScreenshotJob&) {
                        folder.Remove("ScreenShot 0.bmp");
                        return testing::Answer(Conversion::Kind::Converted);
                      });
    GameIsRunning(true);
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    folder.Write("ScreenShot 0.bmp");
    folder.SetKey("General", "Screen Shot Index", "1");
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    EXPECT_FALSE(folder.Exists("ScreenShot 0.bmp")) << "the picture is made";
    ASSERT_EQ(w.messages.size(), c.told) << c.list;
    if (c.told) {
      EXPECT_EQ(w.messages[0].icon, MessageIcon::Warning);
      EXPECT_NE(w.messages[0].text.find("tick Snaplore.esp"), std::string::npos);
    }
  }
}

// The status line says what Snaplore does, in the player's words.
TEST_F(WindowLogicTest, TheStatusLineFollowsTheSession) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
      "[Snaplore]\nEverRun=1\nAlbum1Index=3\nAlbum2Index=1\n");
  ASSERT_EQ(form->Load(), Outcome::Continue);
  EXPECT_EQ(window.status, "Waiting for Morrowind: album 1 holds 3 pictures");
  ASSERT_EQ(form->SelectAlbum(2), Outcome::Continue);
  EXPECT_EQ(window.status, "Waiting for Morrowind: album 2 holds 1 picture");
  window.album = 1;
  ASSERT_EQ(form->SelectAlbum(1), Outcome::Continue);
  SeeTheGame();
  EXPECT_EQ(window.status, "Morrowind runs: album 1, 3 of 25");
  screenshot = "ScreenShot 3.bmp";
  game.Write(screenshot);
  nextConversion.texture = game.GamePath("\\Data Files\\Textures\\kel_tx_photo_3.bmp");
  game.SetKey("General", "Screen Shot Index", "4");
  ASSERT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.status, "Picture 3 made (kel_tx_photo_3, Photo 4)");
  // A failure: the Textures folder is missing.
  screenshot = "ScreenShot 4.bmp";
  game.Write(screenshot);
  deleteScreenshot = false;
  nextConversion = testing::Answer(Conversion::Kind::Failed, "Cannot write the texture.");
  nextConversion.step = Conversion::Step::WritingPictures;
  nextConversion.subject = game.GamePath("\\Data Files\\Textures\\kel_tx_photo_4.bmp");
  game.SetKey("General", "Screen Shot Index", "5");
  ASSERT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.status, "Picture 4 waits: the Textures folder is missing");
}

// ---------------------------------------------------------------------------
// Start Morrowind

struct LaunchCase {
  const char* name;
  bool exe, tribunal, plugin, tribunalPlugin;
  int album;
  std::optional<std::string> index;
  const char* message;     // nullptr: the game is started
  const char* names = "";  // what the second line names besides the folder
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchTest : public WindowLogicTest, public ::testing::WithParamInterface<LaunchCase> {
 protected:
  // The case's files and counts in the folder, its album selected; Morrowind.ini's text.
  std::string Arrange(const LaunchCase& c) {
    if (c.exe) game.Write("Morrowind.exe", "MZ");
    if (c.tribunal) game.Write("Data Files/Tribunal.esm");
    if (c.plugin) game.Write("Data Files/Snaplore.esp");
    if (c.tribunalPlugin) game.Write("Data Files/Snaplore_TB.esp");
    game.WriteIni("[General]\nScreen Shot Index=99\n[Snaplore]\nEverRun=1\n");
    if (c.index) game.SetKey("Snaplore", "Album" + std::to_string(c.album) + "Index", *c.index);
    window.album = c.album;
    return game.Ini();
  }
};

TEST_P(LaunchTest, ChecksTheGameThenThePluginThenTheAlbum) {
  const LaunchCase& c = GetParam();
  const std::string ini = Arrange(c);

  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  if (c.message) {
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].title, messages::kTitle);
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(FirstLine(text), c.message) << "the first line is the message itself";
    const std::string second = SecondLine(text);
    EXPECT_NE(second.find(ForDisplay(game.game().folder)), std::string::npos) << second;
    EXPECT_NE(second.find(c.names), std::string::npos) << second;
#ifndef _WIN32
    EXPECT_EQ(second.find('\\'), std::string::npos) << "no backslash on Linux: " << second;
#endif
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(game.Ini(), ini) << "nothing is written before a failed check";
  } else {
    EXPECT_TRUE(window.messages.empty());
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0], game.GamePath("\\Morrowind.exe"));
    EXPECT_EQ(starter.folders[0], game.game().folder) << "the game starts in its folder";
  }
  EXPECT_FALSE(form->GameRunning()) << "the launch leaves the watcher's flag alone";
  EXPECT_EQ(processes.scans, 1) << "the launch looks once for a game that runs already";
}

// The launch option makes the same checks and writes; its notice has the same
// first line, and it ends with the game running all the same.
TEST_P(LaunchTest, TheLaunchOptionChecksTheSameAndBeginsAtOnce) {
  const LaunchCase& c = GetParam();
  const std::string ini = Arrange(c);

  if (c.message) {
    EXPECT_EQ(form->BeginCommandSession(), Outcome::Ended);
    ASSERT_EQ(window.messages.size(), 1u);
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(FirstLine(text), c.message);
    const std::string second = SecondLine(text);
    EXPECT_NE(second.find(ForDisplay(game.game().folder)), std::string::npos) << second;
    EXPECT_NE(second.find(c.names), std::string::npos) << second;
    EXPECT_EQ(second.find("Start Morrowind"), std::string::npos) << second;
    EXPECT_TRUE(second.ends_with(messages::kRunsUnwatched)) << second;
    EXPECT_EQ(game.Ini(), ini) << "nothing is written before a failed check";
    EXPECT_FALSE(form->GameRunning());
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
    EXPECT_EQ(game.Ini(), ini) << "the command's end stores nothing";
  } else {
    EXPECT_EQ(form->BeginCommandSession(), Outcome::Continue);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(form->GameRunning()) << "the session runs from the start";
    const int base = 25 * (c.album - 1);
    EXPECT_EQ(game.Key("General", "Screen Shot Index"),
              std::to_string(base + std::stoi(c.index.value_or("0"))));
  }
  EXPECT_TRUE(starter.started.empty()) << "the caller runs the game's command";
  EXPECT_EQ(processes.scans, 1) << "one look for a game that runs already";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchTest,
    ::testing::Values(
        LaunchCase{"NothingThereGameFirst", false, false, false, false, 1, "30",
                   messages::kGameMissing},
        LaunchCase{"GameMissingPluginPresent", false, false, true, false, 1, "0",
                   messages::kGameMissing},
        LaunchCase{"NoPlugin", true, false, false, false, 1, "30", messages::kPluginMissing,
                   "Snaplore.esp is needed in"},
        LaunchCase{"TribunalNeedsItsPlugin", true, true, true, false, 1, "0",
                   messages::kPluginMissing, "Snaplore_TB.esp is needed in"},
        LaunchCase{"TribunalPluginWithoutTribunal", true, false, false, true, 1, "0",
                   messages::kPluginMissing, "Snaplore.esp is needed in"},
        LaunchCase{"AlbumFull", true, false, true, false, 3, "25", messages::kAlbumFull,
                   "Album 3 holds 25 of 25"},
        LaunchCase{"AlbumOverFull", true, false, true, false, 3, "30", messages::kAlbumFull,
                   "Morrowind.ini"},
        LaunchCase{"PlainPlugin", true, false, true, false, 2, "3", nullptr},
        LaunchCase{"PlainPluginBothPresent", true, false, true, true, 1, "24", nullptr},
        LaunchCase{"TribunalPlugin", true, true, false, true, 4, std::nullopt, nullptr}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// The launch option's session: the command's, from its start to its end

class CommandSessionTest : public WindowLogicTest {
 protected:
  // Album 2 at 3 pictures; the session begun for it.
  void Begin(const char* album2Index = "3") {
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n"
        "Screen Shot Index=0\n[Game Files]\nGameFile0=Snaplore.esp\n[Snaplore]\nEverRun=1\n"
        "Album2Index=" +
        std::string(album2Index) + "\n");
    window.album = 2;
    ASSERT_EQ(form->BeginCommandSession(), Outcome::Continue);
    ASSERT_TRUE(form->GameRunning());
  }
  // The game takes screenshot number and raises its counter.
  void Shot(int number) {
    game.Write("ScreenShot " + std::to_string(number) + ".bmp");
    game.SetKey("General", "Screen Shot Index", std::to_string(number + 1));
  }
};

TEST_F(CommandSessionTest, TheProcessListNeitherBeginsNorEndsIt) {
  Begin();
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "28");
  // No Morrowind.exe in the list, ever: under Proton the game is the command's descendant.
  processes.names = {"proton", "wineserver"};
  screenshot = "ScreenShot 28.bmp";
  Shot(28);
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_TRUE(form->GameRunning());
  EXPECT_EQ(processes.scans, 1) << "only the start's look for a game that runs already";
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "3") << "nothing stored while the game runs";

  // Two more since the last tick: both are made before the count is stored.
  deleteScreenshot = false;
  Shot(29);
  Shot(30);
  EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
  EXPECT_EQ(conversions, 3);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "6");
  EXPECT_TRUE(window.messages.empty());
  ExpectEveryCallDoesNothing();
  EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
}

TEST_F(CommandSessionTest, AnAlbumFullWithoutLoopEndsTheSessionBeforeTheCommand) {
  Begin("24");
  screenshot = "ScreenShot 49.bmp";
  Shot(49);
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "25");
  // The game goes on and numbers past the album's end: nothing of it is the session's.
  Shot(50);
  EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "25");
  EXPECT_EQ(window.unloads, 1);
}

TEST_F(CommandSessionTest, AGameOfTheFolderThatRunsAlreadyIsLeftToItself) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Index=7\n[Snaplore]\nEverRun=1\n");
  const std::string ini = game.Ini();
  GameIsRunning(true);
  EXPECT_EQ(form->BeginCommandSession(), Outcome::Ended);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(FirstLine(window.messages[0].text), messages::kGameAlreadyRunning);
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
  EXPECT_EQ(game.Ini(), ini);
}

TEST_F(CommandSessionTest, ACommandThatEndsWithoutASessionStoresNothing) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Index=30\n[Snaplore]\nEverRun=1\nAlbum1Index=3\n");
  const std::string ini = game.Ini();
  EXPECT_EQ(form->CommandEnded(), Outcome::Ended);
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_EQ(window.unloads, 1);
}

TEST_F(WindowLogicTest, LaunchFinishesEveryWriteBeforeTheGameStarts) {
  struct Case {
    int album;
    std::optional<std::string> index;
    std::string counter;
  };
  const Case cases[] = {{2, "3", "28"}, {4, std::nullopt, "75"}, {1, "24", "24"}, {3, "-5", "50"}};
  for (const Case& c : cases) {
    game.InstallGame(true);
    game.WriteIni(
        "[General]\nScreen Shot Index=99\n[Game Files]\nGameFile0=Morrowind.esm\n"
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

// A stock Morrowind.ini, or one whose screenshots were switched off after the
// first run: Start switches them on before the game reads them.
TEST_F(WindowLogicTest, StartSwitchesTheGamesScreenshotsOnOnEveryRun) {
  game.InstallGame();
  for (const char* everRun : {"", "EverRun=1\r\n"}) {
    SCOPED_TRACE(*everRun ? "after the first run" : "first run");
    game.WriteIni(std::string("[General]\r\nScreen Shot Enable=0\r\nScreen Shot Index=0\r\n"
                              "[Snaplore]\r\nAlbum1Index=2\r\n") +
                  everRun);
    EXPECT_EQ(form->StartGame(), Outcome::Continue);
    EXPECT_EQ(game.Key("General", "Screen Shot Enable"), "1");
    EXPECT_EQ(game.Key("General", "Screen Shot Index"), "2");
    EXPECT_TRUE(window.messages.empty()) << window.messages.front().text;
  }
  EXPECT_EQ(starter.started.size(), 2u);
}

// A game that runs already read its settings when it started: switched on
// now, its screenshots come only from its next start, and the player is told
// once.
TEST_F(WindowLogicTest, AGameSeenWithItsScreenshotsOffIsToldOnce) {
  game.InstallGame();
  game.WriteIni(
      "[General]\r\nScreen Shot Enable=0\r\nScreen Shot Index=0\r\n[Snaplore]\r\nEverRun=1\r\n"
      "Album1Index=2\r\n");
  SeeTheGame();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(FirstLine(window.messages[0].text), messages::kScreenshotsSwitchedOn);
  EXPECT_NE(window.messages[0].text.find("\n" + ForDisplay(game.GamePath("\\Morrowind.ini"))),
            std::string::npos)
      << "the file on a line of its own: " << window.messages[0].text;
  EXPECT_EQ(game.Key("General", "Screen Shot Enable"), "1");
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "2");
  for (int tick = 0; tick < 5; ++tick) ASSERT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 1u);
}

TEST_F(WindowLogicTest, AStartThatFailsIsReportedWithItsReason) {
  game.InstallGame();
  starter.result = Status::Fail("Permission denied");
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(FirstLine(window.messages[0].text),
            "Morrowind.exe could not be started: Permission denied.");
  EXPECT_NE(SecondLine(window.messages[0].text).find(ForDisplay(game.GamePath("\\Morrowind.exe"))),
            std::string::npos)
      << window.messages[0].text;
  EXPECT_FALSE(form->HasEnded());
}

TEST_F(WindowLogicTest, AFullPluginListIsReportedOncePerRun) {
  game.InstallGame();
  std::string ini = "[General]\nScreen Shot Enable=1\n[Snaplore]\nEverRun=1\n[Game Files]\n";
  for (int n = 0; n <= 256; ++n)
    ini += "GameFile" + std::to_string(n) + "=P" + std::to_string(n) + ".esp\n";
  game.WriteIni(ini);
  window.album = 0;  // nothing else is written
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  ExpectOneMessage(messages::PluginListFull("Snaplore.esp"), MessageIcon::Warning);
  EXPECT_EQ(game.Ini(), ini);
  EXPECT_EQ(starter.started.size(), 2u);
}

// ---------------------------------------------------------------------------
// How often a preparation reads and writes Morrowind.ini

// The system's file system, counting the reads of Morrowind.ini and keeping,
// for every replacement of it, the key lines that the new file changed or added.
class CountingFileSystem final : public files::FileSystem {
 public:
  int reads = 0;
  std::vector<std::vector<std::string>> writes;

  files::FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  files::IoResult Read(const std::string& p, std::string& b) override {
    if (IsSettings(p)) ++reads;
    return real_.Read(p, b);
  }
  files::IoResult ReadPart(const std::string& p, std::string& b, std::uint64_t limit,
                           std::uint64_t& size) override {
    if (IsSettings(p)) ++reads;
    return real_.ReadPart(p, b, limit, size);
  }
  files::IoResult Create(const std::string& p, std::unique_ptr<files::WritableFile>& f) override {
    return real_.Create(p, f);
  }
  files::IoResult CreateExclusive(const std::string& p,
                                  std::unique_ptr<files::WritableFile>& f) override {
    return real_.CreateExclusive(p, f);
  }
  files::IoResult MoveNoReplace(const std::string& a, const std::string& b) override {
    return real_.MoveNoReplace(a, b);
  }
  files::FileIdentity Identify(const std::string& p) override { return real_.Identify(p); }
  files::IoResult CopyAttributes(const std::string& a, const std::string& b) override {
    return real_.CopyAttributes(a, b);
  }
  files::IoResult Rename(const std::string& a, const std::string& b) override {
    if (IsSettings(b)) {
      std::string before, after;
      (void)real_.Read(b, before);
      (void)real_.Read(a, after);
      writes.push_back(ChangedKeyLines(before, after));
    }
    return real_.Rename(a, b);
  }
  files::IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  files::IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::string ReplacedPath(const std::string& p) override { return real_.ReplacedPath(p); }
  std::chrono::steady_clock::time_point Now() override { return real_.Now(); }
  void Sleep(std::chrono::milliseconds pause) override { real_.Sleep(pause); }

 private:
  static bool IsSettings(const std::string& p) {
    return p.size() >= 13 && p.compare(p.size() - 13, 13, "Morrowind.ini") == 0;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The lines between the two files' common start and common end, as the new
  // one has them, section lines left out.
  static std::vector<std::string> ChangedKeyLines(const std::string& before,
                                                  const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    std::size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
      ++tail;
    }
    std::vector<std::string> changed;
    for (std::size_t i = head; i < b.size() - tail; ++i) {
      if (b[i].empty() || b[i].front() != '[') changed.push_back(b[i]);
    }
    return changed;
  }
  files::FileSystem& real_ = files::SystemFileSystem();
};

TEST(OneRead, APreparationReadsTheSettingsOnceAndWritesEachChangedLineOnce) {
  struct Case {
    const char* what;
    bool start;  // Start Morrowind; else the first sight of a game started elsewhere
    std::string ini;
    std::vector<std::string> lines;  // written, in order, one write each
  };
  const Case cases[] = {
      {"a first Start: first values, screenshots, counter, and the whole registration",
       true,
       "[General]\nScreen Shot Enable=0\nScreen Shot Index=99\n[Game Files]\n"
       "GameFile0=Morrowind.esm\nGameFile1=Snaplore.esp\nGameFile2=A.esp\n"
       "GameFile3=Snaplore_TB.esp\nGameFile4=B.esp\n[Snaplore]\nAlbum2Index=3\n",
       {"Album1Index=0", "Album3Index=0", "Album4Index=0", "EverRun=1", "Screen Shot Enable=1",
        "Screen Shot Index=28", "GameFile1=A.esp", "GameFile2=Snaplore_TB.esp", "GameFile3=B.esp",
        "GameFile4="}},
      {"a Start with everything in place",
       true,
       "[General]\nScreen Shot Enable=1\nScreen Shot Index=28\n[Game Files]\n"
       "GameFile0=Morrowind.esm\nGameFile1=Snaplore_TB.esp\n[Snaplore]\nEverRun=1\n"
       "Album2Index=3\n",
       {}},
      {"a Start that only points the counter",
       true,
       "[General]\nScreen Shot Enable=1\nScreen Shot Index=20\n[Game Files]\n"
       "GameFile0=Morrowind.esm\nGameFile1=Snaplore_TB.esp\n[Snaplore]\nEverRun=1\n"
       "Album2Index=3\n",
       {"Screen Shot Index=28"}},
      {"a Start without a settings file",
       true,
       "",
       {"Album1Index=0", "Album2Index=0", "Album3Index=0", "Album4Index=0", "EverRun=1",
        "Screen Shot Enable=1", "Screen Shot Index=25", "GameFile0=Snaplore_TB.esp"}},
      {"a game seen for the first time",
       false,
       "[General]\nScreen Shot Enable=0\n[Game Files]\nGameFile0=Morrowind.esm\n[Snaplore]\n"
       "Album2Index=3\n",
       {"Album1Index=0", "Album3Index=0", "Album4Index=0", "EverRun=1", "Screen Shot Enable=1",
        "Screen Shot Index=28"}},
      {"a game seen that needs nothing written",
       false,
       "[General]\nScreen Shot Enable=1\nScreen Shot Index=28\n[Snaplore]\nEverRun=1\n"
       "Album2Index=3\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameFolder folder;
    folder.InstallGame(true);
    if (!c.ini.empty()) folder.WriteIni(c.ini);
    CountingFileSystem files;
    const game::Game counted{folder.game().folder, files};
    FakeControls w;
    w.album = 2;
    FakeProcessList list;
    FakeStarter starts;
    WindowLogic logic(counted, w, list, starts, WindowLogic::Threading::Caller);
    if (c.start) {
      EXPECT_EQ(logic.StartGame(), Outcome::Continue);
      EXPECT_EQ(starts.started.size(), 1u);
      EXPECT_TRUE(w.messages.empty()) << w.messages.front().text;
    } else {
      list.names = {"Morrowind.exe"};
      EXPECT_EQ(logic.WatchGame(), Outcome::Continue);
      EXPECT_TRUE(logic.GameRunning());
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& write : files.writes) {
      EXPECT_EQ(write.size(), 1u) << "each write changes one line";
      lines.insert(lines.end(), write.begin(), write.end());
    }
    EXPECT_EQ(lines, c.lines);
    // One read plans everything; each one-line write reads the file for its
    // change and again just before its rename; one read after the writes
    // checks them.
    const int writes = static_cast<int>(files.writes.size());
    if (writes == 0) {
      EXPECT_EQ(files.reads, 1);
    } else {
      EXPECT_LE(files.reads, 2 + 2 * writes);
    }
  }
}

// ---------------------------------------------------------------------------
// The watcher

TEST_F(WindowLogicTest, WaitingWithoutTheGameDoesNothing) {
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n");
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
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n"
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
  bool gameSeen;    // GameRunning before the tick
  bool listed;      // the game is in the process list
  bool screenshot;  // the newest screenshot exists
  bool converts;
  Outcome outcome;
  std::vector<std::string> events;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class WatcherStateTest : public WindowLogicTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(WatcherStateTest, ConvertsFirstThenScans) {
  const StateCase& c = GetParam();
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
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
        // The session's album shows its count in the box from the game's first sight on.
        StateCase{"WaitingGameAppears",
                  false,
                  true,
                  false,
                  false,
                  Outcome::Continue,
                  {"scan", "SetIndexText 2", "SetSpinnerValue 23", "SetIndexText 2"}},
        StateCase{"RunningGameStays",
                  true,
                  true,
                  true,
                  true,
                  Outcome::Continue,
                  {"convert", "SetIndexText 5", "SetSpinnerValue 20", "SetIndexText 5", "scan"}},
        StateCase{"RunningNoScreenshot", true, true, false, false, Outcome::Continue, {"scan"}},
        StateCase{"GameGoneLastScreenshotConvertedFirst",
                  true,
                  false,
                  true,
                  true,
                  Outcome::Ended,
                  {"convert", "SetIndexText 5", "SetSpinnerValue 20", "SetIndexText 5", "scan",
                   "Unload"}},
        StateCase{"GameGone", true, false, false, false, Outcome::Ended, {"scan", "Unload"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WindowLogicTest, TheScreenshotsLookedForAreTheNumbersHandedOutInTheAlbum) {
  struct Case {
    int album;
    std::optional<std::string> base;
    int count;    // the album's count: the counter at the start
    int counter;  // after the game's screenshots
    std::vector<std::string> converted, left;
    std::vector<std::string> kept = {};  // moved into the archive folder, unconverted
    // Written as the first, found afterwards under the second name.
    std::vector<std::pair<std::string, std::string>> renamed = {};
  };
  const Case cases[] = {
      {1, "ScreenShot", 4, 5, {"ScreenShot 4.bmp"}, {"ScreenShot 3.bmp", "ScreenShot 5.bmp"}},
      // The album is full and starts over (Loop): 98 is in the counter's way.
      {4, "Photo", 24, 100, {"Photo 99.bmp"}, {"Photo 100.bmp"}, {"Photo 98"}},
      {1, "", 2, 3, {" 2.bmp"}, {" 1.bmp", " 3.bmp"}},
      {1, std::nullopt, 0, 2, {" 0.bmp", " 1.bmp"}, {" -1.bmp", " 2.bmp"}},
      // Past the album's end: the next album's numbers are not its own; with
      // Loop they start it over as its first.
      {2,
       "Shot",
       23,
       52,
       {"Shot 48.bmp", "Shot 49.bmp"},
       {},
       {},
       {{"Shot 50.bmp", "Shot 25.bmp"}, {"Shot 51.bmp", "Shot 26.bmp"}}},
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
                      snaplore::app::WindowLogic::Threading::Caller,
                      [&](const pictures::ScreenshotJob& job) {
                        numbers.push_back(job.number);
                        folder.Remove(job.baseName + " " + std::to_string(job.number) + ".bmp");
                        return testing::Answer(Conversion::Kind::Converted);
                      });
    GameIsRunning(true);
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    // The game's screenshots, and files under the numbers around them.
    for (const auto& file : c.converted) folder.Write(file);
    for (const auto& file : c.left) folder.Write(file);
    for (const auto& stem : c.kept) folder.Write(stem + ".bmp");
    for (const auto& [before, after] : c.renamed) folder.Write(before, before);
    folder.SetKey("General", "Screen Shot Index", std::to_string(c.counter));
    ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
    EXPECT_EQ(numbers.size(), c.converted.size()) << c.converted.front();
    for (const auto& file : c.converted) EXPECT_FALSE(folder.Exists(file)) << file;
    for (const auto& file : c.left) EXPECT_TRUE(folder.Exists(file)) << file;
    for (const auto& [before, after] : c.renamed) {
      EXPECT_FALSE(folder.Exists(before)) << before;
      EXPECT_EQ(folder.Read(after), before);
    }
    for (const auto& stem : c.kept) {
      EXPECT_FALSE(folder.Exists(stem + ".bmp")) << stem;
      EXPECT_TRUE(folder.Exists("Screenshots/" + stem + "_0.bmp")) << stem;
    }
  }
}

TEST_F(WindowLogicTest, AFolderNamedLikeTheScreenshotIsNotConverted) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=5\n"
      "[Snaplore]\nEverRun=1\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.MakeFolder("ScreenShot 4.bmp");
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 0);
}

TEST_F(WindowLogicTest, AFullAlbumWithoutLoopEndsAfterTheConversion) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  window.album = 1;
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "25");
  screenshot = "ScreenShot 24.bmp";
  game.Write(screenshot);
  nextConversion = testing::Answer(Conversion::Kind::Converted);
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  const std::string filled =
      "ShowMessage Snaplore|information|" + messages::AlbumFilled(1, game.game().folder);
  EXPECT_EQ(events, (std::vector<std::string>{"convert", "SetIndexText 25", "SetSpinnerValue 0",
                                              "SetIndexText 25", filled, "Unload"}))
      << "the box shows the full album, the end is told; no scan after it";
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "25");
  ExpectEveryCallDoesNothing();
}

TEST_F(WindowLogicTest, AFailedConversionIsReportedOnceAndRetriedWithABackOff) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
      "Album1Index=4\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write(screenshot);
  deleteScreenshot = false;  // a failed conversion leaves it where it is
  const std::string shot = game.GamePath("\\ScreenShot 4.bmp");
  nextConversion = testing::Answer(Conversion::Kind::Failed,
                                   files::CannotSentence("read", shot, "it is not a BMP file"));
  nextConversion.step = Conversion::Step::DecodingScreenshot;
  nextConversion.subject = shot;
  // Tries on ticks 1, 2, 4 and 8: a back-off of 1, 2, 4 ticks, nothing having changed.
  for (int tick = 0; tick < 8; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 4);
  // What happened in the player's words, then the file layer's sentence with
  // the screenshot on a line of its own, which it names once.
  ExpectOneMessage("Picture 4 was not made: its screenshot is damaged.\nCannot read\n" +
                       ForDisplay(shot) +
                       "\nIt is not a BMP file. Snaplore tries again from time to time.",
                   MessageIcon::Error);

  nextConversion = testing::Answer(Conversion::Kind::NotReady);
  for (int tick = 0; tick < 8; ++tick) EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 1u) << "told once per screenshot";

  // Once made, a failure of the next screenshot is news again.
  deleteScreenshot = true;
  nextConversion = testing::Answer(Conversion::Kind::Converted);
  game.Write(screenshot, "changed");  // a change is tried at the next tick
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_FALSE(game.Exists(screenshot));
  screenshot = "ScreenShot 5.bmp";
  game.Write(screenshot);
  game.SetKey("General", "Screen Shot Index", "6");
  deleteScreenshot = false;
  nextConversion = testing::Answer(Conversion::Kind::Failed, "ScreenShot 5.bmp is not a picture.");
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.messages.size(), 2u);
}

TEST_F(WindowLogicTest, NoProcessListIsACriticalErrorThatStoresNothing) {
  for (bool gameSeen : {false, true}) {
    window = FakeControls{};
    window.events = &events;
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                         snaplore::app::WindowLogic::Threading::Caller);
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot "
        "Index=30\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
    window.album = 2;
    processes.fail = false;
    if (gameSeen) SeeTheGame();
    game.SetKey("General", "Screen Shot Index", "33");
    const std::string ini = game.Ini();
    processes.fail = true;
    events.clear();
    EXPECT_EQ(form->WatchGame(), Outcome::Ended);
    ExpectOneMessage(messages::kCriticalError, MessageIcon::Critical, messages::kCriticalTitle);
    EXPECT_EQ(
        events,
        (std::vector<std::string>{
            "scan", std::string("ShowMessage Critical Error|critical|") + messages::kCriticalError,
            "Unload"}));
    EXPECT_EQ(game.Ini(), ini);
    ExpectEveryCallDoesNothing();
  }
}

// A game started outside Snaplore that cannot have a session: the player is
// told why and what to do, then Snaplore ends (the window keeps the notice up).
TEST_F(WindowLogicTest, AGameSeenWithoutAPluginOrRoomSaysWhyThenEnds) {
  struct Case {
    const char* what;
    bool tribunal, plugin;
    std::string ini;
    std::string first;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"no plugin",
       false,
       false,
       "[Snaplore]\nEverRun=1\n",
       messages::kGameWithoutPlugin,
       {"Put Snaplore.esp into ", "Data Files", "Start Morrowind"}},
      {"Tribunal's plugin missing",
       true,
       false,
       "[Snaplore]\nEverRun=1\n",
       messages::kGameWithoutPlugin,
       {"Put Snaplore_TB.esp into "}},
      {"album full",
       false,
       true,
       "[Snaplore]\nEverRun=1\nAlbum2Index=25\n",
       "Album 2 is full, so Snaplore closes.",
       {"Clear the album"}},
  };
  for (const Case& c : cases) {
    TempGameFolder folder;
    folder.Write("Morrowind.exe");
    if (c.tribunal) folder.Write("Data Files/Tribunal.esm");
    if (c.plugin) folder.Write("Data Files/Snaplore.esp");
    folder.WriteIni(c.ini);
    FakeControls w;
    w.album = 2;
    WindowLogic logic(folder.game(), w, processes, starter,
                      snaplore::app::WindowLogic::Threading::Caller);
    GameIsRunning(true);
    EXPECT_EQ(logic.WatchGame(), Outcome::Ended) << c.what;
    ASSERT_EQ(w.messages.size(), 1u) << c.what;
    EXPECT_EQ(FirstLine(w.messages[0].text), c.first) << c.what;
    for (const std::string& name : c.names) {
      EXPECT_NE(SecondLine(w.messages[0].text).find(name), std::string::npos)
          << c.what << ": " << w.messages[0].text;
    }
    ASSERT_EQ(w.log.size(), 2u) << c.what;
    EXPECT_EQ(w.log[1], "Unload") << c.what << ": the notice first, then the end";
    EXPECT_EQ(folder.Key("Snaplore", "Album2Index"), c.plugin ? "25" : "") << c.what;
  }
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

TEST_F(WindowLogicTest, ATickInsideAHandlerIsSkipped) {
  GameIsRunning(false);
  std::vector<Outcome> nested;
  window.duringMessage = [&] {
    GameIsRunning(true);
    nested.push_back(form->WatchGame());
  };
  EXPECT_EQ(form->StartGame(), Outcome::Continue);  // Morrowind.exe is missing
  EXPECT_EQ(FirstLine(window.messages.at(0).text), messages::kGameMissing);
  EXPECT_EQ(nested, std::vector<Outcome>{Outcome::Continue});
  EXPECT_EQ(processes.scans, 1) << "the launch's own look; the nested tick did nothing";
  EXPECT_FALSE(form->GameRunning());

  // After the handler, ticks run again.
  window.duringMessage = nullptr;
  game.InstallGame();
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(processes.scans, 2);
}

TEST_F(WindowLogicTest, ATickDuringTheTicksOwnMessageBoxIsSkipped) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  SeeTheGame();
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write(screenshot);
  deleteScreenshot = false;
  nextConversion = testing::Answer(Conversion::Kind::Failed, "ScreenShot 4.bmp cannot be read.");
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
                        "convert",
                        "ShowMessage Snaplore|error|" +
                            messages::PictureNotMade(4, "its number or base name is refused",
                                                     "ScreenShot 4.bmp cannot be read.", ""),
                        "scan"}))
      << "the nested tick and click did nothing";
}

TEST_F(WindowLogicTest, ExitDuringAMessageBoxEndsEverythingAfterIt) {
  game.InstallGame();
  std::string ini = "[General]\nScreen Shot Enable=1\n[Snaplore]\nEverRun=1\n[Game Files]\n";
  for (int n = 0; n <= 256; ++n)
    ini += "GameFile" + std::to_string(n) + "=P" + std::to_string(n) + ".esp\n";
  game.WriteIni(ini);
  window.duringMessage = [&] { EXPECT_EQ(form->Exit(), Outcome::Ended); };
  EXPECT_EQ(form->StartGame(), Outcome::Ended);
  EXPECT_TRUE(starter.started.empty()) << "the game is not started after Exit";
  EXPECT_EQ(window.unloads, 1);
  ExpectEveryCallDoesNothing();
}

// ---------------------------------------------------------------------------
// Only this folder's game counts

// A list whose every process runs from one folder.
class ProcessesOfOneFolder : public platform::ProcessList {
 public:
  std::string folder;
  std::vector<std::string> names;
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    for (const std::string& name : names) {
      if (!visit(name)) break;
    }
    return true;
  }
  bool ForEachProcess(const std::function<bool(platform::ListedProcess&)>& visit) override {
    for (const std::string& name : names) {
      Process process(name, folder);
      if (!visit(process)) break;
    }
    return true;
  }

 private:
  class Process final : public platform::ListedProcess {
   public:
    Process(std::string_view name, const std::string& folder) : name_(name), folder_(folder) {}
    std::string_view Name() const override { return name_; }
    std::optional<bool> RunsFrom(const std::string& folder) override { return folder == folder_; }

   private:
    std::string_view name_;
    const std::string& folder_;
  };
};

TEST_F(WindowLogicTest, AGameOfAnotherFolderIsNotThisSessionsGame) {
  game.InstallGame();
  game.WriteIni("[General]\nScreen Shot Index=9\n[Snaplore]\nEverRun=1\n");
  ProcessesOfOneFolder others;
  others.names = {"Morrowind.exe"};
  others.folder = game.game().folder + "-elsewhere";
  WindowLogic logic(game.game(), window, others, starter,
                    snaplore::app::WindowLogic::Threading::Caller);
  for (int tick = 0; tick < 2; ++tick) EXPECT_EQ(logic.WatchGame(), Outcome::Continue);
  EXPECT_FALSE(logic.GameRunning());
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "9") << "no session prepared";
  EXPECT_EQ(logic.StartGame(), Outcome::Continue);
  EXPECT_EQ(starter.started.size(), 1u) << "another folder's game does not hold the start";

  others.folder = game.game().folder;
  EXPECT_EQ(logic.WatchGame(), Outcome::Continue);
  EXPECT_TRUE(logic.GameRunning());
}

// ---------------------------------------------------------------------------
// Notices hold nothing

TEST_F(WindowLogicTest, TheWatcherGoesOnWhileANoticeShowsAndStoresTheEnd) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
      "Album1Index=2\n");
  window.album = 1;
  SeeTheGame();
  // Tick 1: the screenshot fails; the notice is recorded and the tick goes on.
  game.SetKey("General", "Screen Shot Index", "5");
  game.Write(screenshot);
  deleteScreenshot = false;
  nextConversion = testing::Answer(Conversion::Kind::Failed, "ScreenShot 4.bmp cannot be read.");
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "convert",
                        "ShowMessage Snaplore|error|" +
                            messages::PictureNotMade(4, "its number or base name is refused",
                                                     "ScreenShot 4.bmp cannot be read.", ""),
                        "scan"}));
  // Tick 2, the notice still on the screen: the next screenshot is converted.
  game.SetKey("General", "Screen Shot Index", "6");
  screenshot = "ScreenShot 5.bmp";
  game.Write(screenshot);
  deleteScreenshot = true;
  nextConversion = testing::Answer(Conversion::Kind::Converted);
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 2);
  // Tick 3: the game has gone; its end is stored, the failed picture keeps its number.
  GameIsRunning(false);
  EXPECT_EQ(form->WatchGame(), Outcome::Ended);
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "6");
  EXPECT_TRUE(game.Exists("ScreenShot 4.bmp")) << "the failed screenshot stays in the folder";
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.log.back(), "Unload");
}

// ---------------------------------------------------------------------------
// Start while the game runs

TEST_F(WindowLogicTest, StartWhileTheGameRunsStartsNothingAndLeavesTheCounter) {
  struct Case {
    const char* what;
    bool seenByTheWatcher;
    bool listed;
    bool listFails;
    bool starts;
  };
  const Case cases[] = {
      {"seen by the watcher", true, true, false, false},
      {"listed, not yet seen", false, true, false, false},
      {"not running", false, false, false, true},
      {"no list to tell", false, false, true, true},
  };
  for (const Case& c : cases) {
    window = FakeControls{};
    processes.fail = false;
    starter.started.clear();
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                         snaplore::app::WindowLogic::Threading::Caller);
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot Index=31\n[Game "
        "Files]\nGameFile0=Snaplore.esp\n"
        "[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
    window.album = 2;
    if (c.seenByTheWatcher) SeeTheGame();
    GameIsRunning(c.listed);
    processes.fail = c.listFails;
    const std::string ini = game.Ini();
    EXPECT_EQ(form->StartGame(), Outcome::Continue) << c.what;
    EXPECT_EQ(starter.started.size(), c.starts ? 1u : 0u) << c.what;
    if (!c.starts) {
      ASSERT_EQ(window.messages.size(), 1u) << c.what;
      EXPECT_EQ(FirstLine(window.messages[0].text), messages::kGameAlreadyRunning) << c.what;
      EXPECT_EQ(game.Ini(), ini) << c.what << ": the counter is untouched";
    } else {
      EXPECT_TRUE(window.messages.empty()) << c.what;
      EXPECT_EQ(game.Key("General", "Screen Shot Index"), "28") << c.what;
    }
  }
}

TEST_F(WindowLogicTest, TheFirstStartKeepsTheCountsSetBeforeIt) {
  game.InstallGame();
  game.WriteIni("[Snaplore]\nAlbum1Index=4\nAlbum2Index=6\n");
  window.album = 2;
  EXPECT_EQ(form->StartGame(), Outcome::Continue);
  EXPECT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(game.Key("Snaplore", "Album1Index"), "4");
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "6");
  EXPECT_EQ(game.Key("Snaplore", "Album3Index"), "0");
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "31");
  EXPECT_EQ(game.Key("Snaplore", "EverRun"), "1");
}

// ---------------------------------------------------------------------------
// Set Index and the box

TEST_F(WindowLogicTest, SetIndexStoresOnlyAWholeCountFrom0To25) {
  struct Case {
    int album;  // selected; 0: none
    std::string text;
    std::optional<std::string> stored;  // nullopt: refused
  };
  const Case cases[] = {{3, "0", "0"},
                        {3, "25", "25"},
                        {3, "7", "7"},
                        {3, "07", "7"},
                        {1, "0", "0"},
                        {4, "25", "25"},
                        {2, "12", "12"},
                        {3, "abc", std::nullopt},
                        {3, "-5", std::nullopt},
                        {3, "40", std::nullopt},
                        {3, "26", std::nullopt},
                        {3, "7.9", std::nullopt},
                        {3, "", std::nullopt},
                        {3, " 7", std::nullopt},
                        {3, "  12abc", std::nullopt},
                        {3, "+3", std::nullopt},
                        {3, "99999999999", std::nullopt},
                        {0, "5", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE("album " + std::to_string(c.album) + ", \"" + c.text + "\"");
    window = FakeControls{};
    form = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                         snaplore::app::WindowLogic::Threading::Caller);
    game.WriteIni(
        "[General]\nScreen Shot Index=52\n[Snaplore]\nAlbum1Index=1\nAlbum2Index=2\n"
        "Album3Index=3\nAlbum4Index=4\n");
    const std::string ini = game.Ini();
    window.album = c.album;
    window.indexText = c.text;
    EXPECT_EQ(form->StoreIndex(), Outcome::Continue);
    if (c.stored) {
      EXPECT_TRUE(window.messages.empty());
      for (int album = 1; album <= 4; ++album) {
        const std::string key = "Album" + std::to_string(album) + "Index";
        EXPECT_EQ(game.Key("Snaplore", key), album == c.album ? *c.stored : std::to_string(album))
            << key;
      }
      EXPECT_EQ(game.Key("General", "Screen Shot Index"),
                std::to_string(25 * (c.album - 1) + std::stoi(*c.stored)));
      EXPECT_TRUE(window.log.empty()) << "Set Index leaves the display alone";
    } else if (c.album == 0) {
      EXPECT_TRUE(window.messages.empty()) << "no album selected: nothing to refuse";
      EXPECT_EQ(game.Ini(), ini) << "nothing changes";
    } else {
      ASSERT_EQ(window.messages.size(), 1u);
      EXPECT_EQ(FirstLine(window.messages[0].text), messages::kNotACount);
      EXPECT_NE(SecondLine(window.messages[0].text).find("keeps its count of 3"), std::string::npos)
          << window.messages[0].text;
      EXPECT_EQ(game.Ini(), ini) << "nothing changes";
    }
  }
}

TEST_F(WindowLogicTest, TheSpinnerFollowsACountTypedIntoTheBox) {
  struct Case {
    std::string text;
    int spinner;
  };
  // The spinner starts at 20 (5 shown); a text that is no count leaves it there.
  const Case cases[] = {{"12", 13},  {"0", 25},  {"25", 0}, {"1", 24},
                        {"abc", 20}, {"30", 20}, {"", 20},  {"-1", 20}};
  for (const Case& c : cases) {
    window.spinner = 20;
    window.log.clear();
    window.indexText = c.text;
    EXPECT_EQ(form->IndexTyped(), Outcome::Continue);
    EXPECT_EQ(window.spinner, c.spinner) << c.text;
    EXPECT_EQ(window.indexText, c.text) << "the typed text stays as typed";
  }
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(game.Ini().empty()) << "typing stores nothing";
}

// ---------------------------------------------------------------------------
// The caption

TEST_F(WindowLogicTest, TheCaptionNamesTheAlbumAndItsCountDuringTheSession) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
      "Album2Index=3\n");
  ASSERT_EQ(form->Load(), Outcome::Continue);
  EXPECT_EQ(window.caption, "Snaplore") << "no game: the name alone";
  window.album = 2;
  SeeTheGame();
  EXPECT_EQ(window.caption, "Snaplore - Album 2: 3 of 25");
  // A picture made follows.
  game.SetKey("General", "Screen Shot Index", "29");
  screenshot = "ScreenShot 28.bmp";
  game.Write(screenshot);
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.caption, "Snaplore - Album 2: 4 of 25");
  // A picture that failed changes nothing.
  game.SetKey("General", "Screen Shot Index", "30");
  screenshot = "ScreenShot 29.bmp";
  game.Write(screenshot);
  nextConversion = testing::Answer(Conversion::Kind::Failed, "no");
  const std::size_t captions = window.captions.size();
  EXPECT_EQ(form->WatchGame(), Outcome::Continue);
  EXPECT_EQ(window.captions.size(), captions);
}

// ---------------------------------------------------------------------------
// Settings that cannot be written or read

// The system's file system, with the settings file's replacement refused, the
// folder refusing new files, or the settings file held by another program; a
// clock of its own that the retries' pauses move on.
class RefusingFileSystem final : public files::FileSystem {
 public:
  bool refuseReplace = false;  // a read-only Morrowind.ini
  bool refuseFiles = false;    // a folder that takes no new file
  bool holdSettings = false;   // Morrowind.ini locked
  std::chrono::milliseconds slept{0};

  files::FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  files::IoResult Read(const std::string& p, std::string& b) override {
    if (holdSettings && IsSettings(p)) return files::IoResult::Fail(files::IoError::Locked);
    return real_.Read(p, b);
  }
  files::IoResult Create(const std::string& p, std::unique_ptr<files::WritableFile>& f) override {
    if (refuseFiles) return files::IoResult::Fail(files::IoError::ReadOnly, "Access denied");
    return real_.Create(p, f);
  }
  files::IoResult CopyAttributes(const std::string& a, const std::string& b) override {
    return real_.CopyAttributes(a, b);
  }
  files::IoResult Rename(const std::string& a, const std::string& b) override {
    if (refuseReplace && IsSettings(b)) {
      return files::IoResult::Fail(files::IoError::ReadOnly, "Access denied");
    }
    return real_.Rename(a, b);
  }
  files::IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  files::IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point{} + slept;
  }
  void Sleep(std::chrono::milliseconds pause) override { slept += pause; }

 private:
  static bool IsSettings(const std::string& p) {
    return p.size() >= 13 && p.compare(p.size() - 13, 13, "Morrowind.ini") == 0;
  }
  files::FileSystem& real_ = files::SystemFileSystem();
};

class UnwritableSettingsTest : public WindowLogicTest {
 protected:
  UnwritableSettingsTest()
      : onDisk{game.game().folder,
               files,
               {std::chrono::milliseconds(120), std::chrono::milliseconds(20)}},
        logic(onDisk, window, processes, starter, WindowLogic::Threading::Caller,
              [this](const pictures::ScreenshotJob&) {
                ++conversions;
                game.Remove(screenshot);
                return nextConversion;
              }) {}
  // The ways a start's writes do not take.
  struct Case {
    const char* what;
    bool refuseReplace, refuseFiles;
    std::string counter;  // Screen Shot Index before
    std::vector<std::string> names;
  };
  static std::vector<Case> Cases() {
    return {
        {"a read-only Morrowind.ini", true, false, "99", {"Morrowind.ini", "read-only"}},
        {"only the plugin's entry to write", true, false, "28", {"Morrowind.ini"}},
        {"a protected game folder", false, true, "99", {"the same way", "outside Program Files"}},
    };
  }

  // The case's folder and refusals, album 2 selected and no notice yet; Morrowind.ini's text.
  std::string Arrange(const Case& c) {
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Index=" + c.counter +
        "\n[Game Files]\nGameFile0=Morrowind.esm\n[Snaplore]\nEverRun=1\nAlbum2Index=3\n");
    files.refuseReplace = c.refuseReplace;
    files.refuseFiles = c.refuseFiles;
    window.messages.clear();
    window.album = 2;
    return game.Ini();
  }

  RefusingFileSystem files;
  game::Game onDisk;
  WindowLogic logic;
};

TEST_F(UnwritableSettingsTest, StartChecksItsWritesTookAndNamesTheFile) {
  for (const Case& c : Cases()) {
    const std::string ini = Arrange(c);
    starter.started.clear();
    EXPECT_EQ(logic.StartGame(), Outcome::Continue) << c.what;
    EXPECT_TRUE(starter.started.empty()) << c.what << ": the game is not started";
    ASSERT_EQ(window.messages.size(), 1u) << c.what;
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(FirstLine(text), messages::kSettingsNotWritten) << c.what;
    EXPECT_NE(SecondLine(text).find(ForDisplay(game.game().folder)), std::string::npos) << text;
    for (const std::string& name : c.names) {
      EXPECT_NE(SecondLine(text).find(name), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(game.Ini(), ini) << c.what;
    EXPECT_FALSE(game.Exists("Morrowind.ini.snaplore-new")) << c.what;
  }
  // Mended: the game starts.
  files.refuseReplace = files.refuseFiles = false;
  window.messages.clear();
  EXPECT_EQ(logic.StartGame(), Outcome::Continue);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(starter.started.size(), 1u);
}

// The launch option tells the same with its own first line, and the game runs
// unwatched.
TEST_F(UnwritableSettingsTest, TheLaunchOptionTellsTheWritesThatDidNotTake) {
  for (const Case& c : Cases()) {
    const std::string ini = Arrange(c);
    WindowLogic launch(onDisk, window, processes, starter, WindowLogic::Threading::Caller);
    EXPECT_EQ(launch.BeginCommandSession(), Outcome::Ended) << c.what;
    ASSERT_EQ(window.messages.size(), 1u) << c.what;
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(FirstLine(text), messages::kSettingsNotWrittenForLaunch) << c.what;
    for (const std::string& name : c.names) {
      EXPECT_NE(SecondLine(text).find(name), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_TRUE(SecondLine(text).ends_with(messages::kRunsUnwatched)) << text;
    EXPECT_EQ(launch.CommandEnded(), Outcome::Ended);
    EXPECT_EQ(game.Ini(), ini) << c.what;
  }
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(UnwritableSettingsTest, ALockedSettingsFileIsNoScreenshotAndHoldsTheTickBriefly) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  window.album = 1;
  GameIsRunning(true);
  ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
  ASSERT_TRUE(logic.GameRunning());
  // Read while locked, the counter is 0 and the base name empty.
  screenshot = " -1.bmp";
  game.Write(screenshot);
  files.holdSettings = true;
  files.slept = std::chrono::milliseconds(0);
  EXPECT_EQ(logic.WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 0);
  EXPECT_TRUE(window.messages.empty()) << window.messages.at(0).text;
  // Each read waits the window's short budget at most: base name, counter, the lock test.
  EXPECT_LE(files.slept, std::chrono::milliseconds(3 * 140));
  EXPECT_GT(files.slept, std::chrono::milliseconds(0));
}

// A game seen with its screenshots off in a Morrowind.ini that takes no write:
// the failed write is told, and that the screenshots stay off is an error,
// which names the file on lines of their own.
TEST_F(UnwritableSettingsTest, ScreenshotsThatCannotBeSwitchedOnAreAnError) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=0\nScreen Shot Index=0\n[Game Files]\n"
      "GameFile0=Snaplore.esp\n[Snaplore]\nEverRun=1\nAlbum1Index=2\n");
  window.album = 1;
  files.refuseReplace = true;
  GameIsRunning(true);
  ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].icon, MessageIcon::Warning) << window.messages[0].text;
  const std::string& text = window.messages[1].text;
  EXPECT_EQ(window.messages[1].icon, MessageIcon::Error) << text;
  EXPECT_EQ(FirstLine(text).rfind("Morrowind's screenshots are switched off, and Snaplore could "
                                  "not switch them on",
                                  0),
            0u)
      << text;
  const std::string settings = ForDisplay(game.GamePath("\\Morrowind.ini"));
  EXPECT_EQ(SecondLine(text).rfind("It is read-only.", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\n" + settings)) << text;
  EXPECT_EQ(text.find(settings), text.rfind(settings)) << text;
  EXPECT_EQ(game.Key("General", "Screen Shot Enable"), "0");
}

TEST_F(UnwritableSettingsTest, AFailedLoopRestartIsReportedOnce) {
  game.InstallGame();
  game.WriteIni(
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n");
  window.album = 1;
  window.loop = true;
  GameIsRunning(true);
  ASSERT_EQ(logic.WatchGame(), Outcome::Continue);
  game.SetKey("General", "Screen Shot Index", "25");
  files.refuseReplace = true;
  screenshot = "ScreenShot 24.bmp";
  // The restart is tried on every tick (the counter stays at the album's end);
  // the picture of number 24 is made once, and the failed write told once.
  game.Write(screenshot);
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(logic.WatchGame(), Outcome::Continue);
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "25");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].text.find("Morrowind.ini"), std::string::npos)
      << window.messages[0].text;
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

// A settings file that takes no write: Clear Album touches nothing and says why.
TEST_F(WindowLogicTest, ClearAlbumWithAReadOnlySettingsFileChangesNothing) {
  game.WriteIni("[General]\nScreen Shot Index=30\n[Snaplore]\nAlbum2Index=6\n");
  game.Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
  game.Write("Data Files/Textures/kel_tx_photo_25.bmp", "picture 25");
  namespace fs = std::filesystem;
  fs::permissions(game.path() / "Morrowind.ini",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  window.album = 2;
  EXPECT_EQ(form->ClearAlbum(), Outcome::Continue);
  EXPECT_EQ(game.Read("Data Files/Textures/kel_tx_photo_25.bmp"), "picture 25");
  EXPECT_FALSE(game.Exists("Data Files/Textures/kel_tx_photo_26.bmp"));
  EXPECT_EQ(game.Key("Snaplore", "Album2Index"), "6");
  EXPECT_EQ(game.Key("General", "Screen Shot Index"), "30");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(FirstLine(window.messages[0].text).rfind("Album 2 was not cleared", 0), 0u)
      << window.messages[0].text;
  EXPECT_EQ(SecondLine(window.messages[0].text), ForDisplay(game.GamePath("\\Morrowind.ini")));
  fs::permissions(game.path() / "Morrowind.ini", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(WindowLogicTest, ClearAlbumTellsThePlayerWhenTheBlankTextureIsMissing) {
  game.WriteIni("[Snaplore]\nAlbum2Index=6\n");
  window.album = 2;
  EXPECT_EQ(form->ClearAlbum(), Outcome::Continue);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].title, messages::kTitle);
  EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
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

// ---------------------------------------------------------------------------
// Paths in messages

// A game folder, the window's logic over it with real conversions, and the
// files a case makes read-only, writable again afterwards.
class PathScene {
 public:
  PathScene() {
    game.InstallGame();
    game.MakeFolder("Data Files/Textures");
    game.MakeFolder("Data Files/BookArt");
    game.Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
  }
  ~PathScene() {
    for (const std::string& relative : readOnly_) Writable(relative, true);
  }
  PathScene(const PathScene&) = delete;
  PathScene& operator=(const PathScene&) = delete;

  void ReadOnly(const std::string& relative) {
    Writable(relative, false);
    readOnly_.push_back(relative);
  }
  void Running(bool running) {
    processes.names = {"explorer.exe"};
    if (running) processes.names.push_back("Morrowind.exe");
  }
  // The game runs, and the tick sees it.
  void SeeTheGame() {
    Running(true);
    (void)logic.WatchGame();
  }
  // The game's screenshot under the counter, a real BMP, and the counter raised.
  void Shot() {
    const int counter = std::stoi(game.Key("General", "Screen Shot Index"));
    pictures::Picture picture{4, 4, std::vector<pictures::Colour>(16, 0x336699)};
    game.Write("ScreenShot " + std::to_string(counter) + ".bmp", pictures::EncodeBmp(picture));
    game.SetKey("General", "Screen Shot Index", std::to_string(counter + 1));
  }

  TempGameFolder game;
  FakeControls window;
  FakeProcessList processes;
  FakeStarter starter;
  WindowLogic logic{game.game(), window, processes, starter, WindowLogic::Threading::Caller};

 private:
  void Writable(const std::string& relative, bool writable) const {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(game.path() / fs::u8path(relative),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove, ignored);
  }
  std::vector<std::string> readOnly_;
};

// The program builds its paths the Windows way ("folder\Morrowind.ini"); a
// message that names a file or folder, the system's reasons in it too, names
// it as this system writes paths: on Linux no "\" is left in it.
TEST(MessagePaths, TheMessagesNameTheirFilesWithThisPlatformsSeparator) {
  constexpr char kSettings[] =
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=60\n"
      "[Snaplore]\nEverRun=1\nAlbum1Index=2\nAlbum2Index=7\n";
  const struct {
    const char* what;
    std::function<void(PathScene&)> run;
    const char* names;  // the file or folder every message names, as the program builds it
    std::size_t messages;
  } cases[] = {
      {"Morrowind.ini read-only when the game is first seen",
       [](PathScene& s) {
         s.ReadOnly("Morrowind.ini");
         s.SeeTheGame();
       },
       "\\Morrowind.ini", 1},
      {"the same with the game's screenshots off",
       [](PathScene& s) {
         s.game.SetKey("General", "Screen Shot Enable", "0");
         s.ReadOnly("Morrowind.ini");
         s.SeeTheGame();
       },
       "\\Morrowind.ini", 2},
      {"the count at the game's end",
       [](PathScene& s) {
         s.SeeTheGame();
         s.Shot();
         (void)s.logic.WatchGame();
         s.ReadOnly("Morrowind.ini");
         s.Running(false);
         (void)s.logic.WatchGame();
       },
       "\\Morrowind.ini", 1},
      {"the count on Exit during the game",
       [](PathScene& s) {
         s.SeeTheGame();
         s.Shot();
         s.ReadOnly("Morrowind.ini");
         (void)s.logic.Exit();
       },
       "\\Morrowind.ini", 1},
      {"Set Index with Morrowind.ini read-only",
       [](PathScene& s) {
         s.ReadOnly("Morrowind.ini");
         s.window.indexText = "4";
         (void)s.logic.StoreIndex();
       },
       "\\Morrowind.ini", 1},
      {"Start with Morrowind.ini read-only",
       [](PathScene& s) {
         s.ReadOnly("Morrowind.ini");
         (void)s.logic.StartGame();
       },
       "\\Morrowind.ini", 1},
      {"Clear Album with a texture read-only",
       [](PathScene& s) {
         s.game.Write("Data Files/Textures/kel_tx_photo_27.bmp", "picture");
         s.ReadOnly("Data Files/Textures/kel_tx_photo_27.bmp");
         s.window.album = 2;
         (void)s.logic.ClearAlbum();
       },
       "\\Data Files\\Textures\\kel_tx_photo_27.bmp", 1},
      {"Clear Album without the blank texture",
       [](PathScene& s) {
         s.game.Remove("Data Files/Textures/kel_tx_photo_orig.bmp");
         (void)s.logic.ClearAlbum();
       },
       "\\Data Files\\Textures\\kel_tx_photo_orig.bmp", 1},
      {"a screenshot that stays incomplete",
       [](PathScene& s) {
         s.SeeTheGame();
         s.Shot();
         const std::string shot = "ScreenShot 2.bmp";
         const std::string bytes = s.game.Read(shot);
         s.game.Write(shot, bytes.substr(0, bytes.size() - 8));
         for (int tick = 0; tick < 60 && s.window.messages.empty(); ++tick)
           (void)s.logic.WatchGame();
       },
       "\\ScreenShot 2.bmp", 1},
      {"screenshots in the counter's way at Start",
       [](PathScene& s) {
         s.game.Write("ScreenShot 2.bmp", "an old one");
         (void)s.logic.StartGame();
       },
       "\\Screenshots", 1},
      {"a game seen without the plugin",
       [](PathScene& s) {
         s.game.Remove("Data Files/Snaplore.esp");
         s.SeeTheGame();
       },
       "\\Data Files", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PathScene scene;
    scene.game.WriteIni(kSettings);
    c.run(scene);
    ASSERT_EQ(scene.window.messages.size(), c.messages);
    const std::string named = ForDisplay(scene.game.GamePath(c.names));
    for (const FakeControls::Message& message : scene.window.messages) {
      EXPECT_NE(message.text.find(named), std::string::npos) << named << " in\n" << message.text;
#ifndef _WIN32
      EXPECT_EQ(message.text.find('\\'), std::string::npos) << message.text;
#endif
    }
  }
}

// A conversion's failure names its files each on a line of their own, so that
// no notice wraps inside a name; the status line keeps its one-line short form.
TEST(MessagePaths, AFailedConversionPutsEachPathOnALineOfItsOwn) {
  constexpr char kSettings[] =
      "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=60\n"
      "[Snaplore]\nEverRun=1\nAlbum1Index=2\nAlbum2Index=7\n";
  const struct {
    const char* what;
    std::function<void(PathScene&)> spoil;  // after the screenshot, before the tick
    const char* named;                      // the path the notice names, as the program builds it
    const char* status;
  } cases[] = {
      {"the Textures folder missing",
       [](PathScene& s) { std::filesystem::remove_all(s.game.path() / "Data Files" / "Textures"); },
       "\\Data Files\\Textures\\kel_tx_photo_2.bmp",
       "Picture 2 waits: the Textures folder is missing"},
      {"a screenshot that is no picture",
       [](PathScene& s) { s.game.Write("ScreenShot 2.bmp", "not a picture"); },
       "\\ScreenShot 2.bmp", "Picture 2 waits: its screenshot is damaged"},
      {"a file in the archive folder's place", [](PathScene& s) { s.game.Write("Screenshots"); },
       "\\Screenshots", "Picture 2 waits: the Screenshots folder cannot be made"},
      {"a screenshot that stays incomplete",
       [](PathScene& s) {
         const std::string bytes = s.game.Read("ScreenShot 2.bmp");
         s.game.Write("ScreenShot 2.bmp", bytes.substr(0, bytes.size() - 8));
       },
       "\\ScreenShot 2.bmp", "Picture 2 waits: its screenshot is not complete yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PathScene scene;
    scene.game.WriteIni(kSettings);
    scene.SeeTheGame();
    scene.Shot();
    c.spoil(scene);
    for (int tick = 0; tick < 60 && scene.window.messages.empty(); ++tick)
      (void)scene.logic.WatchGame();
    ASSERT_EQ(scene.window.messages.size(), 1u);
    EXPECT_EQ(scene.window.status, c.status);
    const std::string& text = scene.window.messages[0].text;
    const std::string named = ForDisplay(scene.game.GamePath(c.named));
    const std::string folder = ForDisplay(scene.game.game().folder);
    bool shown = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(folder) == std::string::npos) continue;
      EXPECT_EQ(line, named) << "a path inside a line of\n" << text;
      shown = shown || line == named;
    }
    EXPECT_TRUE(shown) << named << " in\n" << text;
  }
}

}  // namespace
}  // namespace snaplore::app
