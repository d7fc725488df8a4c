#include "app/win32/main_window.h"

#include <memory>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "albums/album_display.h"
#include "app/elide_text.h"
#include "app/window_logic.h"
#include "game/album_numbering.h"
#include "app/win32/resource.h"
#include "text/utf16.h"

namespace snaplore::app::win32 {
namespace {

constexpr wchar_t kClassName[] = L"SnaploreMainWindow";
constexpr UINT_PTR kTimerId = 1;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// Tooltips wrap at this width (96-dpi pixels); the longest ones are two sentences.
constexpr int kTooltipWidth = 320;

const ControlPlace& Frame() { return ControlNamed("frmRes"); }

// frmRes holds the resolution group and draws nothing itself: the controls it
// holds fill it to its lower edge, where a drawn border would only show in
// pieces between them.
LRESULT CALLBACK BorderlessFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &BorderlessFrameProc, 0); break;
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

bool IsCommandButton(const ControlPlace& entry) { return entry.kind == ControlKind::CommandButton; }

bool IsStatusLine(const ControlPlace& entry) { return entry.name == "lblStatus"; }

// The width of text in the font selected into dc, in pixels.
int ExtentOf(HDC dc, std::wstring_view text) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
  return static_cast<int>(extent.cx);
}

// A device context of the control with its font selected, for measuring its text.
class MeasuringDc {
 public:
  MeasuringDc(HWND control, HFONT fallback) : control_(control), dc_(GetDC(control)) {
    if (dc_ == nullptr) return;
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font == nullptr) font = fallback;
    old_ = SelectObject(
        dc_, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~MeasuringDc() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The first option button of each group carries WS_GROUP; every other control
// does as well, so each stands in a group of its own for the arrow keys.
bool StartsGroup(const ControlPlace& entry) {
  if (entry.kind != ControlKind::OptionButton) return true;
  return entry.name == "optAlbum1" || entry.name == "opt512";
}

}  // namespace

int ControlId(int tabIndex) {
  if (kControls[static_cast<std::size_t>(tabIndex)].name == "cmdExit") return IDCANCEL;
  return 100 + tabIndex;
}

std::wstring Widen(std::string_view text) { return snaplore::text::Widen(text); }

std::string Narrow(std::wstring_view text) { return snaplore::text::Narrow(text); }

MainWindow::MainWindow() = default;

namespace {

constexpr wchar_t kNoticeSinkClass[] = L"SnaploreNoticeSink";
constexpr UINT kNoticeClosedMessage = WM_APP + 1;

// What a notice's thread needs, and all it may touch.
struct Notice {
  std::wstring text;
  std::wstring title;
  UINT type = MB_OK;
  HWND sink = nullptr;
  HWND before = nullptr;  // the active window when the notice was asked for
};

// Whether the notice of this thread was the active window when it began to
// close: only then does its close leave the keyboard to no one.
thread_local bool tNoticeActiveAtClose = false;

// Sees the box hidden, which is the start of its close.
LRESULT CALLBACK WatchNoticeClose(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->message == WM_WINDOWPOSCHANGING && IsWindowVisible(call->hwnd) &&
        GetAncestor(call->hwnd, GA_ROOT) == call->hwnd &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) != 0) {
      tNoticeActiveAtClose = GetForegroundWindow() == call->hwnd;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI RunNotice(void* parameter) {
  const std::unique_ptr<Notice> notice(static_cast<Notice*>(parameter));
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchNoticeClose, nullptr, GetCurrentThreadId());
  MessageBoxW(nullptr, notice->text.c_str(), notice->title.c_str(), notice->type);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  PostMessageW(notice->sink, kNoticeClosedMessage, tNoticeActiveAtClose ? 1 : 0,
               reinterpret_cast<LPARAM>(notice->before));
  return 0;
}

}  // namespace

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (noticeSink_ != nullptr) DestroyWindow(noticeSink_);
  if (font_ != nullptr) DeleteObject(font_);
  if (iconBig_ != nullptr) DestroyIcon(iconBig_);
  if (iconSmall_ != nullptr) DestroyIcon(iconSmall_);
}

