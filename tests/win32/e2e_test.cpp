// Snaplore.exe end to end under Wine: a game folder of its own per test, the
// game stand-in as Morrowind.exe, and the window worked with real keys and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {
namespace {

constexpr int kLong = 30000;

// The driver reads positions in physical pixels, also on a screen of more than
// 96 dpi.
const bool kDpiAware = [] {
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
      !SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
    SetProcessDPIAware();
  return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) !=
         DPI_AWARENESS_UNAWARE;
}();  // ms; generous, every wait ends as soon as its condition holds

std::string Ini(const std::string& general, const std::string& snaplore) {
  return "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=ScreenShot\r\n" + general +
         "[Game Files]\r\nGameFile0=Morrowind.esm\r\nGameFile1=Snaplore.esp\r\n"
         "[Snaplore]\r\nEverRun=1\r\n" +
         snaplore;
}

// The notice that an album filled without Loop Pictures: told, then answered.
void AnswerAlbumFilled(const SnaploreWindow& w, int timeoutMs) {
  SnaploreWindow::Message m;
  ASSERT_TRUE(w.WaitForMessage(m, timeoutMs));
  EXPECT_NE(m.text.find(L"is full: its 25 pictures are made"), std::wstring::npos)
      << Narrow(m.text);
  w.Answer(m);
}

// text with its first from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The game's own Morrowind.ini, as it comes with the game.
std::string StockIni() {
  std::ifstream in(SNAPLORE_TEST_DATA "/stock/Morrowind.ini", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Texture(int number) {
  return "\\Data Files\\Textures\\kel_tx_photo_" + std::to_string(number) + ".bmp";
}
std::string BookArt(int number) {
  return "\\Data Files\\BookArt\\Photo " + std::to_string(number + 1) + ".bmp";
}
std::string Shot(int number) { return "\\ScreenShot " + std::to_string(number) + ".bmp"; }
// A screenshot's copy in the archive folder, the serial-th of its number.
std::string Kept(int number, int serial) {
  return "\\Screenshots\\ScreenShot " + std::to_string(number) + "_" + std::to_string(serial) +
         ".bmp";
}
// A message's first line, and the rest.
std::wstring FirstLine(const std::wstring& text) { return text.substr(0, text.find(L'\n')); }
std::wstring SecondLine(const std::wstring& text) {
  const std::size_t at = text.find(L'\n');
  return at == std::wstring::npos ? std::wstring() : text.substr(at + 1);
}

// Presses Tab until the control has the focus, at most once round the window.
bool TabTo(const SnaploreWindow& w, HWND control) {
  for (int i = 0; i < 10; ++i) {
    if (w.Focused() == control) return true;
    const HWND before = w.Focused();
    w.Keys("Tab");
    WaitUntil([&] { return w.Focused() != before; }, 5000);
  }
  return w.Focused() == control;
}

class SnaploreTest : public ::testing::Test {
 protected:
  // Starts Snaplore in the folder; the game it starts gets these stand-in options.
  SnaploreWindow StartSnaplore(const GameFolder& folder, const std::string& standinExtra = "") {
    SetEnvironmentVariableW(L"SNAPLORE_STANDIN",
                            Widen(folder.StandinOptions(standinExtra)).c_str());
    snaplore_ = Process(SnaploreExe(), L"", folder.Path());
    return SnaploreWindow::Find(snaplore_.Id());
  }
  bool SnaploreEnds(int timeoutMs = kLong) { return snaplore_.WaitForExit(timeoutMs); }
  // Loop Pictures ticked when asked for, then Start Morrowind; returns once the
  // game has loaded.
  static void StartTheGame(const SnaploreWindow& w, const GameFolder& folder, bool loop = false) {
    if (loop) {
      w.Click(w.ByCaption(L"Loop Pictures"));
      ASSERT_TRUE(WaitUntil([&] { return w.Checked(w.ByCaption(L"Loop Pictures")); }, 5000));
    }
    w.Click(w.ByCaption(L"Start Morrowind"));
    ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  }
  // The player starts the game without Snaplore; it has loaded when this returns.
  static Process StartGameOutside(const GameFolder& folder) {
    Process game(folder.At("\\Morrowind.exe"), Widen(folder.StandinOptions()), folder.Path());
    EXPECT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong)) << "the game loads";
    return game;
  }
  // A notice that Morrowind.ini takes no write: its first line is opening and
  // the reason, and its last line the file.
  static void ExpectSettingsNotWritten(const SnaploreWindow::Message& m, const GameFolder& folder,
                                       const std::wstring& opening) {
    const std::wstring settings = folder.At("\\Morrowind.ini");
    // The reason, then the file, named once, alone on the last line.
    EXPECT_EQ(FirstLine(m.text).rfind(opening + L"it is read-only.", 0), 0u) << Narrow(m.text);
    EXPECT_EQ(m.text.substr(m.text.rfind(L'\n') + 1), settings) << Narrow(m.text);
    EXPECT_EQ(m.text.find(settings), m.text.rfind(settings)) << Narrow(m.text);
  }
  // The game takes a screenshot; whether it became picture number.
  static bool ShotBecomesPicture(const GameFolder& folder, int number) {
    folder.Command("shot");
    return WaitUntil(
        [&] { return folder.FileExists(Texture(number)) && !folder.FileExists(Shot(number)); },
        kLong);
  }

  Process snaplore_;
};

// --- the window ----------------------------------------------------------------

struct Expected {
  const wchar_t* caption;        // nullptr: found by kind
  int left, top, width, height;  // twips
  bool insideFrame;
};

// The layout in twips, in tab order. Positions inside the frame are relative to it.
constexpr Expected kFrame{nullptr, 120, 1440, 3975, 375, false};

