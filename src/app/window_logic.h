#pragma once
// The main window's logic, free of any toolkit: one handler per user action and
// the one-second watcher, over the Controls that a window adapter provides. Each
// handler reads the window's choices once, when it starts, and hands them down
// as values. A handler that ends the program returns Outcome::Ended after it has
// unloaded the window; the adapter then lets its event loop end and calls
// nothing more.
#include <functional>
#include <string>

#include "app/controls.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "pictures/convert_screenshot.h"
#include "session/screenshot_queue.h"
#include "session/session_numbers.h"
#include "settings/game.h"

namespace snaplore::app {

class WindowLogic {
 public:
  // What turning the newest screenshot into the album's pictures came to.
  using Conversion = pictures::ConversionResult;
  // The screenshot conversion; pictures::ConvertScreenshot unless a test gives another.
  using Converter = std::function<Conversion(const pictures::ScreenshotJob&)>;

  WindowLogic(const settings::Game& game, Controls& controls, platform::ProcessList& processes,
              platform::ProgramStarter& starter);
  WindowLogic(const settings::Game& game, Controls& controls, platform::ProcessList& processes,
              platform::ProgramStarter& starter, Converter convert);

  // The window has been created: shows album 1's count.
  Outcome Load();
  // Start Morrowind.
  Outcome StartGame();
  // Exit Program, Esc and the close box. During a game the waiting screenshots
  // are converted and the count is stored as the session's end stores it;
  // without a game nothing is stored.
  Outcome Exit();
  Outcome ClearAlbum();
  // Set Index: stores the shown count.
  Outcome StoreIndex();
  // One of the four album buttons, 1 to 4, was selected.
  Outcome SelectAlbum(int album);
  // The player moved the spinner.
  Outcome SpinnerMoved();
  // The one-second watcher of the game: converts every screenshot the game has
  // handed out in this session, decides the album's end, and prepares or ends
  // the session as the game appears or goes. Skipped (returns
  // Continue) while a handler, a message box or another tick runs.
  Outcome WatchGame();

  bool GameRunning() const;
  bool HasEnded() const;

 private:
  // Marks a handler or tick as running; while one runs, a tick (and any other
  // handler but Exit, which a nested event loop could deliver) is skipped.
  class Running {
   public:
    explicit Running(int& depth) : depth_(depth) { ++depth_; }
    ~Running() { --depth_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    int& depth_;
  };

  // The steps of a launch and of a tick.
  const char* MissingGameFile() const;
  Outcome StartProgram();
  // Tries every screenshot handed out and still without its picture that is
  // due; tell: failures are reported (once each).
  Outcome ConvertWaiting(const SessionChoices& choices, const std::string& baseName, int counter,
                         bool tell);
  // The album's end from the counter: a restart with Loop Pictures, else the session's end.
  Outcome AlbumEnd(const SessionChoices& choices, int counter);
  Outcome RegisterPlugin();
  Outcome SaveIndexAndQuit(int album);
  Outcome PrepareSession(int album);

  // A message box; Ended when the program was ended while it was open.
  Outcome Message(const std::string& text, const std::string& title, MessageIcon icon);
  // Unloads the window; from now on every call does nothing and returns Ended.
  Outcome End();
  bool Skipped() const { return ended_ || running_ > 0; }
  Outcome Skip() const { return ended_ ? Outcome::Ended : Outcome::Continue; }

  const settings::Game& game_;
  Controls& controls_;
  platform::ProcessList& processes_;
  platform::ProgramStarter& starter_;
  Converter convert_;
  session::SessionNumbers numbers_;
  // Memory that one conversion leaves for the next of this session.
  pictures::ConversionBuffers conversionBuffers_;

  bool gameRunning_ = false;  // the game has been seen running
  bool ended_ = false;
  int running_ = 0;            // handlers and ticks now running
  bool toldPluginListFull_ = false;
  bool toldRestartFailed_ = false;
  session::ScreenshotQueue waiting_;  // the session's screenshots without a picture yet
  long long tick_ = 0;                // ticks so far: the watcher's clock
};

}  // namespace snaplore::app