bool MainWindow::Create(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);

  iconBig_ =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SNAPLORE), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  iconSmall_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SNAPLORE), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MainWindow::WndProc;
  wc.hInstance = instance;
  wc.hIcon = iconBig_;
  wc.hIconSm = iconSmall_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Created on the primary monitor, so that its DPI is the one the window is
  // first laid out for; CentreOnScreen places it.
  WNDCLASSEXW sink{};
  sink.cbSize = sizeof sink;
  sink.lpfnWndProc = &MainWindow::NoticeProc;
  sink.hInstance = instance;
  sink.lpszClassName = kNoticeSinkClass;
  if (RegisterClassExW(&sink) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  noticeSink_ = CreateWindowExW(0, kNoticeSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
  if (noticeSink_ == nullptr) return false;
  SetWindowLongPtrW(noticeSink_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  const std::wstring caption = Widen(kWindowCaption);
  hwnd_ = CreateWindowExW(kWindowExStyle, kClassName, caption.c_str(), kWindowStyle, 0, 0, 100, 100,
                          nullptr, nullptr, instance, this);
  return hwnd_ != nullptr;
}

bool MainWindow::LoadAndShow() {
  if (logic_ != nullptr) Raise([](WindowLogic& f) { return f.Load(); });
  if (ended_ || hwnd_ == nullptr) return false;
  CentreOnScreen();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(Control("cmdStart"));
  UpdateDefaultButton();
  return true;
}

int MainWindow::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The dialog manager's keyboard handling in an ordinary window: Tab and the
    // arrow keys move the focus, Enter presses the default button, Esc cancels.
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg)) {
      UpdateDefaultButton();
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (hwnd_ != nullptr) UpdateDefaultButton();
  }
  return 0;
}