TEST_F(SnaploreTest, WindowShowsEveryControlInPlaceAndKeysWorkLikeADialog) {
  GameFolder folder("window");
  folder.SetUpGame(Ini("Screen Shot Index=7\r\n", "Album1Index=7\r\nAlbum2Index=12\r\n"));
  const std::string iniBefore = folder.Ini();
  SnaploreWindow w = StartSnaplore(folder);

  // The client area and its controls, at 96 dpi (15 twips a pixel).
  RECT client{};
  GetClientRect(w.Handle(), &client);
  EXPECT_EQ(client.right, 281);
  EXPECT_EQ(client.bottom, 144);  // the status line under the controls
  EXPECT_EQ(GetWindowLongW(w.Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0)
      << "fixed size";

  const HWND frame = w.Frame();
  const std::array<std::pair<HWND, Expected>, 14> placed{{
      {w.ByCaption(L"Start Morrowind"), {L"Start Morrowind", 120, 120, 1335, 495, false}},
      {w.ByCaption(L"Loop Pictures"), {L"Loop Pictures", 120, 720, 1335, 255, false}},
      {w.ByCaption(L"Album 1"), {L"Album 1", 120, 1200, 975, 255, false}},
      {w.ByCaption(L"Album 2"), {L"Album 2", 1080, 1200, 975, 255, false}},
      {w.ByCaption(L"Album 3"), {L"Album 3", 2160, 1200, 975, 255, false}},
      {w.ByCaption(L"Album 4"), {L"Album 4", 3240, 1200, 975, 255, false}},
      {w.ByCaption(L"Clear Album"), {L"Clear Album", 1440, 120, 1335, 495, false}},
      {w.ByCaption(L"Set Index"), {L"Set Index", 1440, 600, 1335, 495, false}},
      {w.TextBox(), {nullptr, 2880, 720, 945, 375, false}},
      {w.ByCaption(L"Exit Program"), {L"Exit Program", 2760, 120, 1335, 495, false}},
      {w.ByCaption(L"Picture Resolution:"), {L"Picture Resolution:", 0, 120, 1335, 255, true}},
      {w.ByCaption(L"512x512"), {L"512x512", 1680, 120, 975, 255, true}},
      {w.ByCaption(L"1024x1024"), {L"1024x1024", 2880, 120, 1095, 255, true}},
      {w.Spinner(), {nullptr, 3840, 720, 255, 375, false}},
  }};
  auto expectAt = [&](HWND h, const Expected& e, const char* what) {
    const int left = e.left + (e.insideFrame ? kFrame.left : 0);
    const int top = e.top + (e.insideFrame ? kFrame.top : 0);
    const RECT r = w.RectInClient(h);
    EXPECT_EQ(r.left, left / 15) << what;
    EXPECT_EQ(r.top, top / 15) << what;
    if (h == w.ByCaption(L"Picture Resolution:")) {
      // The label takes the room its text needs in the system's font, up to
      // the option button beside it.
      EXPECT_GE(r.right - r.left, e.width / 15) << what;
      EXPECT_LE(r.right - r.left, 1680 / 15) << what;
    } else {
      EXPECT_EQ(r.right - r.left, e.width / 15) << what;
    }
    EXPECT_EQ(r.bottom - r.top, e.height / 15) << what;
  };
  expectAt(frame, kFrame, "frmRes");
  EXPECT_EQ(w.TextOf(frame), L"") << "the frame has no caption";
  for (const auto& [h, e] : placed)
    expectAt(h, e, e.caption ? Narrow(e.caption).c_str() : "box or spinner");

  // The creation (tab) order of all fifteen controls, and the status line last.
  const std::vector<HWND> children = w.Children();
  HWND status = GetDlgItem(w.Handle(), 115);
  ASSERT_NE(status, nullptr) << "lblStatus";
  const std::vector<HWND> order{
      placed[0].first, placed[1].first,  placed[2].first,  placed[3].first,  placed[4].first,
      placed[5].first, placed[6].first,  placed[7].first,  placed[8].first,  placed[9].first,
      frame,           placed[10].first, placed[11].first, placed[12].first, placed[13].first,
      status};
  std::vector<HWND> controls;
  for (HWND h : children)
    if (GetDlgCtrlID(h) != 0) controls.push_back(h);
  EXPECT_EQ(controls, order);

  // Initial state: album 1 and 512x512 selected, Loop Pictures off, album 1's index shown.
  EXPECT_TRUE(w.Checked(w.ByCaption(L"Album 1")));
  EXPECT_FALSE(w.Checked(w.ByCaption(L"Album 2")));
  EXPECT_TRUE(w.Checked(w.ByCaption(L"512x512")));
  EXPECT_FALSE(w.Checked(w.ByCaption(L"1024x1024")));
  EXPECT_FALSE(w.Checked(w.ByCaption(L"Loop Pictures")));
  EXPECT_EQ(w.IndexText(), "7");
  EXPECT_EQ(w.SpinnerValue(), 18);

  // Centred on the screen.
  RECT outer{};
  GetWindowRect(w.Handle(), &outer);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w.Handle(), MONITOR_DEFAULTTOPRIMARY), &mi));
  EXPECT_NEAR(outer.left + outer.right, mi.rcWork.left + mi.rcWork.right, 2);
  EXPECT_NEAR(outer.top + outer.bottom, mi.rcWork.top + mi.rcWork.bottom, 2);

  // What the player sees, for the record and a look.
  ASSERT_TRUE(w.SaveImage(UnixBuildDir() + "/window.png"));

  // Tooltips show on hovering.
  EXPECT_EQ(w.TooltipFor(w.ByCaption(L"Start Morrowind")), L"This will start Morrowind.");
  EXPECT_EQ(w.TooltipFor(w.TextBox()),
            L"The number of last taken picture from the album currently selected.");

  // Tab visits the tab stops in order, an option group at its selected button only.
  w.Activate();
  ASSERT_TRUE(WaitUntil([&] { return w.Focused() == placed[0].first; }, 5000))
      << "cmdStart has the focus";
  const std::vector<HWND> tabStops{placed[1].first,  placed[2].first,  placed[6].first,
                                   placed[7].first,  placed[8].first,  placed[9].first,
                                   placed[11].first, placed[13].first, placed[0].first};
  for (std::size_t i = 0; i < tabStops.size(); ++i) {
    w.Keys("Tab");
    EXPECT_TRUE(WaitUntil([&] { return w.Focused() == tabStops[i]; }, 5000))
        << "tab stop " << i + 1;
  }
  w.Keys("shift+Tab");
  EXPECT_TRUE(WaitUntil([&] { return w.Focused() == placed[13].first; }, 5000))
      << "shift+Tab goes back";

  // Arrow keys move within the album group and select: album 2's index shows.
  w.Keys("Tab Tab Tab");
  ASSERT_TRUE(WaitUntil([&] { return w.Focused() == placed[2].first; }, 5000));
  w.Keys("Right");
  EXPECT_TRUE(WaitUntil([&] { return w.Checked(placed[3].first) && w.IndexText() == "12"; }, 5000));
  EXPECT_FALSE(w.Checked(placed[2].first));
  EXPECT_EQ(w.SpinnerValue(), 13);
  // ...and Tab now lands on album 2, the selected one.
  w.Keys("shift+Tab Tab");
  EXPECT_TRUE(WaitUntil([&] { return w.Focused() == placed[3].first; }, 5000));

  // Esc is Exit Program: with no game running, Snaplore ends and stores nothing.
  w.Keys("Escape");
  EXPECT_TRUE(SnaploreEnds());
  EXPECT_EQ(folder.Ini(), iniBefore);
}

