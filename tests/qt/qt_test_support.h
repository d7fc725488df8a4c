#pragma once
// Shared scaffolding of the window tests: a temporary game folder with the game
// value on it, fakes of the process list and the program starter, and a helper
// that answers the window's message boxes.
#include <QDir>
#include <QMessageBox>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "game/game.h"

namespace qttest {

// A fresh folder, removed at the end of the object's life, and the game on it.
class GameFolder {
 public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  bool valid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }
  // The game on this folder, as the program's main makes it.
  const snaplore::game::Game& game() const { return game_; }
  // A file under the folder ("/" separators), with its folders.
  void Write(const QString& relative, const QByteArray& bytes) const;
  QByteArray Read(const QString& relative) const;
  bool Exists(const QString& relative) const;
  // Morrowind.ini's text.
  void WriteIni(const QByteArray& text) const { Write(QStringLiteral("Morrowind.ini"), text); }
  QByteArray Ini() const { return Read(QStringLiteral("Morrowind.ini")); }
  // A value of Morrowind.ini as the game's settings functions read it; "" when missing.
  std::string Value(std::string_view section, std::string_view key) const;
  // The stand-in's log (standin.log), one event a line, trimmed: the Windows
  // one ends its lines with CR LF. Blank lines are passed over.
  QStringList LogLines() const;
  // One line appended to the stand-in's control file (control.txt).
  void Command(const QByteArray& line) const;
  // The folder as a session needs it: standin as a runnable Morrowind.exe,
  // Morrowind.esm and Snaplore.esp in Data Files, the blank texture, the
  // BookArt folder, an empty control.txt and Morrowind.ini with ini. False
  // when the stand-in could not be put in place.
  bool SetUpGame(const QString& standin, const QByteArray& ini) const;

 private:
  QTemporaryDir dir_;
  snaplore::game::Game game_;
};

// A 2 x 2, 24-bit BMP: a screenshot that converts.
QByteArray SmallBmp();
// A Morrowind.ini of a later run: the screenshots on (enable "1") or off, the
// counter at 0, the master in the list, and these lines of the [Snaplore] section.
QByteArray Ini(const QByteArray& enable, const QByteArray& snaplore);
// The game's own Morrowind.ini, as it comes with the game.
QByteArray StockIni();
// The files of picture number, under the game folder.
QString Texture(int number);
QString BookArt(int number);
QString Shot(int number);  // the game's screenshot

class FakeProcesses : public snaplore::app::platform::ProcessList {
 public:
  std::vector<std::string> names;
  bool fails = false;
  int walks = 0;
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override;
};

class FakeStarter : public snaplore::app::platform::ProgramStarter {
 public:
  std::vector<std::string> started;
  snaplore::Status Start(const std::string& path, const std::string& folder) override;
};

// The system's process list, except that a process of the game's name counts
// only while one of that name runs in this game folder: a game that another
// program started elsewhere on this machine is none of this test's business.
class OwnGameOnly : public snaplore::app::platform::ProcessList {
 public:
  OwnGameOnly(snaplore::app::platform::ProcessList& system, QString folder);
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override;
  // Whether a process of this name has its current directory in folder.
  static bool RunsIn(std::string_view name, const QString& folder);

 private:
  snaplore::app::platform::ProcessList& system_;
  QString folder_;
};

// This process's environment for a stand-in started from it: SNAPLORE_STANDIN
// holds options when they are given and is gone otherwise.
QProcessEnvironment StandinEnvironment(const QString& options);

// A box's text as the logic wrote it. The window shows a path alone on its line
// with no-break spaces and word joiners (NoticeText); this undoes them.
QString Written(const QMessageBox& box);

// One message box as the player saw it.
struct SeenMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool modal = false;
};

// Watches for message boxes, modal ones and the window's notices, while it
// lives and answers each with its OK button, after noting what it showed. It
// answers while the event loop runs (QTRY_..., qWait).
class MessageAnswerer : public QObject {
 public:
  MessageAnswerer();
  std::vector<SeenMessage> seen;

 private:
  void Look();
  QTimer poll_;
  QSet<QObject*> answered_;
};

}  // namespace qttest