LRESULT CALLBACK MainWindow::NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kNoticeClosedMessage) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) self->NoticeClosed(wParam != 0, reinterpret_cast<HWND>(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MainWindow::NoticeClosed(bool hadTheKeyboard, HWND before) {
  if (openNotices_ > 0) --openNotices_;
  if (unloadPending_ && openNotices_ == 0) {
    unloadPending_ = false;
    Unload();
    return;
  }
  if (hadTheKeyboard) GiveBackActivation(before);
  QuitWhenDone();
}

void MainWindow::GiveBackActivation(HWND before) {
  // Nothing was active, or that window is gone (the main window among them):
  // nothing is activated in its place, least of all this program's window.
  if (before == nullptr || before == GetDesktopWindow() || !IsWindow(before) ||
      !IsWindowVisible(before))
    return;
  // The system may have activated another window as the notice went, or none
  // (Wine leaves the keyboard nowhere); the main window's WM_ACTIVATE puts
  // the focus back on its control.
  if (GetForegroundWindow() != before) SetForegroundWindow(before);
}

void MainWindow::QuitWhenDone() {
  // Exit leaves at once: the notices' threads end with the process.
  if (windowGone_ && (openNotices_ == 0 || exiting_)) PostQuitMessage(0);
}

template <typename Handler>
void MainWindow::Raise(Handler handler) {
  if (ended_ || logic_ == nullptr) return;
  if (handler(*logic_) == Outcome::Ended) {
    ended_ = true;
    // The logic has unloaded the window already (or left it to its notices);
    // make sure of it.
    if (!unloadPending_ && hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK MainWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      dpi_ = GetDpiForWindow(hwnd_);
      DefWindowProcW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_));
      DefWindowProcW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
      CreateControls();
      ApplyDpi(dpi_);
      // Timer1 ticks from the window's creation to its end.
      SetTimer(hwnd_, kTimerId, static_cast<UINT>(kTimerIntervalMs), nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId) Raise([](WindowLogic& f) { return f.WatchGame(); });
      return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lParam) == Control("spnIndex"))
        OnSpinner(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case DM_GETDEFID: {
      for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (!IsCommandButton(kControls[i]) || controls_[i] == nullptr) continue;
        const LONG style = GetWindowLongW(controls_[i], GWL_STYLE);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELRESULT(ControlId(static_cast<int>(i)), DC_HASDEFID);
      }
      return MAKELRESULT(ControlId(ControlNamed("cmdStart").tabIndex), DC_HASDEFID);
    }
    case WM_ACTIVATE:
      // Like a dialog: the control that had the focus gets it back when the
      // window is activated again (DefWindowProc would give it to the window).
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) focusToRestore_ = focus;
      } else if (!IsIconic(hwnd_)) {
        HWND target = focusToRestore_ != nullptr && IsWindow(focusToRestore_) ? focusToRestore_
                                                                              : Control("cmdStart");
        SetFocus(target);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                         : GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
      if (next != nullptr) SetFocus(next);
      return 0;
    }
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      SizeWindowForClient(reinterpret_cast<const RECT*>(lParam));
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS) ApplyDpi(dpi_);
      return 0;
    case WM_CLOSE:
      // The close box and Alt+F4 are Exit Program.
      if (logic_ != nullptr && !ended_) {
        exiting_ = true;
        noticesBeforeExit_ = openNotices_;
        Raise([](WindowLogic& f) { return f.Exit(); });
      } else {
        DestroyWindow(hwnd_);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kTimerId);
      // The program ends now, or once the player has closed the last notice.
      windowGone_ = true;
      QuitWhenDone();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      tooltip_ = nullptr;
      controls_.fill(nullptr);
      lastFocus_ = nullptr;
      focusToRestore_ = nullptr;
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  // Creation order is the tab order: each new child goes below its elder siblings.
  for (const ControlPlace& entry : kControls) {
    const wchar_t* cls = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (entry.kind) {
      case ControlKind::CommandButton:
        style |= WS_TABSTOP | (entry.name == "cmdStart" ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case ControlKind::CheckBox: style |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
      case ControlKind::OptionButton:
        // The selected button of a group is its tab stop (SyncRadioTabStops).
        style |= BS_AUTORADIOBUTTON;
        break;
      case ControlKind::TextBox:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Frame: style |= BS_GROUPBOX; break;
      case ControlKind::Label:
        cls = L"STATIC";
        // Clipped at its width like the other captions, never wrapped into a
        // second line that the frame would cut off.
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
        // The status line: its one line in the middle of its height, and the
        // mouse reaches it, for the tooltip that holds its whole text.
        if (IsStatusLine(entry)) style |= SS_CENTERIMAGE | SS_NOTIFY;
        break;
      case ControlKind::VScrollBar:
        cls = L"SCROLLBAR";
        style |= WS_TABSTOP | SBS_VERT;
        break;
    }
    if (StartsGroup(entry)) style |= WS_GROUP;
    const std::wstring caption = Widen(entry.caption);
    HWND h =
        CreateWindowExW(exStyle, cls, caption.c_str(), style, 0, 0, 1, 1, hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(entry.tabIndex))),
                        instance, nullptr);
    controls_[static_cast<std::size_t>(entry.tabIndex)] = h;
    if (entry.kind == ControlKind::Frame && h != nullptr)
      SetWindowSubclass(h, &BorderlessFrameProc, 0, 0);
  }

  // Initial state: album 1 and 512x512 selected, Loop Pictures off, the box empty.
  SendMessageW(Control("optAlbum1"), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Control("opt512"), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Control("chkTwo"), BM_SETCHECK, BST_UNCHECKED, 0);
  SyncRadioTabStops();

  HWND spinner = Control("spnIndex");
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = albums::kSpinnerMin;
  si.nMax = albums::kSpinnerMax;
  si.nPage = 0;
  si.nPos = albums::kSpinnerMin;
  SetScrollInfo(spinner, SB_CTL, &si, FALSE);

  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
  for (const ControlPlace& entry : kControls) {
    if (entry.tooltip.empty() && !IsStatusLine(entry)) continue;
    // The status line's tooltip is empty (and not shown) until its text is cut.
    std::wstring text = Widen(entry.tooltip);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(controls_[static_cast<std::size_t>(entry.tabIndex)]);
    ti.lpszText = text.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void MainWindow::ApplyDpi(UINT dpi) {
  dpi_ = dpi == 0 ? 96 : dpi;
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  HFONT font = nullptr;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi_))
    font = CreateFontIndirectW(&ncm.lfMessageFont);
  if (font != nullptr) {
    for (HWND h : controls_) {
      if (h != nullptr) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }
  if (tooltip_ != nullptr)
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0,
                 MulDiv(kTooltipWidth, static_cast<int>(dpi_), 96));
  LayOut();
  ShowStatus();
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::LayOut() {
  const int dpi = static_cast<int>(dpi_);
  const ControlPlace& frame = Frame();
  for (const ControlPlace& entry : kControls) {
    HWND h = controls_[static_cast<std::size_t>(entry.tabIndex)];
    if (h == nullptr) continue;
    int left = entry.left;
    int top = entry.top;
    if (entry.insideFrame) {
      left += frame.left;
      top += frame.top;
    }
    // Every edge is rounded on its own, so neighbours that touch in twips touch
    // in pixels at every DPI.
    const int x = TwipsToPixels(left, dpi);
    const int y = TwipsToPixels(top, dpi);
    int w = TwipsToPixels(left + entry.width, dpi) - x;
    const int hgt = TwipsToPixels(top + entry.height, dpi) - y;
    if (entry.kind == ControlKind::Label && !IsStatusLine(entry)) {
      // A label clips its text at its width, and the font's width does not
      // follow the DPI exactly: it takes the room its text needs, up to the
      // free room beside it.
      const int room = TwipsToPixels(left + FreeWidthTwips(entry), dpi) - x;
      w = std::clamp(TextWidth(h), w, std::max(w, room));
    }
    SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SizeWindowForClient(nullptr);
}

int MainWindow::TextWidth(HWND control) const {
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return 0;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  const MeasuringDc dc(control, font_);
  return dc.Get() == nullptr ? 0 : ExtentOf(dc.Get(), text);
}

void MainWindow::ShowStatus() {
  HWND label = Control("lblStatus");
  if (label == nullptr) return;
  RECT room{};
  GetClientRect(label, &room);
  std::string shown = status_;
  {
    const MeasuringDc dc(label, font_);
    if (dc.Get() != nullptr) {
      shown = ElideAtWordEnd(status_, room.right - room.left, [&](std::string_view text) {
        return ExtentOf(dc.Get(), Widen(text));
      });
    }
  }
  SetWindowTextW(label, Widen(shown).c_str());
  if (tooltip_ == nullptr) return;
  std::wstring tip = shown == status_ ? std::wstring() : Widen(status_);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(label);
  ti.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void MainWindow::SizeWindowForClient(const RECT* suggested) {
  if (hwnd_ == nullptr) return;
  const int dpi = static_cast<int>(dpi_);
  RECT r{0, 0, TwipsToPixels(kClientWidthTwips, dpi), TwipsToPixels(kClientHeightTwips, dpi)};
  AdjustWindowRectExForDpi(&r, kWindowStyle, FALSE, kWindowExStyle, dpi_);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = 0;
  int y = 0;
  if (suggested != nullptr) {
    x = suggested->left;
    y = suggested->top;
  } else {
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(hwnd_, nullptr, x, y, r.right - r.left, r.bottom - r.top, flags);
  // Should the frame be drawn at another DPI than asked for (a window whose
  // frame the system does not scale), make up the difference from the client
  // area actually given.
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int dx = TwipsToPixels(kClientWidthTwips, dpi) - client.right;
  const int dy = TwipsToPixels(kClientHeightTwips, dpi) - client.bottom;
  if (dx != 0 || dy != 0) {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
}

void MainWindow::CentreOnScreen() {
  HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(monitor, &mi)) area = mi.rcWork;
  RECT w{};
  GetWindowRect(hwnd_, &w);
  const int width = w.right - w.left;
  const int height = w.bottom - w.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::OnCommand(int id, int code) {
  auto named = [&](std::string_view name) { return id == ControlId(ControlNamed(name).tabIndex); };
  if (code == EN_CHANGE) {
    // Also for SetIndexText; the logic skips what comes while a handler runs.
    if (named("txtIndex")) Raise([](WindowLogic& f) { return f.IndexTyped(); });
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == IDCANCEL) {
    // Exit Program, or Esc.
    exiting_ = true;
    noticesBeforeExit_ = openNotices_;
    Raise([](WindowLogic& f) { return f.Exit(); });
  } else if (named("cmdStart")) {
    Raise([](WindowLogic& f) { return f.StartGame(); });
  } else if (named("cmdClear")) {
    Raise([](WindowLogic& f) { return f.ClearAlbum(); });
  } else if (named("cmdSetIndex")) {
    Raise([](WindowLogic& f) { return f.StoreIndex(); });
  } else if (named("optAlbum1") || named("optAlbum2") || named("optAlbum3") || named("optAlbum4") ||
             named("opt512") || named("opt1024")) {
    SyncRadioTabStops();
    // The album handlers run when the player selects an album; a click on the
    // album already selected changes nothing.
    for (int album = 1; album <= game::kAlbumCount; ++album) {
      const std::string name = "optAlbum" + std::to_string(album);
      if (!named(name) || !IsChecked(name) || album == lastAlbum_) continue;
      lastAlbum_ = album;
      Raise([album](WindowLogic& f) { return f.SelectAlbum(album); });
    }
  }
}

void MainWindow::OnSpinner(int code, int thumb) {
  HWND spinner = Control("spnIndex");
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(spinner, SB_CTL, &si)) return;
  int value = si.nPos;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      value -= 1;  // the upper arrow lowers the value
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: value += 1; break;
    case SB_TOP: value = albums::kSpinnerMin; break;
    case SB_BOTTOM: value = albums::kSpinnerMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      value = thumb;  // the range is far below 16 bits
      break;
    case SB_ENDSCROLL:
      // A drag of the thumb counts as one change, when it is let go.
      if (thumbMoved_) {
        thumbMoved_ = false;
        Raise([](WindowLogic& f) { return f.SpinnerMoved(); });
      }
      return;
    default: return;
  }
  value = std::clamp(value, albums::kSpinnerMin, albums::kSpinnerMax);
  if (value == si.nPos) return;
  SetScrollPos(spinner, SB_CTL, value, TRUE);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    thumbMoved_ = true;
    return;
  }
  Raise([](WindowLogic& f) { return f.SpinnerMoved(); });
}

void MainWindow::UpdateDefaultButton() {
  if (hwnd_ == nullptr) return;
  HWND focus = GetFocus();
  if (focus == lastFocus_) return;
  lastFocus_ = focus;
  // A command button with the focus is the one Enter presses; otherwise cmdStart.
  HWND chosen = Control("cmdStart");
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (IsCommandButton(kControls[i]) && controls_[i] == focus && focus != nullptr) chosen = focus;
  }
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (!IsCommandButton(kControls[i]) || controls_[i] == nullptr) continue;
    const LONG style = GetWindowLongW(controls_[i], GWL_STYLE) & BS_TYPEMASK;
    const LONG want = controls_[i] == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style != want) SendMessageW(controls_[i], BM_SETSTYLE, static_cast<WPARAM>(want), TRUE);
  }
}