TEST_F(SnaploreTest, SpinnerArrowsStepTheShownNumberWithinZeroTo25) {
  GameFolder folder("spinner");
  folder.SetUpGame(Ini("Screen Shot Index=24\r\n", "Album1Index=24\r\n"));
  SnaploreWindow w = StartSnaplore(folder);
  const HWND spinner = w.Spinner();
  RECT r{};
  GetClientRect(spinner, &r);
  ASSERT_EQ(w.IndexText(), "24");
  w.ClickAt(spinner, r.right / 2, 2);  // the upper arrow counts up
  EXPECT_TRUE(WaitUntil([&] { return w.IndexText() == "25" && w.SpinnerValue() == 0; }, 5000));
  // At 25 the upper arrow changes nothing: one press on the lower arrow then
  // shows 24, not 25.
  w.ClickAt(spinner, r.right / 2, 2);
  w.ClickAt(spinner, r.right / 2, r.bottom - 3);
  EXPECT_TRUE(WaitUntil([&] { return w.IndexText() == "24" && w.SpinnerValue() == 1; }, 5000));
  // With the focus on the spinner the arrow keys step it too.
  ASSERT_TRUE(TabTo(w, spinner));
  w.Keys("Up");
  EXPECT_TRUE(WaitUntil([&] { return w.IndexText() == "25" && w.SpinnerValue() == 0; }, 5000));
  w.Keys("Down Down");
  EXPECT_TRUE(WaitUntil([&] { return w.IndexText() == "23" && w.SpinnerValue() == 2; }, 5000));
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 24) << "stepping stores nothing";
  // Enter presses the button that has the focus, here Exit Program.
  ASSERT_TRUE(TabTo(w, w.ByCaption(L"Exit Program")));
  w.Keys("Return");
  EXPECT_TRUE(SnaploreEnds());
}

// The program file: its icon (one 32 x 32, 24-bit image) and its manifest
// (visual styles, per-monitor DPI awareness).
TEST(SnaploreExe, CarriesItsIconAndManifest) {
  HMODULE exe = LoadLibraryExW(SnaploreExe().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(exe, group)));
  ASSERT_GE(SizeofResource(exe, group), 6u + 14u);
  EXPECT_EQ(dir[4] | dir[5] << 8, 1) << "one image";
  EXPECT_EQ(dir[6], 32) << "width";
  EXPECT_EQ(dir[7], 32) << "height";
  EXPECT_EQ(dir[12] | dir[13] << 8, 24) << "bits per pixel";
  HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))),
                         SizeofResource(exe, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
  FreeLibrary(exe);
}

// On a screen of 144 dpi (the prefix of this case says so) every position and
// size scales by 1.5; the font follows.
TEST_F(SnaploreTest, ScalesWithTheScreen) {
  ASSERT_TRUE(kDpiAware);
  const int dpi = static_cast<int>(GetDpiForSystem());
  if (dpi == 96) GTEST_SKIP() << "runs in the 144-dpi prefix";
  GameFolder folder("dpi");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=3\r\n"));
  SnaploreWindow w = StartSnaplore(folder);
  auto px = [&](int twips) { return (twips * dpi + 720) / 1440; };
  RECT client{};
  GetClientRect(w.Handle(), &client);
  EXPECT_EQ(client.right, px(4215));
  EXPECT_EQ(client.bottom, px(2160));  // the status line under the controls
  struct Edge {
    const wchar_t* caption;
    int left, top, right, bottom;  // twips, in the client area
  };
  for (const Edge& e :
       {Edge{L"Start Morrowind", 120, 120, 1455, 615}, Edge{L"Exit Program", 2760, 120, 4095, 615},
        Edge{L"Album 4", 3240, 1200, 4215, 1455}, Edge{L"1024x1024", 3000, 1560, 4095, 1815}}) {
    const RECT r = w.RectInClient(w.ByCaption(e.caption));
    EXPECT_NEAR(r.left, px(e.left), 1) << Narrow(e.caption);
    EXPECT_NEAR(r.top, px(e.top), 1) << Narrow(e.caption);
    EXPECT_NEAR(r.right, px(e.right), 1) << Narrow(e.caption);
    EXPECT_NEAR(r.bottom, px(e.bottom), 1) << Narrow(e.caption);
  }
  const RECT spin = w.RectInClient(w.Spinner());
  EXPECT_NEAR(spin.right - spin.left, px(255), 1);
  EXPECT_EQ(w.IndexText(), "3");
  ASSERT_TRUE(w.SaveImage(UnixBuildDir() + "/window-" + std::to_string(dpi) + "dpi.png"));
  w.Keys("Escape");
  EXPECT_TRUE(SnaploreEnds());
}

// --- the launch -----------------------------------------------------------------

TEST_F(SnaploreTest, StartShowsTheThreeLaunchMessagesInTheirOrder) {
  GameFolder folder("launch");
  // Nothing of the game yet, and album 1 full.
  folder.WriteFile("\\Morrowind.ini", Ini("Screen Shot Index=3\r\n", "Album1Index=25\r\n"));
  const std::string iniBefore = folder.Ini();
  SnaploreWindow w = StartSnaplore(folder);

  auto pressStartExpect = [&](const wchar_t* text, bool byEnter) {
    if (byEnter) {
      w.Keys("Return");  // the default button
    } else {
      w.Click(w.ByCaption(L"Start Morrowind"));
    }
    SnaploreWindow::Message m;
    ASSERT_TRUE(w.WaitForMessage(m)) << Narrow(text);
    EXPECT_EQ(m.title, L"Snaplore");
    // The message, then what to do, and the folder or file concerned alone on
    // the last line.
    EXPECT_EQ(m.text.substr(0, m.text.find(L'\n')), text);
    EXPECT_EQ(m.text.substr(m.text.rfind(L'\n') + 1).rfind(folder.Path(), 0), 0u) << Narrow(m.text);
    EXPECT_TRUE(m.hasIcon) << "each notice has the icon of its kind";
    w.Answer(m);
    EXPECT_TRUE(WaitUntil([&] { return !w.MessageOpen(); }, 10000));
  };

  // Enter with the focus on the check box presses the default button.
  w.Keys("Tab");
  ASSERT_TRUE(WaitUntil([&] { return w.Focused() == w.ByCaption(L"Loop Pictures"); }, 5000));
  pressStartExpect(L"Morrowind.exe cannot be found in this folder.", true);
  EXPECT_FALSE(w.Checked(w.ByCaption(L"Loop Pictures")));
  folder.InstallGame();
  pressStartExpect(L"The appropriate Snaplore ESP could not be found.", false);
  // With Tribunal installed only the Tribunal plugin counts.
  folder.MakeFolder("\\Data Files");
  folder.WriteFile("\\Data Files\\Tribunal.esm", "tribunal");
  folder.WriteFile("\\Data Files\\Snaplore.esp", "plugin");
  pressStartExpect(L"The appropriate Snaplore ESP could not be found.", false);
  folder.WriteFile("\\Data Files\\Snaplore_TB.esp", "plugin");
  pressStartExpect(L"The currently selected album is full.", true);

  // Nothing was written, no game started, and Snaplore goes on.
  EXPECT_EQ(folder.Ini(), iniBefore);
  EXPECT_FALSE(folder.GameRunning());
  EXPECT_FALSE(folder.FileExists("\\standin-log.txt"));
  EXPECT_TRUE(w.Exists());
  w.Click(w.ByCaption(L"Exit Program"));
  EXPECT_TRUE(SnaploreEnds());
}

