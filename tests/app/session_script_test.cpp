// Whole game sessions, each a short script of what the game, the player and the
// files do between the watcher's ticks, with the albums, files and counts that
// must come out. A fake game writes its screenshots under the counter and raises
// it, as Morrowind does; a fake conversion turns a screenshot into its texture
// (holding the screenshot's bytes, so that each picture shows which shot made
// it) unless the script makes it fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/display_path.h"
#include "app/messages.h"
#include "app/test_support.h"
#include "app/window_logic.h"
#include "files/path_sentence.h"
#include "pictures/bmp.h"
#include "session/screenshot_queue.h"

namespace snaplore::app {
namespace {

using testing::FakeControls;
using testing::TempGameFolder;
using Conversion = WindowLogic::Conversion;

// Lists one fixed process ahead of the game, so the watcher has to look past a name that isn't the
// game's. A script flips running between ticks, and the next walk over the list shows the change.
class ListedGame : public platform::ProcessList {
 public:
  bool running = false;
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    visit("explorer.exe");
    // What the visitor returns is ignored, so Morrowind.exe is visited even if the visitor asked
    // to stop after the first name.
    if (running) visit("Morrowind.exe");
    return true;
  }
};

// Reports success and starts nothing, so the game runs only when a script says "on".
class NoStart : public platform::ProgramStarter {
 public:
  Status Start(const std::string&, const std::string&) override { return Status::Ok(); }
};

// The game, the player and the files, driven step by step.
class Session {
 public:
  Session(int album, int count, const std::string& extraIni = "") {
    game.InstallGame();
    game.MakeFolder("Data Files/Textures");
    game.Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\nScreen Shot Index=0\n"
        "[Snaplore]\nEverRun=1\nAlbum1Index=9\nAlbum2Index=9\nAlbum3Index=9\n"
        "Album4Index=9\n" +
        extraIni);
    game.SetKey("Snaplore", "Album" + std::to_string(album) + "Index", std::to_string(count));
    window.album = album;
    logic = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                          snaplore::app::WindowLogic::Threading::Caller,
                                          [this](const pictures::ScreenshotJob& job) {
                                            return Convert(static_cast<int>(job.number));
                                          });
  }

  // Runs the steps, separated by ";": on, off (the game runs or has gone);
  // tick [n]; shot [n] (the game takes n screenshots); counter n (set by
  // hand); leftover n (a file from an earlier session); fail n... [cause]
  // (their conversions fail, for one of the causes of FakeProblem, "readonly"
  // when none is named), busy n... (their conversions find them still being
  // written) and mend [n] (every number when none); touch [n] (the
  // screenshot's file changes; every one in the game folder when none);
  // readonly (Morrowind.ini may no longer be written); loop, noloop; quit (Exit).
  // The player: select n (an album button), clear (Clear Album), setindex n
  // (types n and presses Set Index). The game rewriting Morrowind.ini in place:
  // blank (it reads empty), cut (it ends in the middle of the counter's value),
  // restore (the game has written it again). check KEY VALUE: a key of
  // [Snaplore] (or "counter") reads VALUE at this point of the script.
  void Run(const std::string& script) {
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
      std::stringstream words(step);
      std::string verb;
      int n = -1;
      if (!(words >> verb)) continue;
      if (verb == "fail" || verb == "busy") {
        Trouble(verb, words);
        continue;
      }
      if (verb == "check") {
        std::string key, value;
        words >> key >> value;
        EXPECT_EQ(key == "counter" ? Key("General", "Screen Shot Index") : Key("Snaplore", key),
                  value)
            << key << " at \"" << step << "\"";
        continue;
      }
      words >> n;
      if (verb == "on") {
        // Like the game, it reads whether it takes screenshots when it starts.
        if (!processes.running) screenshotsOn = game.Key("General", "Screen Shot Enable") == "1";
        processes.running = true;
      } else if (verb == "off") processes.running = false;
      else if (verb == "tick") {
        for (int i = 0; i < std::max(n, 1); ++i) Tick();
      } else if (verb == "shot") {
        for (int i = 0; i < std::max(n, 1); ++i) Shot();
      } else if (verb == "counter") game.SetKey("General", "Screen Shot Index", std::to_string(n));
      else if (verb == "leftover") game.Write(Name(n), "leftover " + std::to_string(n));
      else if (verb == "mend" && n < 0) failing.clear(), busy.clear();
      else if (verb == "mend") failing.erase(n), busy.erase(n);
      else if (verb == "touch" && n < 0) {
        for (int left : Left()) Touch(left);
      } else if (verb == "touch") Touch(n);
      else if (verb == "readonly") SettingsWritable(false);
      else if (verb == "loop") window.loop = true;
      else if (verb == "noloop") window.loop = false;
      else if (verb == "quit") last = logic->Exit();
      else if (verb == "select") {
        window.album = n;
        last = logic->SelectAlbum(n);
      } else if (verb == "clear") last = logic->ClearAlbum();
      else if (verb == "setindex") {
        window.indexText = std::to_string(n);
        last = logic->StoreIndex();
      } else if (verb == "blank") Rewriting("");
      else if (verb == "cut") Rewriting(CutInTheCounter());
      else if (verb == "restore") {
        game.WriteIni(rewritten);
        rewritten.clear();
      } else ADD_FAILURE() << "unknown step " << step;
    }
  }

  // fail or busy, with its numbers and (fail) its cause.
  void Trouble(const std::string& verb, std::stringstream& words) {
    // The numbers are gathered first because the cause comes after them: in "fail 5 6 nofolder"
    // the cause is known only once 5 and 6 have been read. All the numbers of one step share its
    // cause, so two causes need two steps, as in "fail 5 7 nofolder; fail 6 8 full".
    std::vector<int> numbers;
    std::string cause = "readonly";
    for (std::string word; words >> word;) {
      // A word counts as a number by its first character alone. The cast is needed because isdigit
      // is undefined for negative char values.
      if (std::isdigit(static_cast<unsigned char>(word[0]))) numbers.push_back(std::stoi(word));
      else cause = word;
    }
    for (int number : numbers) {
      if (verb == "fail") failing[number] = cause;
      else busy.insert(number);
    }
  }

  // The game has emptied Morrowind.ini and written only part of it so far.
  void Rewriting(const std::string& part) {
    if (rewritten.empty()) rewritten = game.Ini();
    game.WriteIni(part);
  }
  // The file up to the middle of the counter's value, "Screen Shot Index=1" of "=17".
  std::string CutInTheCounter() const {
    const std::string ini = rewritten.empty() ? game.Ini() : rewritten;
    const std::string key = "Screen Shot Index=";
    const std::size_t at = ini.find(key);
    return ini.substr(0, at + key.size() + 1);
  }

  // Adds to the old content instead of replacing it, so both the size and the bytes change, while
  // the texture made later still tells which shot it came from: "shot 1" becomes "shot 1 touched".
  void Touch(int n) { game.Write(Name(n), game.Read(Name(n)) + " touched"); }

  // Runs before the members are destroyed, so after a "readonly" script the file can be written
  // again by the time game goes. Windows refuses to delete a read-only file.
  ~Session() { SettingsWritable(true); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Tick() { last = logic->WatchGame(); }

  void SettingsWritable(bool writable) {
    namespace fs = std::filesystem;
    // All three write bits go together, since with only some of them removed the file could still
    // be writable for whoever runs the test.
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // The overload with an error code does not throw. The destructor comes through here too, and
    // an exception leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::permissions(game.path() / "Morrowind.ini", write,
                    writable ? fs::perm_options::add : fs::perm_options::remove, ignored);
  }

  // The game writes its screenshot under the counter and then raises it (in
  // the file's own line, as a plain write: the game does not flush it to disk).
  void Shot() {
    if (logic->HasEnded() && !processes.running) return;
    if (!screenshotsOn) return;
    std::string ini = game.Ini();
    const std::string key = "Screen Shot Index=";
    const std::size_t at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << ini;
    const std::size_t from = at + key.size();
    const std::size_t to = ini.find('\n', from);
    const int counter = std::stoi(ini.substr(from, to - from));
    game.Write(Name(counter), "shot " + std::to_string(++shots));
    ini.replace(from, to - from, std::to_string(counter + 1));
    game.WriteIni(ini);
  }

  Conversion Convert(int number) {
    ++tries[number];
    if (const auto found = failing.find(number); found != failing.end())
      return FakeFailure(found->second, number);
    if (busy.count(number)) {
      // Each screenshot cut short at its own length.
      Conversion notReady = testing::Answer(
          Conversion::Kind::NotReady,
          files::PathSentence({}, Path("\\" + Name(number)),
                              "is not complete yet: it holds " + std::to_string(1000 + 7 * number) +
                                  " bytes of 786486."));
      notReady.step = Conversion::Step::ReadingScreenshot;
      notReady.subject = Path("\\" + Name(number));
      return notReady;
    }
    made.push_back(number);
    game.Write("Data Files/Textures/kel_tx_photo_" + std::to_string(number) + ".bmp",
               game.Read(Name(number)));
    game.Remove(Name(number));
    return testing::Answer(Conversion::Kind::Converted);
  }

  // A failure as the conversion gives it: the step, the file it failed on,
  // and the sentence naming it.
  Conversion FakeFailure(const std::string& cause, int n) const {
    const std::string number = std::to_string(n);
    Conversion failed = testing::Answer(Conversion::Kind::Failed);
    auto fail = [&](Conversion::Step step, const std::string& relative, const std::string& why) {
      failed.step = step;
      failed.subject = Path(relative);
      failed.problem = files::CannotSentence("write", failed.subject, why);
      return failed;
    };
    if (cause == "nofolder") {
      return fail(Conversion::Step::WritingPictures,
                  "\\Data Files\\Textures\\kel_tx_photo_" + number + ".bmp",
                  "its folder does not exist.");
    }
    if (cause == "full") {
      return fail(Conversion::Step::WritingPictures,
                  "\\Data Files\\BookArt\\Photo " + std::to_string(n + 1) + ".bmp",
                  "the disk is full.");
    }
    if (cause == "readonly") {
      return fail(Conversion::Step::Archiving, "\\Screenshots\\ScreenShot " + number + "_0.bmp",
                  "it is read-only.");
    }
    if (cause == "broken") {
      fail(Conversion::Step::DecodingScreenshot, "\\" + Name(n), "");
      failed.problem = files::CannotSentence("read", failed.subject, "it is no BMP");
      return failed;
    }
    ADD_FAILURE() << "unknown cause " << cause;
    return failed;
  }
  std::string Path(const std::string& relative) const { return game.game().Path(relative); }

  // Must agree with the "Screen Shot Base Name" the constructor writes, and Left() relies on the
  // same prefix.
  static std::string Name(int n) { return "ScreenShot " + std::to_string(n) + ".bmp"; }
  std::string Key(const char* section, const std::string& key) const {
    return game.Key(section, key);
  }

  // The screenshots still in the game folder, by number.
  std::vector<int> Left() const {
    std::vector<int> left;
    for (const auto& entry : std::filesystem::directory_iterator(game.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ScreenShot ", 0) == 0) left.push_back(std::stoi(name.substr(11)));
    }
    std::sort(left.begin(), left.end());
    return left;
  }
  // Each texture with the screenshot that made it ("shot 3", "leftover 2").
  std::map<int, std::string> Textures() const {
    std::map<int, std::string> textures;
    for (const auto& entry :
         std::filesystem::directory_iterator(game.path() / "Data Files" / "Textures")) {
      const std::string name = entry.path().filename().string();
      if (name == "kel_tx_photo_orig.bmp") continue;
      textures[std::stoi(name.substr(13))] = game.Read("Data Files/Textures/" + name);
    }
    return textures;
  }

  TempGameFolder game;
  FakeControls window;
  ListedGame processes;
  NoStart starter;
  std::unique_ptr<WindowLogic> logic;
  Outcome last = Outcome::Continue;
  bool screenshotsOn = true;  // as the running game read it when it started
  std::string rewritten;      // Morrowind.ini while the game rewrites it
  int shots = 0;
  std::map<int, std::string> failing;  // each failing number's cause
  std::set<int> busy;
  // Conversions started for each number, whatever came of them.
  std::map<int, int> tries;
  std::vector<int> made;
};

