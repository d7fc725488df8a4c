// The Linux program: the one window over the session logic.
#include <QApplication>

#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/qt/main_window.h"
#include "app/qt/window_icon.h"

int main(int argc, char** argv) {
  // Snaplore takes no command line: Qt sees the program name only.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Snaplore"));
  // The message boxes carry the window's icon too.
  QApplication::setWindowIcon(snaplore::qtapp::MakeWindowIcon());

  const auto processes = snaplore::platform::MakeSystemProcessList();
  const auto starter = snaplore::platform::MakeSystemProgramStarter();
  snaplore::qtapp::MainWindow window(*processes, *starter);
  if (window.Ended()) return 0;
  QObject::connect(&window, &snaplore::qtapp::MainWindow::unloaded, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  window.ShowCentred();
  return QApplication::exec();
}