// A notice closed with Enter gives the keyboard back to the window, to the
// control that had it: the next key, Esc, reaches the window and ends Snaplore.
TEST_F(SnaploreTest, ANoticeClosedWithEnterGivesTheKeysBackToTheWindow) {
  struct Case {
    const char* what;
    const wchar_t* focus;  // the control to Tab to first; nullptr: the text box
  } cases[] = {
      {"on Start Morrowind", L"Start Morrowind"},
      {"on Loop Pictures", L"Loop Pictures"},
      {"in the text box", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("notice-focus");  // no Morrowind.exe
    SnaploreWindow w = StartSnaplore(folder);
    const HWND control = c.focus != nullptr ? w.ByCaption(c.focus) : w.TextBox();
    ASSERT_TRUE(TabTo(w, control));
    w.Keys("Return");  // Start Morrowind, the default button
    SnaploreWindow::Message m;
    ASSERT_TRUE(w.WaitForMessage(m));
    EXPECT_EQ(m.text.substr(0, m.text.find(L'\n')),
              L"Morrowind.exe cannot be found in this folder.");
    w.Answer(m);
    EXPECT_TRUE(WaitUntil(
        [&] { return GetForegroundWindow() == w.Handle() && w.Focused() == control; }, 10000))
        << "active: " << GetForegroundWindow() << ", focus: " << w.Focused();
    w.KeysAsTheyCome("Escape");
    EXPECT_TRUE(SnaploreEnds());
  }
}

// Two notices at once, the second asked for with a click on the window while
// the first was open: each one closed gives the keys back to the window.
TEST_F(SnaploreTest, EveryNoticeClosedGivesTheKeysBackToTheWindow) {
  GameFolder folder("notices-focus");  // no Morrowind.exe
  SnaploreWindow w = StartSnaplore(folder);
  const HWND start = w.ByCaption(L"Start Morrowind");
  w.Keys("Return");
  SnaploreWindow::Message first;
  ASSERT_TRUE(w.WaitForMessage(first));
  // Moved aside, so that the click reaches the window's button under it.
  SetWindowPos(first.box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return w.RectInClient(first.box).bottom < 0; }, 5000));
  w.Click(start);
  SnaploreWindow::Message second;
  ASSERT_TRUE(w.WaitForMessage(second, kLong, first.box));
  const auto windowHasTheKeys = [&] {
    return WaitUntil([&] { return GetForegroundWindow() == w.Handle() && w.Focused() == start; },
                     10000);
  };
  w.Answer(second);
  EXPECT_TRUE(windowHasTheKeys()) << "active: " << GetForegroundWindow()
                                  << ", first notice: " << first.box << ", focus: " << w.Focused();
  // The player goes back to the first notice and closes it too.
  w.Click(GetDlgItem(first.box, 0xFFFF));
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == first.box; }, 10000));
  w.Answer(first);
  EXPECT_TRUE(windowHasTheKeys()) << "active: " << GetForegroundWindow()
                                  << ", focus: " << w.Focused();
  // With no window manager on the display, the X server hands the keys to the
  // window under the pointer once the notice that held them is gone; the
  // click left the pointer where the first notice was.
  w.Hover(start);
  w.KeysAsTheyCome("Escape");
  EXPECT_TRUE(SnaploreEnds());
}

// --- sessions -----------------------------------------------------------------

TEST_F(SnaploreTest, RoadOfOnePhoto) {
  GameFolder folder("photo");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=0\r\nAlbum2Index=3\r\n"));
  SnaploreWindow w = StartSnaplore(folder);

  w.Click(w.ByCaption(L"Album 2"));
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "3"; }, 5000));
  w.Click(w.ByCaption(L"Start Morrowind"));
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong)) << "the game starts";
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 28);
  EXPECT_EQ(folder.IniString("Game Files", "GameFile1"), "Snaplore.esp")
      << "the plugin is registered";

  folder.Command("shot");
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("shot 28 ScreenShot 28.bmp"); }, kLong));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_28.bmp") &&
               folder.FileExists("\\Data Files\\BookArt\\Photo 29.bmp") &&
               folder.FileExists("\\Screenshots\\ScreenShot 28_0.bmp") &&
               !folder.FileExists("\\ScreenShot 28.bmp");
      },
      kLong))
      << "the screenshot is converted";
  EXPECT_EQ(BmpSize(folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_28.bmp")),
            std::make_pair(512, 512));
  EXPECT_EQ(BmpSize(folder.ReadFile("\\Data Files\\BookArt\\Photo 29.bmp")),
            std::make_pair(512, 512));
  EXPECT_EQ(BmpSize(folder.ReadFile("\\Screenshots\\ScreenShot 28_0.bmp")),
            std::make_pair(640, 480));
  EXPECT_TRUE(w.Exists()) << "the album is not full: Snaplore goes on";

  folder.Command("quit");
  ASSERT_TRUE(SnaploreEnds()) << "Snaplore ends when the game has quit";
  EXPECT_EQ(folder.IniInt("Snaplore", "Album2Index"), 4);
}

TEST_F(SnaploreTest, GameStartedOutsideSnaploreIsPickedUp) {
  GameFolder folder("outside");
  folder.SetUpGame(Ini("Screen Shot Index=60\r\n", "Album1Index=2\r\n"));
  // The player starts the game first, then Snaplore.
  Process game(folder.At("\\Morrowind.exe"), Widen(folder.StandinOptions()), folder.Path());
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  SnaploreWindow w = StartSnaplore(folder);
  // The watcher's first sight of the game prepares the session: album 1's next picture.
  ASSERT_TRUE(WaitUntil([&] { return folder.IniInt("General", "Screen Shot Index") == 2; }, kLong));

  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] { return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_2.bmp"); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return !folder.FileExists("\\ScreenShot 2.bmp"); }, kLong));
  EXPECT_TRUE(w.Exists());
  folder.Command("quit");
  ASSERT_TRUE(game.WaitForExit(kLong));
  ASSERT_TRUE(SnaploreEnds());
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 3);
}

// Start during the game: a notice, no second game. The notice holds nothing:
// the screenshot taken while it is open is converted, the game's end is stored,
// and Snaplore ends once the notice is closed.
TEST_F(SnaploreTest, StartDuringTheGameIsANoticeThatHoldsNothing) {
  GameFolder folder("notice");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=5\r\n"));
  SnaploreWindow w = StartSnaplore(folder);
  w.Keys("Return");  // Start Morrowind
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  ASSERT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 5 of 25"; }, kLong))
      << Narrow(w.Caption());
  w.Click(w.ByCaption(L"Start Morrowind"));
  SnaploreWindow::Message m;
  ASSERT_TRUE(w.WaitForMessage(m));
  EXPECT_EQ(m.text.substr(0, m.text.find(L'\n')), L"Morrowind is already running.");
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 5) << "the counter is untouched";

  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_5.bmp") &&
               !folder.FileExists("\\ScreenShot 5.bmp");
      },
      kLong))
      << "converted with the notice open";
  EXPECT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 6 of 25"; }, kLong))
      << Narrow(w.Caption());
  folder.Command("quit");
  ASSERT_TRUE(WaitUntil([&] { return folder.IniInt("Snaplore", "Album1Index") == 6; }, kLong))
      << "the end is stored with the notice open";
  // Ended, the window stays with its notice, and Snaplore waits for it.
  EXPECT_TRUE(w.MessageOpen());
  EXPECT_FALSE(SnaploreEnds(1000)) << "Snaplore waits for its notice";
  EXPECT_TRUE(w.Exists()) << "the window stays until its notice is closed";
  w.Answer(m);
  EXPECT_TRUE(SnaploreEnds());
  const std::string log = folder.GameLog();
  std::size_t games = 0;
  for (std::size_t at = log.find("ready"); at != std::string::npos; at = log.find("ready", at + 1))
    ++games;
  EXPECT_EQ(games, 1u) << log;
}