// One script and everything it must leave behind. The cases are filled in by position, so a new
// field belongs at the end with a default, as tries has; anywhere else it would shift the values
// of every case.
struct ScriptCase {
  const char* name;
  // The album chosen in the window, from 1 to 4, and the count stored for it before the script
  // starts.
  int album, count;
  const char* script;
  std::vector<int> made;                // in this order
  std::map<int, std::string> textures;  // every texture afterwards
  std::vector<int> left;                // screenshots still in the game folder
  // Stored when the session ends or the album restarts, not with each picture: a script that stops
  // while the game runs still shows the old count. After "off; tick" album 2 with the counter at
  // 32 stores 32 - 25 = 7. A counter that belongs to no place in the album changes nothing: 20
  // lies below album 3's 50, and 60 lies far past album 1, whose count stays 10 and is not cut
  // down to 25.
  std::vector<std::string> counts;      // Album1Index to Album4Index afterwards
  std::string counter;                  // "Screen Shot Index" afterwards
  // All messages of the whole script. In "fail 5 6 full" the first is told for shot 5 while 6 is
  // held back. Once 5 is made its cause counts as mended, so 6 failing again brings the second.
  std::size_t messages;
  bool ended;
  int tries = -1;  // conversions tried in all; -1: not looked at
};
// GoogleTest finds this by the argument's type and names the case by it; without it a failure
// would print the struct's raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class SessionScript : public ::testing::TestWithParam<ScriptCase> {};

