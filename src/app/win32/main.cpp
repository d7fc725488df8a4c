// Snaplore.exe. Without arguments: makes the game (its folder is the one
// Snaplore was started in), the platform objects, the window logic and its
// window, runs the load event, shows the window in the centre of the screen and
// runs its event loop until the window is gone and the last notice closed; a
// second Snaplore in a folder that one serves says so and ends. With arguments
// it is the game's launch option (app/launch/launch_program.h), without a window.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/launch/launch_program.h"
#include "app/messages.h"
#include "app/platform/instance_lock.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/win32/main_window.h"
#include "app/window_logic.h"
#include "files/file_io.h"
#include "game/game.h"
#include "files/start_folder.h"
#include "snaplore_version.h"
#include "text/utf16.h"

namespace {

// The program's arguments in UTF-8, without its name, split as the C runtime
// splits them.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; split != nullptr && i < count; ++i)
    args.push_back(snaplore::text::Narrow(split[i]));
  if (split != nullptr) LocalFree(split);
  return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (const std::vector<std::string> args = Arguments(); !args.empty()) {
    return snaplore::app::launch::RunLaunchProgram(args, {"Snaplore.exe", SNAPLORE_VERSION});
  }
  const snaplore::game::Game game{snaplore::files::StartFolder(),
                                  snaplore::files::SystemFileSystem(), snaplore::app::kWindowRetry};

  // One Snaplore per game folder; a lock that the system cannot give keeps no
  // one from working.
  const snaplore::app::platform::InstanceLock lock(game.folder);
  if (lock.state() == snaplore::app::platform::InstanceLock::State::HeldElsewhere) {
    const std::wstring text =
        snaplore::app::win32::Widen(snaplore::app::messages::AlreadyServed(game.folder));
    MessageBoxW(nullptr, text.c_str(), L"Snaplore", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 0;
  }
  auto processes = snaplore::app::platform::MakeSystemProcessList();
  auto starter = snaplore::app::platform::MakeSystemProgramStarter();

  snaplore::app::win32::MainWindow window;
  snaplore::app::WindowLogic logic(game, window, *processes, *starter);
  window.Attach(logic);
  if (!window.Create(instance)) return 1;
  if (!window.LoadAndShow()) return 0;
  return window.Run();
}