// The game folder mounted once more at another path (Linux's bind mount, which
// needs the rights to mount), undone at the end.
class SecondMount {
 public:
  explicit SecondMount(const std::string& name)
      : point_(UnixScratchRoot() + "/" + name + "-mounted") {
    const std::string quoted = "'" + point_ + "'";
    made_ = RunUnix("umount -l " + quoted + " 2>/dev/null; mkdir -p " + quoted +
                    " && mount --bind '" + UnixScratchRoot() + "/" + name + "' " + quoted) == 0;
    path_ = ScratchRoot() + L"\\" + Widen(name) + L"-mounted";
  }
  ~SecondMount() {
    if (made_) RunUnix("umount '" + point_ + "' && rmdir '" + point_ + "'");
  }
  SecondMount(const SecondMount&) = delete;
  SecondMount& operator=(const SecondMount&) = delete;
  bool Made() const { return made_; }
  const std::wstring& Path() const { return path_; }

 private:
  std::string point_;
  std::wstring path_;
  bool made_ = false;
};

// A second Snaplore in the same folder says so and ends; the first goes on.
// Another path to the folder is the same folder.
TEST_F(SnaploreTest, ASecondSnaploreInTheFolderSaysSoAndEnds) {
  for (const bool mounted : {false, true}) {
    SCOPED_TRACE(mounted ? "the folder mounted at another path" : "the same path");
    GameFolder folder("second");
    folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=5\r\n"));
    std::unique_ptr<SecondMount> mount;
    if (mounted) {
      mount = std::make_unique<SecondMount>("second");
      if (!mount->Made()) {
        std::printf("[  SKIPPED ] the folder could not be mounted at another path\n");
        continue;
      }
    }
    SnaploreWindow w = StartSnaplore(folder);
    Process second(SnaploreExe(), L"", mounted ? mount->Path() : folder.Path());
    const SnaploreWindow boxes = SnaploreWindow::BoxesOf(second.Id());
    SnaploreWindow::Message m;
    ASSERT_TRUE(boxes.WaitForMessage(m));
    EXPECT_EQ(m.title, L"Snaplore");
    EXPECT_EQ(FirstLine(m.text), L"Snaplore is already running for this game.");
    EXPECT_TRUE(m.hasIcon) << "it tells, with the sign of information";
    EXPECT_TRUE(second.Running()) << "until the player has read it";
    boxes.Answer(m);
    EXPECT_TRUE(second.WaitForExit(kLong));
    EXPECT_TRUE(w.Exists());
    w.Click(w.ByCaption(L"Exit Program"));
    EXPECT_TRUE(SnaploreEnds());
  }
}

TEST_F(SnaploreTest, ExitWhileTheGameRunsEndsSnaploreAndStoresTheCount) {
  GameFolder folder("exit");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=5\r\n"));
  SnaploreWindow w = StartSnaplore(folder);
  w.Keys("Return");  // Start Morrowind, the default button
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  // A converted screenshot shows that the session is being watched.
  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_5.bmp") &&
               !folder.FileExists("\\ScreenShot 5.bmp");
      },
      kLong));

  w.Click(w.ByCaption(L"Exit Program"));
  ASSERT_TRUE(SnaploreEnds());
  EXPECT_TRUE(folder.GameRunning()) << "the game goes on";
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 6) << "the picture made is counted";
  folder.Command("quit");
}

TEST_F(SnaploreTest, LoopPicturesStartsAFullAlbumOverAndWithoutItSnaploreEnds) {
  GameFolder folder("loop");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=24\r\n"));
  SnaploreWindow w = StartSnaplore(folder);
  ASSERT_NO_FATAL_FAILURE(StartTheGame(w, folder, true));

  // The album's last picture fills it: the album starts over at its first.
  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] { return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_24.bmp"); }, kLong));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.IniInt("General", "Screen Shot Index") == 0 &&
               folder.IniInt("Snaplore", "Album1Index") == 0;
      },
      kLong));
  EXPECT_TRUE(w.Exists());
  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] { return folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_0.bmp"); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return !folder.FileExists("\\ScreenShot 0.bmp"); }, kLong));

  // Without Loop Pictures the next full album ends Snaplore with the album stored.
  w.Click(w.ByCaption(L"Loop Pictures"));
  ASSERT_TRUE(WaitUntil([&] { return !w.Checked(w.ByCaption(L"Loop Pictures")); }, 5000));
  for (int i = 1; i < 25; ++i) folder.Command("shot");
  ASSERT_NO_FATAL_FAILURE(AnswerAlbumFilled(w, 120000));
  ASSERT_TRUE(SnaploreEnds(120000)) << "a full album ends Snaplore";
  EXPECT_TRUE(folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_24.bmp"));
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 25);
  folder.Command("quit");
}

// Start Morrowind switches the game's screenshots on whenever they are off,
// whether Snaplore has run in this game before or not.
TEST_F(SnaploreTest, StartSwitchesTheScreenshotsOnAndTheyBecomePictures) {
  const std::string stock = StockIni();
  ASSERT_NE(stock.find("\r\nScreen Shot Enable=0\r\n"), std::string::npos);
  const struct {
    const char* what;
    std::string ini;
    int count;  // album 1's, and so the number of its next picture
  } cases[] = {
      {"the game's stock Morrowind.ini", stock, 0},
      {"EverRun=1, screenshots off",
       Replaced(Ini("Screen Shot Index=0\r\n", "Album1Index=3\r\n"), "Screen Shot Enable=1",
                "Screen Shot Enable=0"),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("screenshots-on");
    folder.SetUpGame(c.ini);
    ASSERT_EQ(folder.IniInt("General", "Screen Shot Enable"), 0);
    SnaploreWindow w = StartSnaplore(folder);
    w.Click(w.ByCaption(L"Start Morrowind"));
    ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong)) << "the game starts";
    EXPECT_EQ(folder.IniInt("General", "Screen Shot Enable"), 1);

    folder.Command("shot");
    ASSERT_TRUE(WaitUntil(
        [&] {
          return folder.FileExists(Texture(c.count)) && folder.FileExists(BookArt(c.count)) &&
                 !folder.FileExists(Shot(c.count));
        },
        kLong))
        << folder.GameLog();
    EXPECT_FALSE(folder.GameLogHas("noshot"));
    folder.Command("quit");
    ASSERT_TRUE(SnaploreEnds());
    EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), c.count + 1);
    EXPECT_EQ(folder.IniInt("General", "Screen Shot Enable"), 1);
  }
}