// Compares the end state only, so a case that depends on a moment in between has to end its script
// there.
TEST_P(SessionScript, EndsWithTheAlbumsFilesAndCountsItShould) {
  const ScriptCase& c = GetParam();
  Session session(c.album, c.count);
  session.Run(c.script);
  EXPECT_EQ(session.made, c.made);
  EXPECT_EQ(session.Textures(), c.textures);
  EXPECT_EQ(session.Left(), c.left);
  std::vector<std::string> counts;
  for (int album = 1; album <= 4; ++album)
    counts.push_back(session.Key("Snaplore", "Album" + std::to_string(album) + "Index"));
  EXPECT_EQ(counts, c.counts);
  EXPECT_EQ(session.Key("General", "Screen Shot Index"), c.counter);
  EXPECT_EQ(session.window.messages.size(), c.messages);
  EXPECT_EQ(session.logic->HasEnded(), c.ended);
  // Summed over all numbers, because the cases that set it give the tries of the whole session.
  if (c.tries >= 0) {
    int tries = 0;
    for (const auto& [number, n] : session.tries) tries += n;
    EXPECT_EQ(tries, c.tries);
  }
}

// Matches the counts the Session constructor writes for the albums a script does not use; change
// both together.
const std::vector<std::string> kNines = {"9", "9", "9", "9"};
// Copies the nines and replaces one. The album counts from 1 and the vector from 0, so Counts(2,
// "7") gives 9, 7, 9, 9.
std::vector<std::string> Counts(int album, const std::string& count) {
  std::vector<std::string> counts = kNines;
  counts[album - 1] = count;
  return counts;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionScript,
    ::testing::Values(
        // Quick screenshots: every one becomes its picture, in order.
        ScriptCase{"SeveralShotsInOneTick",
                   2,
                   3,
                   "on; tick; shot 3; tick; shot; tick; off; tick",
                   {28, 29, 30, 31},
                   {{28, "shot 1"}, {29, "shot 2"}, {30, "shot 3"}, {31, "shot 4"}},
                   {},
                   Counts(2, "7"),
                   "32",
                   0,
                   true},
        // The album's last picture fails: the album ends all the same, and the
        // next album's pictures are never touched.
        ScriptCase{"LastPictureFailsWithoutLoop",
                   1,
                   23,
                   "on; tick; fail 24; shot 2; tick; shot; tick",
                   {23},
                   {{23, "shot 1"}},
                   {24, 25},
                   Counts(1, "25"),
                   "26",
                   2,
                   true},
        // Its screenshot is kept out of the way of the next lap, which the
        // game would number over it, and told.
        ScriptCase{"LastPictureFailsWithLoopAndIsKeptWhenTheAlbumStartsOver",
                   1,
                   23,
                   "loop; on; tick; fail 24; shot 2; tick; shot; tick; mend 24; tick",
                   {23, 0},
                   {{0, "shot 3"}, {23, "shot 1"}},
                   {},
                   Counts(1, "0"),
                   "1",
                   2,
                   false},
        // Shots that the game numbered past the album's end before the tick
        // start the album over with Loop: 25 and 26 become its pictures 0 and
        // 1, and the counter is set past them.
        ScriptCase{"ShotsPastTheEndStartTheAlbumOverWithLoop",
                   1,
                   24,
                   "loop; on; tick; shot 3; tick; check counter 2; shot; tick",
                   {24, 0, 1, 2},
                   {{0, "shot 2"}, {1, "shot 3"}, {2, "shot 4"}, {24, "shot 1"}},
                   {},
                   Counts(1, "0"),
                   "3",
                   0,
                   false},
        // The game writes its old counter back over each restart: the
        // restart is written again at every tick, and told at the fifth.
        ScriptCase{"ARestartThatTheGameUndoesIsWrittenAgainAndTold",
                   1,
                   24,
                   "loop; on; tick; shot; tick; check counter 0; counter 25; tick; counter 25; "
                   "tick; counter 25; tick; check counter 0; counter 25; tick; counter 26; tick",
                   {24},
                   {{24, "shot 1"}},
                   {},
                   Counts(1, "0"),
                   "1",
                   1,
                   false},
        // Without Loop they stay in the game folder.
        ScriptCase{"ShotsPastTheEndStayInTheGameFolderWithoutLoop",
                   1,
                   24,
                   "on; tick; shot 3; tick",
                   {24},
                   {{24, "shot 1"}},
                   {25, 26},
                   Counts(1, "25"),
                   "27",
                   1,
                   true},
        ScriptCase{"ARestartThatCannotBeWrittenIsToldOnce",
                   1,
                   24,
                   "loop; on; tick; shot; readonly; tick 5",
                   {24},
                   {{24, "shot 1"}},
                   {},
                   Counts(1, "24"),
                   "25",
                   1,
                   false},
        // A count that cannot be stored at the game's end is told (after its
        // tries), and Snaplore ends with the notice closed.
        ScriptCase{"ACountThatCannotBeStoredAtTheEndIsTold",
                   1,
                   5,
                   "on; tick; shot 2; tick; readonly; off; tick",
                   {5, 6},
                   {{5, "shot 1"}, {6, "shot 2"}},
                   {},
                   Counts(1, "5"),
                   "7",
                   1,
                   true},
        ScriptCase{"ACountThatCannotBeStoredOnExitIsTold",
                   1,
                   5,
                   "on; tick; shot; tick; readonly; quit",
                   {5},
                   {{5, "shot 1"}},
                   {},
                   Counts(1, "5"),
                   "6",
                   1,
                   true},
        // Read-only from the start: told when the game is first seen. The
        // counter could not be pointed, so its numbers may be the album's own
        // pictures: none is made over them, the screenshot stays, and there is
        // no count to store.
        ScriptCase{"ASettingsFileReadOnlyFromTheStartIsToldAtTheFirstWrite",
                   1,
                   5,
                   "readonly; on; tick; check Album1Index 5; shot; tick; off; tick",
                   {},
                   {},
                   {0},
                   Counts(1, "5"),
                   "1",
                   1,
                   true},
        ScriptCase{"TheAlbumEndsOnTheTickAfterItsLastShot",
                   3,
                   24,
                   "on; tick; shot; tick",
                   {74},
                   {{74, "shot 1"}},
                   {},
                   Counts(3, "25"),
                   "75",
                   1,
                   true},
        // Left-overs of an earlier session: below the count or another album's
        // stay; one that the counter can reach (9) is kept aside, told once.
        ScriptCase{"LeftOversInTheCountersWayAreKeptTheOthersStay",
                   1,
                   4,
                   "leftover 2; leftover 3; leftover 9; leftover 30; on; tick; tick; shot 2; tick; "
                   "off; tick",
                   {4, 5},
                   {{4, "shot 1"}, {5, "shot 2"}},
                   {2, 3, 30},
                   Counts(1, "6"),
                   "6",
                   1,
                   true},
        // The game would write its next screenshot over it.
        ScriptCase{"ALeftOverUnderTheNextNumberIsKeptBeforeTheGameWritesOverIt",
                   1,
                   4,
                   "leftover 4; on; tick; tick; shot; tick",
                   {4},
                   {{4, "shot 1"}},
                   {},
                   Counts(1, "4"),
                   "5",
                   1,
                   false},
        // Failures: told once, tried again only on a change or after a back-off,
        // later pictures made meanwhile.
        ScriptCase{"AFailureIsToldOnceAndBacksOff",
                   1,
                   5,
                   "on; tick; fail 5; shot; tick 20",
                   {},
                   {},
                   {5},
                   Counts(1, "5"),
                   "6",
                   1,
                   false,
                   5},
        ScriptCase{"AFailedPictureIsMadeAtTheTickAfterItsFileChanges",
                   1,
                   5,
                   "on; tick; fail 5; shot; tick 4; mend 5; touch 5; tick",
                   {5},
                   {{5, "shot 1 touched"}},
                   {},
                   Counts(1, "5"),
                   "6",
                   1,
                   false,
                   4},
        ScriptCase{"AMendedCauseIsFoundWithinTheBackOff",
                   1,
                   5,
                   "on; tick; fail 5; shot; tick 70; mend 5; tick 60",
                   {5},
                   {{5, "shot 1"}},
                   {},
                   Counts(1, "5"),
                   "6",
                   1,
                   false},
        ScriptCase{"LaterShotsAreMadeWhileOneFails",
                   1,
                   5,
                   "on; tick; fail 6; shot 3; tick; shot; tick; off; tick",
                   {5, 7, 8},
                   {{5, "shot 1"}, {7, "shot 3"}, {8, "shot 4"}},
                   {6},
                   Counts(1, "9"),
                   "9",
                   1,
                   true},
        ScriptCase{"AShotStillWrittenIsTriedEachTickThenToldOnce",
                   1,
                   5,
                   "on; tick; busy 5; shot; tick 9",
                   {},
                   {},
                   {5},
                   Counts(1, "5"),
                   "6",
                   0,
                   false,
                   9},
        ScriptCase{"AShotIncompleteForLongIsToldOnceAndMadeWhenDone",
                   1,
                   5,
                   "on; tick; busy 5; shot; tick 30; mend 5; touch 5; tick",
                   {5},
                   {{5, "shot 1 touched"}},
                   {},
                   Counts(1, "5"),
                   "6",
                   1,
                   false},
        // Many screenshots failing for one cause: told once, each made once
        // the cause is mended; a cause mended and failing again is told anew.
        ScriptCase{"ManyShotsFailingForOneCauseAreToldOnceAndMadeWhenMended",
                   1,
                   5,
                   "on; tick; fail 5 6 7 8 9 nofolder; shot 2; tick; shot 3; tick 12; mend; "
                   "touch; tick",
                   {5, 6, 7, 8, 9},
                   {{5, "shot 1 touched"},
                    {6, "shot 2 touched"},
                    {7, "shot 3 touched"},
                    {8, "shot 4 touched"},
                    {9, "shot 5 touched"}},
                   {},
                   Counts(1, "5"),
                   "10",
                   1,
                   false},
        ScriptCase{"TwoCausesAreToldOnceEach",
                   1,
                   5,
                   "on; tick; fail 5 7 nofolder; fail 6 8 full; shot 4; tick 12",
                   {},
                   {},
                   {5, 6, 7, 8},
                   Counts(1, "5"),
                   "9",
                   2,
                   false},
        ScriptCase{"AFailureAndIncompleteShotsAreTwoCauses",
                   1,
                   5,
                   "on; tick; fail 5 nofolder; busy 6 7; shot 3; tick 12",
                   {},
                   {},
                   {5, 6, 7},
                   Counts(1, "5"),
                   "8",
                   2,
                   false},
        ScriptCase{"ManyShotsIncompleteForLongAreToldOnce",
                   1,
                   5,
                   "on; tick; busy 5 6 7; shot 3; tick 30; mend; touch; tick",
                   {5, 6, 7},
                   {{5, "shot 1 touched"}, {6, "shot 2 touched"}, {7, "shot 3 touched"}},
                   {},
                   Counts(1, "5"),
                   "8",
                   1,
                   false},
        ScriptCase{"ACauseMendedAndFailingAgainIsToldAgain",
                   1,
                   5,
                   "on; tick; fail 5 6 nofolder; shot 2; tick 3; mend; touch; tick; "
                   "fail 7 8 nofolder; shot 2; tick 3; mend; touch; tick",
                   {5, 6, 7, 8},
                   {{5, "shot 1 touched"},
                    {6, "shot 2 touched"},
                    {7, "shot 3 touched"},
                    {8, "shot 4 touched"}},
                   {},
                   Counts(1, "5"),
                   "9",
                   2,
                   false},
        // Held back while its cause was told, and failing again once a picture
        // showed the cause mended: told then.
        ScriptCase{"AShotHeldBackIsToldWhenItsCauseComesBack",
                   1,
                   5,
                   "on; tick; fail 5 6 full; shot 2; tick 3; mend 5; touch 5; tick; tick 40",
                   {5},
                   {{5, "shot 1 touched"}},
                   {6},
                   Counts(1, "5"),
                   "7",
                   2,
                   false},
        // Still once per screenshot: one told is not told again after
        // another's picture is made.
        ScriptCase{"AShotToldIsNotToldAgainWhenAnotherIsMade",
                   1,
                   5,
                   "on; tick; fail 5 broken; shot; tick 3; shot; tick 40",
                   {6},
                   {{6, "shot 2"}},
                   {5},
                   Counts(1, "5"),
                   "7",
                   1,
                   false},
        // Closing the window during a game.
        ScriptCase{"QuitDuringAGameMakesThePicturesAndStoresTheCount",
                   2,
                   3,
                   "on; tick; shot 2; quit",
                   {28, 29},
                   {{28, "shot 1"}, {29, "shot 2"}},
                   {},
                   Counts(2, "5"),
                   "30",
                   0,
                   true},
        ScriptCase{"QuitWithAFailedPictureCountsIt",
                   2,
                   3,
                   "on; tick; fail 28; shot 2; tick; quit",
                   {29},
                   {{29, "shot 2"}},
                   {28},
                   Counts(2, "5"),
                   "30",
                   1,
                   true},
        ScriptCase{"QuitBeforeTheGameStoresNothing",
                   2,
                   3,
                   "shot; quit",
                   {},
                   {},
                   {0},
                   Counts(2, "3"),
                   "1",
                   0,
                   true},
        // A counter that cannot be the album's count keeps the stored count.
        ScriptCase{"ACounterOutsideTheAlbumKeepsItsCount",
                   3,
                   8,
                   "on; tick; counter 20; off; tick",
                   {},
                   {},
                   {},
                   Counts(3, "8"),
                   "20",
                   0,
                   true},
        ScriptCase{"ACounterInAnotherAlbumIsNoBounded25",
                   1,
                   10,
                   "on; tick; counter 60; tick; off; tick",
                   {},
                   {},
                   {},
                   Counts(1, "10"),
                   "60",
                   1,
                   true},
        // The game rewrites Morrowind.ini in place: a read of it empty or cut
        // short moves nothing, hands out nothing again and ends nothing, and a
        // left-over of an earlier session stays.
        ScriptCase{"AnEmptyReadChangesNothing",
                   1,
                   4,
                   "leftover 2; on; tick; shot; tick; blank; tick 5; restore; tick; shot; tick; "
                   "off; tick",
                   {4, 5},
                   {{4, "shot 1"}, {5, "shot 2"}},
                   {2},
                   Counts(1, "6"),
                   "6",
                   0,
                   true},
        ScriptCase{"AReadCutInTheCounterChangesNothing",
                   1,
                   17,
                   "leftover 10; on; tick; cut; tick 3; restore; tick; shot; tick; off; tick",
                   {17},
                   {{17, "shot 1"}},
                   {10},
                   Counts(1, "18"),
                   "18",
                   0,
                   true},
        ScriptCase{"AnEmptyReadAtTheAlbumsEndNeitherEndsNorRestartsIt",
                   2,
                   24,
                   "loop; on; tick; blank; tick 3; restore; tick 2; shot; tick; blank; tick 2; "
                   "restore; tick",
                   {49},
                   {{49, "shot 1"}},
                   {},
                   Counts(2, "0"),
                   "25",
                   0,
                   false}),
    [](const auto& test) { return std::string(test.param.name); });

