// The Linux program. Without arguments: makes the game (its folder is the one
// Snaplore was started in), the platform objects, the window logic and its
// window, runs the load event, shows the window in the centre of the screen and
// runs the event loop; a second Snaplore in a folder that one serves says so
// and ends. With arguments it is the game's launch option
// (app/launch/launch_program.h), which uses nothing of Qt.
#include <QApplication>
#include <QMessageBox>

#include "app/launch/launch_program.h"
#include "app/messages.h"
#include "app/platform/instance_lock.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/qt/main_window.h"
#include "app/qt/window_icon.h"
#include "app/window_logic.h"
#include "files/file_io.h"
#include "game/game.h"
#include "files/start_folder.h"
#include "snaplore_version.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    return snaplore::app::launch::RunLaunchProgram({argv + 1, argv + argc},
                                                   {"snaplore", SNAPLORE_VERSION});
  }
  // The window takes no command line: Qt sees the program name only.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Snaplore"));
  // The message boxes carry the window's icon too.
  QApplication::setWindowIcon(snaplore::app::qt::MakeWindowIcon());

  const snaplore::game::Game game{snaplore::files::StartFolder(),
                                  snaplore::files::SystemFileSystem(), snaplore::app::kWindowRetry};

  // One Snaplore per game folder; a lock that the system cannot give keeps no
  // one from working.
  const snaplore::app::platform::InstanceLock lock(game.folder);
  if (lock.state() == snaplore::app::platform::InstanceLock::State::HeldElsewhere) {
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("Snaplore"),
        snaplore::app::qt::NoticeText(snaplore::app::messages::AlreadyServed(game.folder)),
        QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
  }
  const auto processes = snaplore::app::platform::MakeSystemProcessList();
  const auto starter = snaplore::app::platform::MakeSystemProgramStarter();

  snaplore::app::qt::MainWindow window;
  snaplore::app::WindowLogic logic(game, window, *processes, *starter);
  window.Attach(logic);
  if (!window.Load()) return 0;
  QObject::connect(&window, &snaplore::app::qt::MainWindow::unloaded, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  window.ShowCentred();
  return QApplication::exec();
}