// A game started elsewhere with the screenshots off takes none: Snaplore
// switches them on for the next start and says so once.
TEST_F(SnaploreTest, GameStartedOutsideWithTheScreenshotsOffIsToldOfThem) {
  GameFolder folder("outside-off");
  folder.SetUpGame(Replaced(Ini("Screen Shot Index=0\r\n", "Album1Index=2\r\n"),
                            "Screen Shot Enable=1", "Screen Shot Enable=0"));
  Process game(folder.At("\\Morrowind.exe"), Widen(folder.StandinOptions()), folder.Path());
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  SnaploreWindow w = StartSnaplore(folder);
  SnaploreWindow::Message m;
  ASSERT_TRUE(w.WaitForMessage(m, kLong));
  EXPECT_EQ(m.text.substr(0, m.text.find(L'\n')),
            L"Morrowind's screenshots were switched off. Snaplore has switched them on, from the "
            L"game's next start.");
  w.Answer(m);
  ASSERT_TRUE(WaitUntil([&] { return !w.MessageOpen(); }, kLong));
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Enable"), 1);

  folder.Command("shot");
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("noshot"); }, kLong));
  folder.Command("quit");
  ASSERT_TRUE(game.WaitForExit(kLong));
  EXPECT_TRUE(WaitUntil([&] { return !w.Exists(); }, kLong)) << "the game's end closes the window";
  ASSERT_TRUE(SnaploreEnds()) << "a second notice would hold Snaplore";
  EXPECT_FALSE(folder.FileExists(Shot(2)));
  EXPECT_FALSE(folder.FileExists(Texture(2)));
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 2);
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Enable"), 1);
}

// Clear Album and Set Index on another album during the game: album 1 is stored
// with the picture made in it, and the session goes on in the album selected.
TEST_F(SnaploreTest, ClearAlbumOrSetIndexDuringTheGameMovesTheSessionToThatAlbum) {
  const struct {
    const char* what;
    bool loop;
    const wchar_t* album;
    const char* typed;  // nullptr: Clear Album, else Set Index with this count
    int next;           // the number of the next picture
    const char* stored;
    int count;  // the album's count at the end
  } cases[] = {
      {"Clear Album 3", false, L"Album 3", nullptr, 50, "Album3Index", 1},
      {"Clear Album 3, Loop Pictures", true, L"Album 3", nullptr, 50, "Album3Index", 1},
      {"Set Index 3 on album 2", false, L"Album 2", "3", 28, "Album2Index", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("follow");
    folder.SetUpGame(
        Ini("Screen Shot Index=0\r\n", "Album1Index=5\r\nAlbum2Index=1\r\nAlbum3Index=7\r\n"));
    SnaploreWindow w = StartSnaplore(folder);
    ASSERT_NO_FATAL_FAILURE(StartTheGame(w, folder, c.loop));
    folder.Command("shot");
    ASSERT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 6 of 25"; }, kLong))
        << Narrow(w.Caption());

    w.Click(w.ByCaption(c.album));
    ASSERT_TRUE(WaitUntil([&] { return w.Checked(w.ByCaption(c.album)); }, 5000));
    if (c.typed) {
      w.Click(w.TextBox());
      w.Keys("End BackSpace BackSpace");
      w.Type(c.typed);
      ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == c.typed; }, 5000));
      w.Click(w.ByCaption(L"Set Index"));
    } else {
      w.Click(w.ByCaption(L"Clear Album"));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return folder.IniInt("General", "Screen Shot Index") == c.next; }, kLong));
    EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 6) << "album 1 is stored at once";

    folder.Command("shot");
    ASSERT_TRUE(WaitUntil(
        [&] {
          return folder.FileExists(Texture(c.next)) && folder.FileExists(BookArt(c.next)) &&
                 !folder.FileExists(Shot(c.next));
        },
        kLong))
        << folder.GameLog();
    EXPECT_EQ(BmpSize(folder.ReadFile(Texture(c.next))), std::make_pair(512, 512));
    EXPECT_TRUE(snaplore_.Running()) << "the session goes on";
    EXPECT_TRUE(w.Exists());
    EXPECT_FALSE(folder.FileExists(Texture(6))) << "album 1 gets no more pictures";

    folder.Command("quit");
    ASSERT_TRUE(SnaploreEnds()) << "Snaplore ends with the game";
    EXPECT_EQ(folder.IniInt("Snaplore", c.stored), c.count);
    EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 6);
  }
}

// The game holds Morrowind.ini empty for a while during the session: the
// screenshot left in the game folder from an earlier session stays as it is,
// and the next screenshot becomes its picture.
TEST_F(SnaploreTest, AnEmptyMorrowindIniLeavesALeftOverScreenshotAlone) {
  GameFolder folder("blank");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=4\r\n"));
  const std::string leftOver = folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_orig.bmp");
  folder.WriteFile(Shot(2), leftOver);
  SnaploreWindow w = StartSnaplore(folder);
  w.Click(w.ByCaption(L"Start Morrowind"));
  ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
  ASSERT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 4 of 25"; }, kLong))
      << Narrow(w.Caption());

  // The next command waits until the file holds its text again.
  folder.Command("blank 3000");
  folder.Command("shot");
  ASSERT_TRUE(WaitUntil(
      [&] { return folder.FileExists(Texture(4)) && !folder.FileExists(Shot(4)); }, kLong))
      << folder.GameLog();
  folder.Command("quit");
  ASSERT_TRUE(SnaploreEnds());
  EXPECT_EQ(folder.ReadFile(Shot(2)), leftOver);
  EXPECT_FALSE(folder.FileExists(Texture(2)));
  EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 5);
}

