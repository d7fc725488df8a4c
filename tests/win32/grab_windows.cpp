// win32_grab_windows.exe OUT_DIR [SCENE...]: pictures of Snaplore.exe's window
// and notices in the states a player meets, for a developer to look at
// (scripts/grab-windows runs it under Wine on a private X display; it is no
// test). Each scene lays out the game folder ".../Bethesda Softworks/Morrowind
// Game of the Year" afresh, starts Snaplore.exe in it, works its window with
// real clicks and keys (the end-to-end driver), lets the game stand-in play
// the game, and writes OUT_DIR/<scene>.png (a Linux path) with ImageMagick's
// import: the window, or the notice it showed. Exit status 1 when a scene did
// not reach its state; the pictures of the others are written all the same.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {
namespace {

constexpr int kLong = 30000;  // ms; every wait ends as soon as its condition holds

// Positions in physical pixels, also on a screen of more than 96 dpi.
const bool kDpiAware = [] {
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
      !SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
    SetProcessDPIAware();
  return true;
}();

std::string Ini(const std::string& snaplore, bool pluginListed = true) {
  std::string text =
      "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=ScreenShot\r\n"
      "Screen Shot Index=0\r\n[Game Files]\r\nGameFile0=Morrowind.esm\r\n";
  if (pluginListed) text += "GameFile1=Snaplore.esp\r\n";
  return text + "[Snaplore]\r\nEverRun=1\r\n" + snaplore;
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The stand-in's options; its files are named from the game folder, its working
// folder, since a blank in the folder's path would split an option in two.
constexpr wchar_t kStandinOptions[] =
    L"--size 640x480 --load-ms 3000 --control standin-control.txt --log standin-log.txt";

class Scene {
 public:
  Scene(std::string outDir, std::string name)
      : out_(std::move(outDir)), name_(std::move(name)), folder_("Morrowind Game of the Year") {}
  ~Scene() { folder_.KillGames(); }

  const GameFolder& Folder() const { return folder_; }
  const SnaploreWindow& Window() const { return window_; }

  // Snaplore.exe started in the folder; the game it starts plays by the
  // control file.
  void Open() {
    SetEnvironmentVariableW(L"SNAPLORE_STANDIN", kStandinOptions);
    snaplore_ = Process(SnaploreExe(), L"", folder_.Path());
    window_ = SnaploreWindow::Find(snaplore_.Id());
    Sleep(500);  // its first paint
  }
  void Click(const wchar_t* caption) const { window_.Click(window_.ByCaption(caption)); }
  // The player starts the game from the window; it has loaded when this returns.
  bool StartTheGame() const {
    Click(L"Start Morrowind");
    return WaitUntil([&] { return folder_.GameLogHas("ready"); }, kLong);
  }
  // The player starts the game without Snaplore.
  bool StartGameOutside() {
    game_ = Process(folder_.At("\\Morrowind.exe"), kStandinOptions, folder_.Path());
    return WaitUntil([&] { return folder_.GameLogHas("ready"); }, kLong);
  }
  bool CaptionIs(const std::wstring& caption) const {
    return WaitUntil([&] { return window_.Caption() == caption; }, kLong);
  }
  bool StatusStartsWith(const std::wstring& start) const {
    return WaitUntil(
        [&] {
          for (HWND h : window_.Children()) {
            wchar_t cls[32] = {};
            GetClassNameW(h, cls, 32);
            if (lstrcmpiW(cls, L"Static") == 0 && window_.TextOf(h).rfind(start, 0) == 0)
              return true;
          }
          return false;
        },
        kLong);
  }
  // The newest notice, once it is on the screen; moved to the screen's corner
  // so that it covers nothing of the window.
  bool Notice(SnaploreWindow::Message& message) {
    if (!window_.WaitForMessage(message, kLong, last_)) return Failed("no notice was shown");
    last_ = message.box;
    SetWindowPos(message.box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(500);
    return true;
  }

  bool GrabWindow(const std::string& suffix = "") const { return Grab(window_.Handle(), suffix); }
  bool GrabNotice(const std::string& suffix = "") {
    SnaploreWindow::Message message;
    return Notice(message) && GrabNotice(message, suffix);
  }
  bool GrabNotice(const SnaploreWindow::Message& message, const std::string& suffix) const {
    return Grab(message.box, suffix);
  }
  bool Failed(const std::string& why) const {
    std::fprintf(stderr, "win32_grab_windows: %s: %s\n", name_.c_str(), why.c_str());
    return false;
  }

 private:
  bool Grab(HWND window, const std::string& suffix) const {
    // The pointer off the window, and its tooltip gone.
    RunUnix("xdotool mousemove 0 0");
    Sleep(700);
    const std::string file = out_ + "/" + name_ + suffix + ".png";
    if (RunUnix("import -window " + std::to_string(XWindowOf(window)) + " " + ShellQuote(file)) !=
        0)
      return Failed("import could not take the picture");
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);
    return true;
  }

  std::string out_;
  std::string name_;
  GameFolder folder_;
  Process snaplore_;
  Process game_;
  SnaploreWindow window_;
  HWND last_ = nullptr;  // the notice seen last
};

// A screenshot that is no picture, numbered as the game's counter says, and
// the counter raised, as the game raises it.
void BrokenScreenshot(const GameFolder& folder) {
  const int number = folder.IniInt("General", "Screen Shot Index", 0);
  folder.WriteFile("\\ScreenShot " + std::to_string(number) + ".bmp", "not a picture");
  WritePrivateProfileStringA("General", "Screen Shot Index", std::to_string(number + 1).c_str(),
                             Narrow(folder.At("\\Morrowind.ini")).c_str());
}

// A session of album 4 with 20 of its pictures made.
bool StartAlbumFour(Scene& s) {
  s.Folder().SetUpGame(Ini("Album4Index=20\r\n"));
  s.Open();
  s.Click(L"Album 4");
  return s.StartTheGame() && s.CaptionIs(L"Snaplore - Album 4: 20 of 25");
}

struct NamedScene {
  const char* name;
  std::function<bool(Scene&)> run;
};

const NamedScene kScenes[] = {
    {"waiting",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album1Index=7\r\nAlbum2Index=3\r\n"));
       s.Open();
       s.Click(L"Album 2");
       return s.StatusStartsWith(L"Waiting for Morrowind: album 2") ? s.GrabWindow()
                                                                    : s.Failed("no waiting status");
     }},
    {"session",
     [](Scene& s) {
       if (!StartAlbumFour(s)) return s.Failed("the session did not begin");
       s.Folder().Command("shot");
       if (!s.StatusStartsWith(L"Picture 95 made")) return s.Failed("picture 95 was not made");
       bool ok = s.GrabWindow("-made");
       BrokenScreenshot(s.Folder());
       SnaploreWindow::Message notice;
       if (!s.Notice(notice)) return false;
       if (!s.StatusStartsWith(L"Picture 96 waits")) return s.Failed("picture 96 did not wait");
       ok = s.GrabWindow("-waits") && ok;
       return s.GrabNotice(notice, "-notice") && ok;
     }},
    {"notice-kept",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album1Index=3\r\n"));
       s.Folder().WriteFile("\\ScreenShot 3.bmp", "left over");
       s.Open();
       s.Click(L"Start Morrowind");
       return s.GrabNotice();
     }},
    {"notice-not-ticked",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album1Index=3\r\n", false));
       s.Open();
       if (!s.StartGameOutside()) return s.Failed("the game did not start");
       return s.GrabNotice();
     }},
    {"notice-not-a-count",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album1Index=3\r\n"));
       s.Open();
       s.Window().Click(s.Window().TextBox());
       s.Window().Keys("ctrl+a");
       s.Window().Type("12a");
       s.Click(L"Set Index");
       return s.GrabNotice();
     }},
    {"notice-not-cleared",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album1Index=3\r\n"));
       s.Folder().SetReadOnly("\\Morrowind.ini", true);
       s.Open();
       s.Click(L"Clear Album");
       return s.GrabNotice();
     }},
    {"notice-game-missing",
     [](Scene& s) {
       s.Folder().WriteFile("\\Morrowind.ini", Ini(""));
       s.Open();
       s.Click(L"Start Morrowind");
       return s.GrabNotice();
     }},
    {"notice-album-filled",
     [](Scene& s) {
       s.Folder().SetUpGame(Ini("Album4Index=24\r\n"));
       s.Open();
       s.Click(L"Album 4");
       if (!s.StartTheGame() || !s.CaptionIs(L"Snaplore - Album 4: 24 of 25"))
         return s.Failed("the session did not begin");
       s.Folder().Command("shot");
       return s.GrabNotice();
     }},
    {"notice-count-not-stored",
     [](Scene& s) {
       if (!StartAlbumFour(s)) return s.Failed("the session did not begin");
       s.Folder().Command("shot");
       if (!s.StatusStartsWith(L"Picture 95 made")) return s.Failed("picture 95 was not made");
       s.Folder().SetReadOnly("\\Morrowind.ini", true);
       s.Folder().Command("quit");
       return s.GrabNotice();
     }},
};

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_grab_windows OUT_DIR [SCENE...]\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::vector<std::string> only(argv + 2, argv + argc);
  int failed = 0;
  for (const e2e::NamedScene& named : e2e::kScenes) {
    if (!only.empty() && std::find(only.begin(), only.end(), named.name) == only.end()) continue;
    try {
      e2e::Scene scene(out, named.name);
      if (!named.run(scene)) ++failed;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "win32_grab_windows: %s: %s\n", named.name, e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
