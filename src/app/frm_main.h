#pragma once
// The main window's logic, free of any toolkit. Every handler of the window and
// its four private procedures live here, over the Controls that a window adapter
// provides. A handler that ends the program returns Outcome::Ended after it has
// unloaded the window; the adapter then lets its event loop end and calls
// nothing more.
#include "app/controls.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"

namespace snaplore::app {

class frmMain {
 public:
  frmMain(Controls& controls, platform::ProcessList& processes,
          platform::ProgramStarter& starter);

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
  // ... the private procedures ConvertScreenshot, RegisterPlugin, SaveIndexAndQuit
  // and PrepareSession, and the state behind them.
};

}  // namespace snaplore::app