// Whatever points the counter at a number first moves every screenshot that it
// can reach from there to the album's end out of the game's way: into
// Screenshots, unconverted, told once. The game's next screenshot of that
// number becomes the picture, and the old one stays as it was.
TEST_F(SnaploreTest, TheScreenshotsInTheCountersWayAreKeptAside) {
  enum class How { Start, Outside, SetIndex, Loop };
  const struct {
    const char* what;
    How how;
    std::string general, snaplore;
    std::vector<int> left, kept;
    int next;  // the number of the next picture
  } cases[] = {
      {"Start Morrowind",
       How::Start,
       "Screen Shot Index=0\r\n",
       "Album1Index=3\r\n",
       {1, 3, 7, 25},
       {3, 7},
       3},
      {"a game started without Snaplore",
       How::Outside,
       "Screen Shot Index=60\r\n",
       "Album1Index=2\r\n",
       {2, 60},
       {2},
       2},
      {"Set Index 3 on album 2 during the game",
       How::SetIndex,
       "Screen Shot Index=0\r\n",
       "Album1Index=5\r\nAlbum2Index=1\r\n",
       {27, 28, 49},
       {28, 49},
       28},
      {"a Loop Pictures restart",
       How::Loop,
       "Screen Shot Index=0\r\n",
       "Album1Index=24\r\n",
       {0, 5},
       {0, 5},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("in-the-way");
    folder.SetUpGame(Ini(c.general, c.snaplore));
    const std::string blank = folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_orig.bmp");
    auto old = [&](int number) { return blank + "left over " + std::to_string(number); };
    for (int number : c.left) folder.WriteFile(Shot(number), old(number));
    Process outside;
    if (c.how == How::Outside) outside = StartGameOutside(folder);
    SnaploreWindow w = StartSnaplore(folder);
    if (c.how != How::Outside) {
      ASSERT_NO_FATAL_FAILURE(StartTheGame(w, folder, c.how == How::Loop));
    }
    if (c.how == How::SetIndex || c.how == How::Loop) {
      ASSERT_TRUE(ShotBecomesPicture(folder, c.how == How::Loop ? 24 : 5));
    }
    if (c.how == How::SetIndex) {
      ASSERT_FALSE(w.MessageOpen());
      w.Click(w.ByCaption(L"Album 2"));
      ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "1"; }, 5000));
      w.Click(w.TextBox());
      w.Keys("End BackSpace");
      w.Type("3");
      ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "3"; }, 5000));
      w.Click(w.ByCaption(L"Set Index"));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return folder.IniInt("General", "Screen Shot Index") == c.next; }, kLong));

    // Told once, with the numbers and the folder they are in.
    SnaploreWindow::Message m;
    ASSERT_TRUE(w.WaitForMessage(m, kLong));
    std::wstring numbers;
    for (int number : c.kept) numbers += (numbers.empty() ? L"" : L", ") + std::to_wstring(number);
    const std::wstring listed = (c.kept.size() == 1 ? L"(number " : L"(numbers ") + numbers + L")";
    EXPECT_NE(FirstLine(m.text).find(listed), std::wstring::npos) << Narrow(m.text);
    EXPECT_NE(FirstLine(m.text).find(L"unconverted"), std::wstring::npos) << Narrow(m.text);
    EXPECT_EQ(SecondLine(m.text), folder.Path() + L"\\Screenshots");
    w.Answer(m);
    for (int number : c.left) {
      SCOPED_TRACE(number);
      const bool kept = std::find(c.kept.begin(), c.kept.end(), number) != c.kept.end();
      if (kept) {
        EXPECT_FALSE(folder.FileExists(Shot(number)));
        EXPECT_EQ(folder.ReadFile(Kept(number, 0)), old(number));
        EXPECT_FALSE(folder.FileExists(Texture(number))) << "kept unconverted";
      } else {
        EXPECT_EQ(folder.ReadFile(Shot(number)), old(number)) << "out of the counter's way";
      }
    }

    // The game's next screenshot takes the number and becomes its picture.
    ASSERT_TRUE(ShotBecomesPicture(folder, c.next)) << folder.GameLog();
    EXPECT_TRUE(WaitUntil([&] { return folder.FileExists(Kept(c.next, 1)); }, kLong));
    EXPECT_EQ(folder.ReadFile(Kept(c.next, 0)), old(c.next));
    folder.Command("quit");
    ASSERT_TRUE(SnaploreEnds()) << "no second notice holds Snaplore";
  }
}

// Screenshots that the game numbered past the album's end before the next
// tick (Snaplore is held still while the game takes them): with Loop Pictures
// they become the album's first pictures, 25 its picture 0 and 26 its picture
// 1, and the counter is set past them; without it they stay in the game
// folder, and the full album ends Snaplore.
TEST_F(SnaploreTest, TheScreenshotsPastTheAlbumsEnd) {
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "Loop Pictures" : "without Loop Pictures");
    GameFolder folder("past-the-end");
    folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=23\r\n"));
    SnaploreWindow w = StartSnaplore(folder);
    ASSERT_NO_FATAL_FAILURE(StartTheGame(w, folder, loop));
    ASSERT_TRUE(ShotBecomesPicture(folder, 23));

    std::string shot25, shot26;
    {
      const Process::Frozen still = snaplore_.Freeze();
      ASSERT_TRUE(still.Holds());
      for (int i = 0; i < 3; ++i) folder.Command("shot");
      ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("shot 26 "); }, kLong))
          << folder.GameLog();
      shot25 = folder.ReadFile(Shot(25));
      shot26 = folder.ReadFile(Shot(26));
    }
    ASSERT_EQ(BmpSize(shot25), std::make_pair(640, 480));
    ASSERT_NE(shot25, shot26);

    if (!loop) {
      ASSERT_NO_FATAL_FAILURE(AnswerAlbumFilled(w, kLong));
      ASSERT_TRUE(SnaploreEnds()) << "the full album ends Snaplore";
      EXPECT_TRUE(folder.FileExists(Texture(24)));
      EXPECT_EQ(folder.ReadFile(Shot(25)), shot25);
      EXPECT_EQ(folder.ReadFile(Shot(26)), shot26);
      for (int number : {0, 1, 25, 26}) EXPECT_FALSE(folder.FileExists(Texture(number))) << number;
      EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 25);
      folder.Command("quit");
      continue;
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
          return folder.FileExists(Texture(0)) && folder.FileExists(Texture(1)) &&
                 folder.FileExists(Texture(24));
        },
        kLong));
    EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 2);
    EXPECT_EQ(folder.ReadFile(Kept(0, 0)), shot25);
    EXPECT_EQ(folder.ReadFile(Kept(1, 0)), shot26);
    for (int number : {0, 1, 25, 26}) EXPECT_FALSE(folder.FileExists(Shot(number))) << number;
    EXPECT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 2 of 25"; }, kLong))
        << Narrow(w.Caption());
    ASSERT_TRUE(ShotBecomesPicture(folder, 2));
    EXPECT_FALSE(folder.GameLogHas("shot 0 ")) << "the game never numbered 0";
    EXPECT_FALSE(w.MessageOpen());
    folder.Command("quit");
    ASSERT_TRUE(SnaploreEnds());
    EXPECT_EQ(folder.IniInt("Snaplore", "Album1Index"), 3);
  }
}