// The textures of an album cleared, from first to end (not included), with
// the pictures made after the clear.
std::map<int, std::string> Cleared(int first, int end, std::map<int, std::string> made) {
  for (int n = first; n < end; ++n) made.emplace(n, "blank");
  return made;
}

// The player moves the game's counter during the game (Clear Album, Set
// Index): the album left is stored at once with its pictures, the session goes
// on in the album that the counter points into, and no picture is written over
// but those the player cleared or counted off.
INSTANTIATE_TEST_SUITE_P(
    PlayerMovesTheCounter, SessionScript,
    ::testing::Values(
        ScriptCase{"ClearAnotherAlbumWithoutLoop",
                   1,
                   5,
                   "on; tick; shot; select 3; clear; check Album1Index 6; check Album3Index 0; "
                   "shot; tick; off; tick",
                   {5, 50},
                   Cleared(50, 75, {{5, "shot 1"}, {50, "shot 2"}}),
                   {},
                   {"6", "9", "1", "9"},
                   "51",
                   0,
                   true},
        ScriptCase{"ClearAnotherAlbumWithLoop",
                   1,
                   5,
                   "loop; on; tick; shot; tick; select 3; clear; check Album1Index 6; shot 2; "
                   "tick; off; tick",
                   {5, 50, 51},
                   Cleared(50, 75, {{5, "shot 1"}, {50, "shot 2"}, {51, "shot 3"}}),
                   {},
                   {"6", "9", "2", "9"},
                   "52",
                   0,
                   true},
        // Screenshots left in the folder by a game played without Snaplore,
        // under numbers the counter is pointed back to: kept, told once; one
        // below the new counter stays.
        ScriptCase{"OldScreenshotsInTheWayOfAClearedAlbumAreKept",
                   1,
                   5,
                   "on; tick; shot; tick; leftover 0; leftover 3; select 1; clear; shot; tick; "
                   "off; tick",
                   {5, 0},
                   Cleared(0, 25, {{0, "shot 2"}}),
                   {},
                   {"1", "9", "9", "9"},
                   "1",
                   1,
                   true},
        ScriptCase{
            "OldScreenshotsInTheWayOfASetIndexAreKept",
            1,
            5,
            "on; tick; shot; tick; leftover 2; leftover 3; setindex 3; shot; tick; off; tick",
            {5, 3},
            {{5, "shot 1"}, {3, "shot 2"}},
            {2},
            {"4", "9", "9", "9"},
            "4",
            1,
            true},
        ScriptCase{"ClearTheSessionsAlbum",
                   1,
                   5,
                   "on; tick; shot; tick; clear; check Album1Index 0; shot; tick; off; tick",
                   {5, 0},
                   Cleared(0, 25, {{0, "shot 2"}}),
                   {},
                   {"1", "9", "9", "9"},
                   "1",
                   0,
                   true},
        ScriptCase{"SetIndexOnAnotherAlbum",
                   1,
                   5,
                   "on; tick; shot; select 2; setindex 3; check Album1Index 6; shot; tick; "
                   "off; tick",
                   {5, 28},
                   {{5, "shot 1"}, {28, "shot 2"}},
                   {},
                   {"6", "4", "9", "9"},
                   "29",
                   0,
                   true},
        ScriptCase{"SetIndexLowerOnTheSessionsAlbumNumbersOverTheCountedOff",
                   1,
                   5,
                   "on; tick; shot 2; tick; setindex 2; shot; tick; off; tick",
                   {5, 6, 2},
                   {{2, "shot 3"}, {5, "shot 1"}, {6, "shot 2"}},
                   {},
                   {"3", "9", "9", "9"},
                   "3",
                   0,
                   true},
        // The album that the session now runs for ends by its own rules.
        ScriptCase{"AnAlbumMovedToFillsAndEndsTheSession",
                   1,
                   5,
                   "on; tick; select 2; setindex 24; shot; tick",
                   {49},
                   {{49, "shot 1"}},
                   {},
                   {"5", "25", "9", "9"},
                   "50",
                   1,
                   true},
        // A count set to 25 fills the album the session now runs for.
        ScriptCase{"AnAlbumSetFullEndsTheSessionWithoutLoop",
                   1,
                   5,
                   "on; tick; shot; select 2; setindex 25; tick",
                   {5},
                   {{5, "shot 1"}},
                   {},
                   {"6", "25", "9", "9"},
                   "50",
                   1,
                   true},
        ScriptCase{"AnAlbumSetFullStartsOverWithLoop",
                   1,
                   5,
                   "loop; on; tick; shot; tick; select 2; setindex 25; tick; shot; tick",
                   {5, 25},
                   {{5, "shot 1"}, {25, "shot 2"}},
                   {},
                   {"6", "0", "9", "9"},
                   "26",
                   0,
                   false},
        // A screenshot that failed in the album cleared would be numbered
        // over: it is kept and told.
        ScriptCase{"AWaitingScreenshotOfTheClearedAlbumIsKept",
                   1,
                   5,
                   "on; tick; fail 5; shot; tick; clear; shot; tick",
                   {0},
                   Cleared(0, 25, {{0, "shot 2"}}),
                   {},
                   {"0", "9", "9", "9"},
                   "1",
                   2,
                   false}),
    [](const auto& test) { return std::string(test.param.name); });

