#pragma once
// The main window's logic, free of any toolkit. Every handler of the window and
// its four private procedures live here, over the Controls that a window adapter
// provides. A handler that ends the program returns Outcome::Ended after it has
// unloaded the window; the adapter then lets its event loop end and calls
// nothing more.
#include <functional>
#include <string>

#include "app/controls.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "pictures/convert_screenshot.h"

namespace snaplore::app {

class frmMain {
 public:
  // What turning the newest screenshot into the album's pictures came to.
  using Conversion = pictures::ConversionResult;
  // The screenshot conversion; pictures::ConvertScreenshot unless a test gives another.
  using Converter = std::function<Conversion(const WindowChoices&)>;

  frmMain(Controls& controls, platform::ProcessList& processes,
          platform::ProgramStarter& starter);
  frmMain(Controls& controls, platform::ProcessList& processes,
          platform::ProgramStarter& starter, Converter convert);

  Outcome Form_Load();
  Outcome cmdStart_Click();
  Outcome cmdExit_Click();
  Outcome cmdClear_Click();
  Outcome cmdSetIndex_Click();
  Outcome optAlbum1_Click();
  Outcome optAlbum2_Click();
  Outcome optAlbum3_Click();
  Outcome optAlbum4_Click();
  Outcome spnIndex_Change();
  // Skipped (returns Continue) while a handler, a message box or another tick runs.
  Outcome Timer1_Timer();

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

  Outcome ConvertScreenshot();
  Outcome RegisterPlugin();
  Outcome SaveIndexAndQuit();
  Outcome PrepareSession();

  Outcome ShowAlbum(int album);
  // A message box; Ended when the program was ended while it was open.
  Outcome Message(const std::string& text, const std::string& title, MessageIcon icon);
  // Unloads the window; from now on every call does nothing and returns Ended.
  Outcome End();
  bool Skipped() const { return ended_ || running_ > 0; }
  Outcome Skip() const { return ended_ ? Outcome::Ended : Outcome::Continue; }

  Controls& controls_;
  platform::ProcessList& processes_;
  platform::ProgramStarter& starter_;
  Converter convert_;
  // Memory that one conversion leaves for the next of this session.
  pictures::ConversionBuffers conversionBuffers_;

  bool gameRunning_ = false;  // GameRunning: the game has been seen running
  bool ended_ = false;
  int running_ = 0;            // handlers and ticks now running
  int sessionAlbum_ = 0;       // the album whose range the counter was last pointed into
  bool toldPluginListFull_ = false;
  std::string lastConversionProblem_;
};

}  // namespace snaplore::app