// Morrowind.ini read-only when the count is stored, at the game's end or on
// Exit during the game: tried again, then told with the album, the count and
// the file; Snaplore ends when the notice is closed.
TEST_F(SnaploreTest, ACountThatCannotBeStoredIsToldAndSnaploreEndsWithTheNotice) {
  for (const bool exit : {false, true}) {
    SCOPED_TRACE(exit ? "Exit during the game" : "the game's end");
    GameFolder folder("count-not-stored");
    folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album1Index=5\r\n"));
    SnaploreWindow w = StartSnaplore(folder);
    ASSERT_NO_FATAL_FAILURE(StartTheGame(w, folder));
    ASSERT_TRUE(ShotBecomesPicture(folder, 5));
    ASSERT_TRUE(WaitUntil([&] { return w.Caption() == L"Snaplore - Album 1: 6 of 25"; }, kLong))
        << Narrow(w.Caption());
    const std::string before = folder.Ini();
    folder.SetReadOnly("\\Morrowind.ini", true);
    if (exit) {
      w.Click(w.ByCaption(L"Exit Program"));
    } else {
      folder.Command("quit");
    }
    SnaploreWindow::Message m;
    ASSERT_TRUE(w.WaitForMessage(m, kLong));
    EXPECT_TRUE(w.Exists()) << "the window stays until its notice is closed";
    ExpectSettingsNotWritten(m, folder, L"Album 1's count, 6 of 25, could not be stored: ");
    EXPECT_NE(m.text.find(L"select album 1, type 6 and press Set Index"), std::wstring::npos)
        << Narrow(m.text);
    EXPECT_EQ(folder.Ini(), before);
    EXPECT_FALSE(SnaploreEnds(1000)) << "Snaplore waits for its notice";
    EXPECT_EQ(folder.GameRunning(), exit);
    w.Answer(m);
    EXPECT_TRUE(SnaploreEnds());
    folder.SetReadOnly("\\Morrowind.ini", false);
    folder.Command("quit");
  }
}

// A Morrowind.ini that is read-only from the start is told when the game is
// first seen and Snaplore's first write does not take, while the game runs.
TEST_F(SnaploreTest, AMorrowindIniReadOnlyFromTheStartIsToldWhenTheGameIsSeen) {
  GameFolder folder("read-only");
  folder.SetUpGame(Ini("Screen Shot Index=60\r\n", "Album1Index=2\r\n"));
  folder.SetReadOnly("\\Morrowind.ini", true);
  const std::string before = folder.Ini();
  const Process game = StartGameOutside(folder);
  SnaploreWindow w = StartSnaplore(folder);
  SnaploreWindow::Message m;
  ASSERT_TRUE(w.WaitForMessage(m, kLong));
  ExpectSettingsNotWritten(m, folder, L"Snaplore could not write Morrowind's settings: ");
  EXPECT_TRUE(game.Running()) << "told during the game";
  EXPECT_FALSE(folder.GameLogHas("quit"));
  EXPECT_EQ(folder.Ini(), before);
  w.Answer(m);
  // Any other notice of the first sight (one at most) is answered too.
  for (int i = 0; i < 2 && !WaitUntil([&] { return !w.MessageOpen(); }, 3000); ++i) {
    SnaploreWindow::Message other;
    if (w.WaitForMessage(other, 3000, m.box)) w.Answer(other);
  }
  ASSERT_TRUE(WaitUntil([&] { return !w.MessageOpen(); }, kLong));
  folder.Command("quit");
  ASSERT_TRUE(game.WaitForExit(kLong));
  // The count could not be stored at the game's end either: when that is told
  // too, it holds Snaplore until it is closed.
  SnaploreWindow::Message count;
  if (!SnaploreEnds(5000) && w.WaitForMessage(count, kLong)) w.Answer(count);
  EXPECT_TRUE(SnaploreEnds());
  folder.SetReadOnly("\\Morrowind.ini", false);
}

// --- albums ---------------------------------------------------------------------

TEST_F(SnaploreTest, ClearAlbumResetsTheSelectedAlbumsTexturesAndCount) {
  GameFolder folder("clear");
  folder.SetUpGame(Ini("Screen Shot Index=55\r\n", "Album2Index=4\r\nAlbum3Index=5\r\n"));
  for (int n : {26, 50, 52, 74})
    folder.WriteFile("\\Data Files\\Textures\\kel_tx_photo_" + std::to_string(n) + ".bmp", "photo");
  const std::string blank = folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_orig.bmp");
  SnaploreWindow w = StartSnaplore(folder);

  w.Click(w.ByCaption(L"Album 3"));
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "5"; }, 5000));
  w.Click(w.ByCaption(L"Clear Album"));
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "0"; }, kLong));
  EXPECT_EQ(w.SpinnerValue(), 25);
  for (int n = 50; n < 75; ++n)
    EXPECT_EQ(folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_" + std::to_string(n) + ".bmp"),
              blank)
        << n;
  EXPECT_EQ(folder.ReadFile("\\Data Files\\Textures\\kel_tx_photo_26.bmp"), "photo")
      << "album 2 is left alone";
  EXPECT_FALSE(folder.FileExists("\\Data Files\\Textures\\kel_tx_photo_75.bmp"));
  EXPECT_EQ(folder.IniInt("Snaplore", "Album3Index"), 0);
  EXPECT_EQ(folder.IniInt("Snaplore", "Album2Index"), 4);
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 50);
  w.Keys("Escape");
  EXPECT_TRUE(SnaploreEnds());
}

TEST_F(SnaploreTest, SetIndexStoresTheTypedNumberForTheSelectedAlbum) {
  GameFolder folder("setindex");
  folder.SetUpGame(Ini("Screen Shot Index=0\r\n", "Album3Index=12\r\n"));
  SnaploreWindow w = StartSnaplore(folder);

  w.Click(w.ByCaption(L"Album 3"));
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "12"; }, 5000));
  w.Click(w.ByCaption(L"Set Index"));
  ASSERT_TRUE(
      WaitUntil([&] { return folder.IniInt("General", "Screen Shot Index") == 62; }, kLong));
  // Tab into the box selects its text; typing replaces it.
  w.Keys("Tab");
  ASSERT_TRUE(WaitUntil([&] { return w.Focused() == w.TextBox(); }, 5000));
  w.Type("7");
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "7"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return w.SpinnerValue() == 18; }, 5000)) << "the spinner follows";
  w.Click(w.ByCaption(L"Set Index"));
  ASSERT_TRUE(WaitUntil([&] { return folder.IniInt("Snaplore", "Album3Index") == 7; }, kLong));
  EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 57);

  // Anything but a whole count from 0 to 25 is refused, and nothing changes.
  w.Click(w.TextBox());
  w.Keys("End BackSpace");
  w.Type("9.5");
  ASSERT_TRUE(WaitUntil([&] { return w.IndexText() == "9.5"; }, 5000));
  const std::string before = folder.Ini();
  w.Click(w.ByCaption(L"Set Index"));
  SnaploreWindow::Message m;
  ASSERT_TRUE(w.WaitForMessage(m));
  EXPECT_EQ(m.text.substr(0, m.text.find(L'\n')),
            L"The count must be a whole number from 0 to 25.");
  w.Answer(m);
  EXPECT_EQ(folder.Ini(), before);
  w.Click(w.ByCaption(L"Exit Program"));
  EXPECT_TRUE(SnaploreEnds());
}

}  // namespace
}  // namespace e2e
