// The Win32 window in its own process, over the real window logic in a
// temporary game folder: the spinner's scroll codes, the album buttons' events,
// the Controls answers, the DPI change and the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/window_logic.h"
#include "app/win32/main_window.h"
#include "app/test_support.h"

#include <commctrl.h>

namespace snaplore::app::win32 {
namespace {

struct NoGame : platform::ProcessList {
  bool fail = false;  // the list cannot be taken
  bool ForEachName(const std::function<bool(std::string_view)>&) override { return !fail; }
};

// What a message box of this thread showed; it is answered with OK.
struct SeenBox {
  std::wstring title, text;
  HICON icon = nullptr;  // the icon shown, or none
  bool seen = false;
  HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

// Watches for a message box of this process (the window shows each on a thread
// of its own) from another thread, reads it and presses its OK button.
std::thread AnswerBox(SeenBox& seen) {
  return std::thread([&seen] {
    HWND box = nullptr;
    for (int i = 0; i < 600 && box == nullptr; ++i) {
      EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
      if (box == nullptr) Sleep(50);
    }
    if (box == nullptr) return;
    wchar_t buf[512] = {};
    GetWindowTextW(box, buf, 512);
    seen.title = buf;
    buf[0] = 0;
    GetDlgItemTextW(box, 0xFFFF, buf, 512);
    seen.text = buf;
    for (HWND h = GetWindow(box, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if ((GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(h) &&
          SendMessageW(h, STM_GETICON, 0, 0) != 0)
        seen.icon = reinterpret_cast<HICON>(SendMessageW(h, STM_GETICON, 0, 0));
    }
    seen.seen = true;
    seen.box = box;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}
struct NoStart : platform::ProgramStarter {
  Status Start(const std::string&, const std::string&) override { return Status::Ok(); }
};

int Tab(std::string_view name) { return ControlNamed(name).tabIndex; }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As Snaplore.exe's manifest asks; this program has no manifest. Only the
    // first call, before any window, takes effect.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    folder_.Write("Morrowind.ini",
                  "[Snaplore]\r\nEverRun=1\r\nAlbum1Index=7\r\nAlbum3Index=12\r\n");
    logic_ = std::make_unique<WindowLogic>(folder_.game(), window_, games_, starter_);
    window_.Attach(*logic_);
    ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(window_.LoadAndShow());
  }
  void TearDown() override {
    if (window_.Handle() != nullptr) DestroyWindow(window_.Handle());
    // The window's end posts WM_QUIT; left in the queue, it would end the first
    // message box of the next case at once.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND Ctl(std::string_view name) const {
    return GetDlgItem(window_.Handle(), ControlId(Tab(name)));
  }
  void Scroll(int code, int thumb = 0) {
    SendMessageW(window_.Handle(), WM_VSCROLL, MAKEWPARAM(code, thumb),
                 reinterpret_cast<LPARAM>(Ctl("spnIndex")));
  }
  // What a click on the control does, without the mouse (the end-to-end tests
  // click with it): the button's new state, then its notification.
  void Click(std::string_view name) {
    HWND h = Ctl(name);
    const LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON) {
      for (const ControlPlace& entry : kControls) {
        if (entry.kind != ControlKind::OptionButton ||
            entry.insideFrame != ControlNamed(name).insideFrame)
          continue;
        SendMessageW(Ctl(entry.name), BM_SETCHECK, entry.name == name ? BST_CHECKED : BST_UNCHECKED,
                     0);
      }
    } else if (type == BS_AUTOCHECKBOX) {
      const bool on = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
      SendMessageW(h, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
    }
    SendMessageW(window_.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED),
                 reinterpret_cast<LPARAM>(h));
  }

  testing::TempGameFolder folder_;
  MainWindow window_;
  NoGame games_;
  NoStart starter_;
  std::unique_ptr<WindowLogic> logic_;
};

TEST_F(WindowTest, SpinnerCodesStepTheValueWithinItsRangeAndTellTheLogic) {
  struct Case {
    const char* what;
    int startValue;
    int code;
    int thumb;
    int value;
    const char* shown;
  } cases[] = {
      {"upper arrow lowers the value", 18, SB_LINEUP, 0, 17, "8"},
      {"lower arrow raises it", 18, SB_LINEDOWN, 0, 19, "6"},
      {"page up is one step", 18, SB_PAGEUP, 0, 17, "8"},
      {"top", 18, SB_TOP, 0, 0, "25"},
      {"bottom", 18, SB_BOTTOM, 0, 25, "0"},
      {"upper arrow at 0 does nothing", 0, SB_LINEUP, 0, 0, "unchanged"},
      {"lower arrow at 25 does nothing", 25, SB_LINEDOWN, 0, 25, "unchanged"},
      {"a thumb let go at 10", 18, SB_THUMBPOSITION, 10, 10, "15"},
  };
  for (const Case& c : cases) {
    window_.SetSpinnerValue(c.startValue);
    window_.SetIndexText("unchanged");
    Scroll(c.code, c.thumb);
    if (c.code == SB_THUMBPOSITION) Scroll(SB_ENDSCROLL);
    EXPECT_EQ(window_.SpinnerValue(), c.value) << c.what;
    EXPECT_EQ(window_.IndexText(), c.shown) << c.what;
  }
}

TEST_F(WindowTest, DraggingTheThumbIsOneChangeWhenItIsLetGo) {
  ASSERT_EQ(window_.IndexText(), "7");
  Scroll(SB_THUMBTRACK, 12);
  Scroll(SB_THUMBTRACK, 5);
  EXPECT_EQ(window_.SpinnerValue(), 5);
  EXPECT_EQ(window_.IndexText(), "7") << "nothing told while dragging";
  Scroll(SB_THUMBPOSITION, 5);
  Scroll(SB_ENDSCROLL);
  EXPECT_EQ(window_.IndexText(), "20");
  // A scroll that ends without a move changes nothing.
  window_.SetIndexText("kept");
  Scroll(SB_ENDSCROLL);
  EXPECT_EQ(window_.IndexText(), "kept");
}

TEST_F(WindowTest, ControlsAnswerFromTheButtonsAndBoxes) {
  EXPECT_TRUE(window_.AlbumSelected(1));
  EXPECT_FALSE(window_.AlbumSelected(0));
  EXPECT_FALSE(window_.AlbumSelected(5));
  EXPECT_TRUE(window_.Resolution512Selected());
  EXPECT_FALSE(window_.Resolution1024Selected());
  EXPECT_FALSE(window_.LoopPictures());
  Click("opt1024");
  Click("chkTwo");
  EXPECT_TRUE(window_.Resolution1024Selected());
  EXPECT_FALSE(window_.Resolution512Selected());
  EXPECT_TRUE(window_.LoopPictures());
  EXPECT_TRUE(window_.AlbumSelected(1)) << "the two option groups are independent";

  window_.SetSpinnerValue(-3);
  EXPECT_EQ(window_.SpinnerValue(), 0);
  window_.SetSpinnerValue(40);
  EXPECT_EQ(window_.SpinnerValue(), 25);

  // The box holds UTF-16; the logic sees UTF-8.
  window_.SetIndexText("7\xC3\xA9");
  wchar_t text[8] = {};
  GetWindowTextW(Ctl("txtIndex"), text, 8);
  EXPECT_STREQ(text, L"7\u00E9");
  EXPECT_EQ(window_.IndexText(), "7\xC3\xA9");

  const LRESULT def = SendMessageW(window_.Handle(), DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(def), DC_HASDEFID);
  EXPECT_EQ(LOWORD(def), ControlId(Tab("cmdStart")));
}

TEST_F(WindowTest, SelectingAnAlbumShowsItsIndexAndMovesTheGroupsTabStop) {
  Click("optAlbum3");
  EXPECT_TRUE(window_.AlbumSelected(3));
  EXPECT_FALSE(window_.AlbumSelected(1));
  EXPECT_EQ(window_.IndexText(), "12");
  EXPECT_EQ(window_.SpinnerValue(), 13);
  for (const char* name : {"optAlbum1", "optAlbum2", "optAlbum4"})
    EXPECT_EQ(GetWindowLongW(Ctl(name), GWL_STYLE) & WS_TABSTOP, 0) << name;
  EXPECT_NE(GetWindowLongW(Ctl("optAlbum3"), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_NE(GetWindowLongW(Ctl("opt512"), GWL_STYLE) & WS_TABSTOP, 0)
      << "the other group keeps its own";

  // A click on the album already selected is no new selection.
  window_.SetIndexText("stepped");
  Click("optAlbum3");
  EXPECT_EQ(window_.IndexText(), "stepped");
}

TEST_F(WindowTest, ADpiChangeLaysTheWindowOutAgain) {
  RECT suggested{100, 100, 600, 400};
  SendMessageW(window_.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  GetClientRect(window_.Handle(), &client);
  EXPECT_EQ(client.right, 422);
  EXPECT_EQ(client.bottom, 216);  // the controls' 185 and the status line's 31
  auto at = [&](std::string_view name) {
    RECT r{};
    GetWindowRect(Ctl(name), &r);
    MapWindowPoints(HWND_DESKTOP, window_.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT start = at("cmdStart");
  EXPECT_EQ(start.left, 12);
  EXPECT_EQ(start.top, 12);
  EXPECT_EQ(start.right, 146);
  EXPECT_EQ(start.bottom, 62);
  const RECT res = at("opt1024");  // inside the frame
  EXPECT_EQ(res.left, 300);
  EXPECT_EQ(res.top, 156);
  RECT outer{};
  GetWindowRect(window_.Handle(), &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 100);
}

// The room each caption has in its control, as the control draws it: the whole
// width for a label, right of the box for a check box or option button, inside
// the bevel for a command button.
int CaptionRoom(HWND control, const ControlPlace& entry, UINT dpi) {
  RECT r{};
  GetClientRect(control, &r);
  const int width = r.right - r.left;
  switch (entry.kind) {
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
      // The box, then a gap of a few pixels before the text.
      return width - GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) -
             MulDiv(4, static_cast<int>(dpi), 96);
    case ControlKind::CommandButton: return width - 2 * MulDiv(3, static_cast<int>(dpi), 96);
    default: return width;
  }
}

// The width of text in the font the control was given.
int WidthIn(HWND control, std::wstring_view text) {
  HDC dc = GetDC(control);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return extent.cx;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      std::max(0, GetWindowTextW(control, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The caption's width in the font the control was given.
int CaptionWidth(HWND control) { return WidthIn(control, TextOf(control)); }

// At the DPI the window was made for (the 144-dpi prefix runs this too) and at
// every DPI it can move to, each caption fits its control in the control's own
// font; the window keeps the layout's proportions.
TEST_F(WindowTest, EveryCaptionFitsItsControlAtEveryDpi) {
  const UINT made = GetDpiForWindow(window_.Handle());
  bool first = true;
  for (const UINT dpi : {made, 96u, 120u, 144u, 168u, 192u}) {
    SCOPED_TRACE(::testing::Message()
                 << dpi << " dpi, made at " << made << (first ? " first" : ""));
    if (!first) {
      RECT suggested{0, 0, 800, 400};
      SendMessageW(window_.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    first = false;
    RECT client{};
    GetClientRect(window_.Handle(), &client);
    EXPECT_EQ(client.right, TwipsToPixels(kClientWidthTwips, static_cast<int>(dpi)));
    EXPECT_EQ(client.bottom, TwipsToPixels(kClientHeightTwips, static_cast<int>(dpi)));
    for (const ControlPlace& entry : kControls) {
      if (entry.caption.empty()) continue;
      HWND h = Ctl(entry.name);
      EXPECT_LE(CaptionWidth(h), CaptionRoom(h, entry, dpi)) << entry.name;
    }
  }
}

BOOL CALLBACK FindTooltips(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(param);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0 || GetWindow(hwnd, GW_OWNER) != found->first)
    return TRUE;
  found->second = hwnd;
  return FALSE;
}

// The text that the window's tooltips hold for one of its controls.
std::wstring TooltipOf(HWND window, HWND control) {
  std::pair<HWND, HWND> found{window, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &FindTooltips, reinterpret_cast<LPARAM>(&found));
  if (found.second == nullptr) return L"(no tooltips)";
  wchar_t text[1024] = {};
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = window;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text;
  SendMessageW(found.second, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&ti));
  return text;
}

// At the DPI the window was made for (the 144-dpi prefix runs this too) and
// after each DPI change: the status line lies under every control, one line of
// the window's font high, the client area grown by it and nothing else moved; a
// long text is cut after the last word that fits, with "…", in the font of the
// moment, and the tooltip holds it whole.
TEST_F(WindowTest, TheStatusLineLiesUnderTheControlsAndCutsALongTextAtAWordsEnd) {
  const std::string full =
      "Picture 29 waits: the Textures folder is missing, so it is made as soon as Data "
      "Files\\Textures is back";
  const std::wstring wide = Widen(full);
  window_.SetStatus(full);
  HWND status = Ctl("lblStatus");
  ASSERT_NE(status, nullptr);
  const UINT made = GetDpiForWindow(window_.Handle());
  bool first = true;
  for (const UINT dpi : {made, 96u, 144u}) {
    SCOPED_TRACE(::testing::Message() << dpi << " dpi, made at " << made);
    if (!first) {
      RECT suggested{0, 0, 800, 400};
      SendMessageW(window_.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    first = false;
    const auto px = [dpi](int twips) { return TwipsToPixels(twips, static_cast<int>(dpi)); };
    auto at = [&](HWND h) {
      RECT r{};
      GetWindowRect(h, &r);
      MapWindowPoints(HWND_DESKTOP, window_.Handle(), reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    RECT client{};
    GetClientRect(window_.Handle(), &client);
    const RECT line = at(status);
    EXPECT_EQ(line.left, px(120));
    EXPECT_EQ(line.top, px(1845));
    EXPECT_EQ(line.right, px(4095));
    EXPECT_EQ(line.bottom, px(2100));
    EXPECT_EQ(client.bottom, px(2160));
    if (dpi == 96) {
      EXPECT_EQ(line.bottom - line.top, 17);
      EXPECT_EQ(client.bottom - line.top, 21) << "the client area grew by the line and its margin";
    }
    if (dpi == 144) {
      EXPECT_EQ(line.bottom - line.top, 25);
      EXPECT_EQ(client.bottom - line.top, 31);
    }
    // Every other control where the layout puts it, above the line.
    for (const ControlPlace& entry : kControls) {
      if (entry.name == "lblStatus") continue;
      const int left = entry.left + (entry.insideFrame ? ControlNamed("frmRes").left : 0);
      const int top = entry.top + (entry.insideFrame ? ControlNamed("frmRes").top : 0);
      const RECT r = at(Ctl(entry.name));
      EXPECT_EQ(r.left, px(left)) << entry.name;
      EXPECT_EQ(r.top, px(top)) << entry.name;
      EXPECT_EQ(r.bottom, px(top + entry.height)) << entry.name;
      if (entry.name != "lblRes") {
        EXPECT_EQ(r.right, px(left + entry.width)) << entry.name;
      }
      EXPECT_LE(r.bottom, line.top) << entry.name;
    }
    // The window's font, one line of it.
    const auto font = SendMessageW(status, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    EXPECT_EQ(font, SendMessageW(Ctl("cmdStart"), WM_GETFONT, 0, 0));
    HDC dc = GetDC(status);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    EXPECT_LE(metrics.tmHeight, line.bottom - line.top);

    // Cut at a word's end for this font and width: the next word would not fit.
    RECT room{};
    GetClientRect(status, &room);
    const std::wstring shown = TextOf(status);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), L'\u2026') << Narrow(shown);
    const std::wstring kept = shown.substr(0, shown.size() - 1);
    EXPECT_EQ(wide.compare(0, kept.size(), kept), 0) << Narrow(shown);
    EXPECT_LE(WidthIn(status, shown), room.right) << Narrow(shown);
    const std::size_t space = wide.find_first_not_of(L",;:-", kept.size());
    EXPECT_EQ(wide[space], L' ') << Narrow(shown);
    const std::size_t nextEnd = wide.find(L' ', wide.find_first_not_of(L' ', space));
    ASSERT_NE(nextEnd, std::wstring::npos);
    EXPECT_GT(WidthIn(status, wide.substr(0, nextEnd) + L"\u2026"), room.right) << Narrow(shown);
    EXPECT_EQ(TooltipOf(window_.Handle(), status), wide);
  }

  // A text that fits is shown whole, and the tooltip holds nothing.
  window_.SetStatus("Morrowind runs: album 2, 4 of 25");
  EXPECT_EQ(TextOf(status), L"Morrowind runs: album 2, 4 of 25");
  EXPECT_EQ(TooltipOf(window_.Handle(), status), L"");
}

// Each notice shows the system's icon of its kind (the shared icons that
// LoadIcon gives); the critical error has a title of its own.
TEST_F(WindowTest, MessageBoxesCarryTheIconOfTheirKind) {
  const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
  ASSERT_NE(errorIcon, nullptr);
  // Start Morrowind without the game: a launch message, an error.
  SeenBox launch;
  Click("cmdStart");  // returns with the notice open
  EXPECT_EQ(window_.OpenNotices(), 1);
  std::thread answer = AnswerBox(launch);
  answer.join();
  ASSERT_TRUE(launch.seen);
  EXPECT_EQ(launch.title, L"Snaplore");
  EXPECT_EQ(launch.text.substr(0, launch.text.find(L'\n')),
            L"Morrowind.exe cannot be found in this folder.");
  EXPECT_EQ(launch.icon, errorIcon);
  EXPECT_FALSE(window_.Ended());

  // The process list cannot be taken: the critical error, then the end.
  games_.fail = true;
  MSG msg;
  SeenBox critical;
  SendMessageW(window_.Handle(), WM_TIMER, 1, 0);
  EXPECT_TRUE(window_.Ended());
  // The window stays with the notice, and the program waits for it.
  EXPECT_NE(window_.Handle(), nullptr);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  answer = AnswerBox(critical);
  answer.join();
  ASSERT_TRUE(critical.seen);
  EXPECT_EQ(critical.title, L"Critical Error");
  EXPECT_EQ(critical.text, L"Snaplore encountered a critical error and needs to close.");
  EXPECT_EQ(critical.icon, errorIcon);
  bool quit = false;
  for (int i = 0; i < 2000 && !quit; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      DispatchMessageW(&msg);
    }
    if (!quit) Sleep(5);
  }
  EXPECT_TRUE(quit) << "the program ends once the last notice is closed";
  EXPECT_EQ(window_.Handle(), nullptr) << "the window went with the notice";
  EXPECT_EQ(window_.OpenNotices(), 0);
}

TEST_F(WindowTest, TheCloseBoxIsExitAndStoresNothing) {
  const std::string before = folder_.Read("Morrowind.ini");
  SendMessageW(window_.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window_.Handle(), nullptr);
  EXPECT_TRUE(window_.Ended());
  EXPECT_TRUE(logic_->HasEnded());
  EXPECT_EQ(folder_.Read("Morrowind.ini"), before);
  // Nothing reaches the logic any more.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace
}  // namespace snaplore::app::win32