// A counter in another album's range: its numbers are not the session's.
TEST(SessionScriptAlbum, AnAlbumSelectedDuringTheGameChangesNeitherNumbersNorEnd) {
  // Album 2 holds 25 to 49, so count 23 puts the first shot at 48. The second, at 49, raises the
  // counter to 50 and fills the album.
  Session session(2, 23);
  session.Run("on; tick; shot");
  // Changed only after the first tick has begun the session with album 2. Had the new choice
  // counted, the numbers would have gone on in album 3 and the session would not have ended.
  session.window.album = 3;
  session.Run("tick; shot; tick");
  EXPECT_EQ(session.made, (std::vector<int>{48, 49}));
  EXPECT_TRUE(session.logic->HasEnded()) << "album 2 is full";
  EXPECT_EQ(session.Key("Snaplore", "Album2Index"), "25");
  EXPECT_EQ(session.Key("Snaplore", "Album3Index"), "9");
}

// A game started with its screenshots off takes none; Snaplore switches them
// on for the game's next start and says so.
TEST(SessionScriptScreenshots, AGameStartedWithItsScreenshotsOffTakesNoneAndIsTold) {
  Session session(1, 5);
  session.game.SetKey("General", "Screen Shot Enable", "0");
  session.Run("on; tick; shot 2; tick 3");
  EXPECT_TRUE(session.made.empty());
  EXPECT_TRUE(session.Left().empty());
  ASSERT_EQ(session.window.messages.size(), 1u);
  EXPECT_EQ(
      session.window.messages[0].text.substr(0, std::strlen(messages::kScreenshotsSwitchedOn)),
      messages::kScreenshotsSwitchedOn);
  EXPECT_EQ(session.Key("General", "Screen Shot Enable"), "1");
  session.Run("off; tick");
  EXPECT_TRUE(session.logic->HasEnded());
  EXPECT_EQ(session.Key("Snaplore", "Album1Index"), "5");
}

