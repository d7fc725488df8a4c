// Snaplore.exe: creates frmMain's window, runs its load event, shows it in the
// centre of the screen and runs its event loop until the window is gone. It takes
// no command line.
#include <windows.h>

#include "app/frm_main.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  auto processes = snaplore::platform::MakeSystemProcessList();
  auto starter = snaplore::platform::MakeSystemProgramStarter();

  snaplore::app::win32::MainWindow window;
  snaplore::app::frmMain logic(window, *processes, *starter);
  window.Attach(logic);
  if (!window.Create(instance)) return 1;
  if (!window.LoadAndShow()) return 0;
  return window.Run();
}