void MainWindow::SyncRadioTabStops() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].kind != ControlKind::OptionButton || controls_[i] == nullptr) continue;
    const LONG style = GetWindowLongW(controls_[i], GWL_STYLE);
    const bool checked = SendMessageW(controls_[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
    const LONG want = checked ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (want != style) SetWindowLongW(controls_[i], GWL_STYLE, want);
  }
}

HWND MainWindow::Control(std::string_view name) const {
  return controls_[static_cast<std::size_t>(ControlNamed(name).tabIndex)];
}

bool MainWindow::IsChecked(std::string_view name) const {
  HWND h = Control(name);
  return h != nullptr && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MainWindow::AlbumSelected(int album) const {
  if (album < 1 || album > game::kAlbumCount) return false;
  return IsChecked(std::string("optAlbum") + static_cast<char>('0' + album));
}

bool MainWindow::Resolution512Selected() const { return IsChecked("opt512"); }
bool MainWindow::Resolution1024Selected() const { return IsChecked("opt1024"); }
bool MainWindow::LoopPictures() const { return IsChecked("chkTwo"); }

std::string MainWindow::IndexText() const {
  HWND h = Control("txtIndex");
  if (h == nullptr) return {};
  const int length = GetWindowTextLengthW(h);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(h, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Narrow(text);
}

void MainWindow::SetIndexText(const std::string& text) {
  HWND h = Control("txtIndex");
  if (h != nullptr) SetWindowTextW(h, Widen(text).c_str());
}

int MainWindow::SpinnerValue() const {
  HWND h = Control("spnIndex");
  return h == nullptr ? 0 : GetScrollPos(h, SB_CTL);
}

void MainWindow::SetSpinnerValue(int value) {
  HWND h = Control("spnIndex");
  if (h != nullptr)
    SetScrollPos(h, SB_CTL, std::clamp(value, albums::kSpinnerMin, albums::kSpinnerMax), TRUE);
}

void MainWindow::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  UINT kind = MB_ICONINFORMATION;
  switch (icon) {
    case MessageIcon::Information: kind = MB_ICONINFORMATION; break;
    case MessageIcon::Warning: kind = MB_ICONWARNING; break;
    case MessageIcon::Error:
    case MessageIcon::Critical: kind = MB_ICONERROR; break;
  }
  const UINT type = MB_OK | MB_SETFOREGROUND | kind;
  auto notice = std::make_unique<Notice>();
  notice->text = Widen(text);
  notice->title = Widen(title);
  notice->type = type;
  notice->sink = noticeSink_;
  notice->before = GetForegroundWindow();
  if (noticeSink_ != nullptr) {
    if (HANDLE thread = CreateThread(nullptr, 0, &RunNotice, notice.get(), 0, nullptr)) {
      notice.release();  // the thread's now
      CloseHandle(thread);
      ++openNotices_;
      return;
    }
  }
  // No thread to be had: the box waits on this one.
  MessageBoxW(hwnd_, notice->text.c_str(), notice->title.c_str(), type);
}

void MainWindow::SetStatus(const std::string& text) {
  status_ = text;
  ShowStatus();
}

void MainWindow::SetCaption(const std::string& text) {
  if (hwnd_ != nullptr) SetWindowTextW(hwnd_, Widen(text).c_str());
}

void MainWindow::Unload() {
  // Ended by itself with a notice open (the critical error, a full album):
  // the window stays until the last notice is closed, so that the notice is
  // not left alone. The player's Exit closes it at once.
  // A notice that Exit itself raised (a count that could not be stored)
  // keeps it too.
  if (openNotices_ > (exiting_ ? noticesBeforeExit_ : 0)) {
    exiting_ = false;
    unloadPending_ = true;
    if (hwnd_ != nullptr) KillTimer(hwnd_, kTimerId);
    return;
  }
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

}  // namespace snaplore::app::win32