// The screenshot kept before the album starts over is the game's own file,
// in the archive folder under a free name, and the player learns where.
TEST(SessionScriptLoop, AScreenshotKeptBeforeALapIsInTheArchiveAndTold) {
  Session session(1, 23);
  session.game.Write("Screenshots/ScreenShot 24_0.bmp", "an earlier copy");
  // 23 is made, 24 fails, and the counter is at the album's end.
  session.Run("loop; on; tick; fail 24; shot 2; tick");
  ASSERT_EQ(session.window.messages.size(), 2u) << "the failure, then where it is kept";
  session.Run("shot; tick");
  ASSERT_EQ(session.window.messages.size(), 2u);
  EXPECT_EQ(session.game.Read("Screenshots/ScreenShot 24_1.bmp"), "shot 2");
  EXPECT_EQ(session.game.Read("Screenshots/ScreenShot 24_0.bmp"), "an earlier copy");
  const std::string& told = session.window.messages[1].text;
  EXPECT_EQ(told.rfind("Picture 24 was not made", 0), 0u) << told;
  EXPECT_NE(told.find("\n" + ForDisplay(session.Path("\\Screenshots"))), std::string::npos) << told;
  EXPECT_EQ(session.made, (std::vector<int>{23, 0}));
  EXPECT_EQ(session.Key("General", "Screen Shot Index"), "1");
}

// A screenshot every 400 ms for 1,490 shots, the watcher ticking every 1000 ms
// on the same fake clock, with Loop Pictures: every shot that the game numbers
// inside the album becomes its picture, in order; those it numbers past the
// album's end before the next tick restarts it stay in the game folder.
TEST(QuickScreenshots, EveryShotNumberedInTheAlbumBecomesItsPicture) {
  Session session(1, 0);
  session.window.loop = true;
  session.Run("on; tick");
  std::vector<int> inAlbum;
  // A set, because each round starts again from 0 and may leave the same numbers past the end,
  // where the game writes over its earlier file. The list above keeps repeats, since each of them
  // is a picture made anew.
  std::set<int> pastTheEnd;
  const int kShots = 1490;
  int shot = 0;
  // Five shots fall into two ticks, so ticks find two and three new shots in turn: those at 400
  // and 800 ms, then those at 1200, 1600 and 2000 ms. The last shot comes at 1490 * 400 = 596,000
  // ms. The loop then runs on to 597,000 and leaves before ticking there; the Tick after it takes
  // that place.
  for (long long ms = 1; shot < kShots || ms % 1000 != 0; ++ms) {
    if (ms % 400 == 0 && shot < kShots) {
      // Read before Shot() raises the counter, so this is the number the shot is about to get.
      // Album 1 holds 0 to 24.
      const int number = std::stoi(session.Key("General", "Screen Shot Index"));
      (number < 25 ? static_cast<void>(inAlbum.push_back(number))
                   : static_cast<void>(pastTheEnd.insert(number)));
      session.Shot();
      ++shot;
    }
    // Comes after the shot of the same millisecond, so a shot at 2000 ms is already there for the
    // tick at 2000 ms.
    if (ms % 1000 == 0) session.Tick();
  }
  session.Tick();
  EXPECT_EQ(session.made, inAlbum);
  // The comparison above would hold even if late restarts left most shots numbered past the end.
  // This asks for more than 1300 of the 1490 inside the album.
  EXPECT_GT(inAlbum.size(), 1300u);
  EXPECT_EQ(session.window.messages.size(), 0u);
  const std::vector<int> left = session.Left();
  EXPECT_EQ(std::set<int>(left.begin(), left.end()), pastTheEnd);
  for (int n : left) EXPECT_GE(n, 25);
}

// ---------------------------------------------------------------------------
// The same watcher with the real conversion, on real screenshots.

class RealConversion : public ::testing::Test {
 protected:
  RealConversion() {
    game.InstallGame();
    game.WriteIni(
        "[General]\nScreen Shot Enable=1\nScreen Shot Base Name=ScreenShot\n[Snaplore]\nEverRun=1\n"
        "Album1Index=3\n");
    logic = std::make_unique<WindowLogic>(game.game(), window, processes, starter,
                                          snaplore::app::WindowLogic::Threading::Caller,
                                          [this](const pictures::ScreenshotJob& job) {
                                            ++tries;
                                            return pictures::ConvertScreenshot(game.game(), job);
                                          });
    processes.running = true;
    EXPECT_EQ(logic->WatchGame(), Outcome::Continue);
  }
  // The game's screenshot under the counter, the counter raised; bytes: how
  // much of the file the game has written so far (all when npos).
  void Shot(const std::string& name, std::size_t bytes = std::string::npos) {
    shot =
        pictures::EncodeBmp(pictures::Picture{8, 6, std::vector<pictures::Colour>(48, 0x00204080)});
    game.Write(name, shot.substr(0, bytes));
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(logic->WatchGame(), Outcome::Continue);
  }

  TempGameFolder game;
  FakeControls window;
  ListedGame processes;
  NoStart starter;
  std::unique_ptr<WindowLogic> logic;
  std::string shot;
  int tries = 0;
};

TEST_F(RealConversion, ABaseNameWithAFolderGetsItsArchiveFolderMade) {
  // Set when the session has already begun, so the base name has to be read again at a later tick
  // for the shot to be found.
  game.SetKey("General", "Screen Shot Base Name", "shots\\ScreenShot");
  game.MakeFolder("Data Files/Textures");
  Shot("shots/ScreenShot 3.bmp");
  game.SetKey("General", "Screen Shot Index", "4");
  Ticks(1);
  EXPECT_EQ(tries, 1);
  // The streamed text is evaluated only when the check fails, and then there is a first message to
  // show.
  EXPECT_TRUE(window.messages.empty()) << window.messages.front().text;
  // The archive repeats the base name's folder and adds a serial to the name, here _0 for the
  // first copy. Its bytes must be exactly those the game wrote.
  EXPECT_EQ(game.Read("Screenshots/shots/ScreenShot 3_0.bmp"), shot);
  EXPECT_FALSE(game.Exists("shots/ScreenShot 3.bmp"));
  EXPECT_TRUE(game.Exists("Data Files/Textures/kel_tx_photo_3.bmp"));
}

TEST_F(RealConversion, AMissingTexturesFolderIsToldOnceAndThePictureMadeWhenItIsThere) {
  Shot("ScreenShot 3.bmp");
  game.SetKey("General", "Screen Shot Index", "4");
  // With waits that double, the tries fall on ticks 1, 2, 4, 8 and 16, and the next would be due
  // at 32. That makes 5 in these 30 ticks, within the limit of 6 below.
  Ticks(30);
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_LE(tries, 6) << "retried after 1, 2, 4, 8, 16 ticks, not every tick";
  EXPECT_TRUE(game.Exists("ScreenShot 3.bmp"));
  const int before = tries;
  game.MakeFolder("Data Files/Textures");
  // This is tick 31, one before the next try is due, so the extra try can only come from the
  // folder having appeared.
  Ticks(1);
  EXPECT_EQ(tries, before + 1) << "the folder's change is tried at once";
  EXPECT_FALSE(game.Exists("ScreenShot 3.bmp"));
  EXPECT_TRUE(game.Exists("Data Files/Textures/kel_tx_photo_3.bmp"));
  EXPECT_EQ(window.messages.size(), 1u);
}

TEST_F(RealConversion, ManyShotsWithoutTheTexturesFolderAreToldOnceAndAllMadeWhenItIsThere) {
  // Shots 3 to 6 are all on disk before the counter goes to 7 in one step, so a single tick finds
  // four new shots.
  for (int n = 3; n < 7; ++n) Shot("ScreenShot " + std::to_string(n) + ".bmp");
  game.SetKey("General", "Screen Shot Index", "7");
  Ticks(5);
  // Fatal, because the next check reads the first message and would go past the end of an empty
  // list.
  ASSERT_EQ(window.messages.size(), 1u);
  // The one message is about the first shot that failed, though it stands for all four.
  EXPECT_NE(window.messages[0].text.find("kel_tx_photo_3.bmp"), std::string::npos)
      << window.messages[0].text;
  game.MakeFolder("Data Files/Textures");
  // One tick must be enough for all four, including the three whose failures were never told.
  Ticks(1);
  for (int n = 3; n < 7; ++n) {
    EXPECT_FALSE(game.Exists("ScreenShot " + std::to_string(n) + ".bmp")) << n;
    EXPECT_TRUE(game.Exists("Data Files/Textures/kel_tx_photo_" + std::to_string(n) + ".bmp")) << n;
  }
  EXPECT_EQ(window.messages.size(), 1u);
}

TEST_F(RealConversion, AScreenshotThatStaysShortIsToldOnceAndMadeWhenComplete) {
  game.MakeFolder("Data Files/Textures");
  Shot("ScreenShot 3.bmp", 80);
  game.SetKey("General", "Screen Shot Index", "4");
  // An unfinished file is taken as still being written at first, so nine ticks pass without a
  // message.
  Ticks(9);
  EXPECT_TRUE(window.messages.empty()) << "still being written";
  Ticks(20);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].text.find("ScreenShot 3.bmp"), std::string::npos)
      << window.messages[0].text;
  // After 29 ticks, fewer than 20 tries show that a file which stays short is no longer tried at
  // every tick.
  EXPECT_LT(tries, 20);
  // Completes the file with the bytes kept by Shot(). The change alone must bring the next try at
  // once, without waiting for the back-off.
  game.Write("ScreenShot 3.bmp", shot);
  Ticks(1);
  EXPECT_FALSE(game.Exists("ScreenShot 3.bmp"));
  EXPECT_TRUE(game.Exists("Data Files/Textures/kel_tx_photo_3.bmp"));
  EXPECT_EQ(window.messages.size(), 1u);
}

}  // namespace
}  // namespace snaplore::app
