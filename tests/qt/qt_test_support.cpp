#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "files/file_io.h"
#include "settings/settings_file.h"

namespace qttest {

GameFolder::GameFolder() : game_{dir_.path().toStdString(), snaplore::files::SystemFileSystem()} {}

GameFolder::~GameFolder() = default;

void GameFolder::Write(const QString& relative, const QByteArray& bytes) const {
  const QString full = dir_.filePath(relative);
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// An empty result can mean a missing file, one that cannot be opened, or one that holds nothing;
// Exists tells the first case apart.
QByteArray GameFolder::Read(const QString& relative) const {
  QFile file(dir_.filePath(relative));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool GameFolder::Exists(const QString& relative) const {
  return QFileInfo(dir_.filePath(relative)).isFile();
}

std::string GameFolder::Value(std::string_view section, std::string_view key) const {
  return snaplore::settings::ReadProfileString(
      snaplore::files::SystemFileSystem(),
      dir_.filePath(QStringLiteral("Morrowind.ini")).toStdString(), section, key);
}

QStringList GameFolder::LogLines() const {
  QStringList lines;
  for (const QString& line : QString::fromUtf8(Read(QStringLiteral("standin.log"))).split('\n')) {
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines;
}

// Appends, so commands written earlier stay in the file until SetUpGame empties it.
void GameFolder::Command(const QByteArray& line) const {
  QFile control(path() + "/control.txt");
  if (control.open(QIODevice::Append)) control.write(line + "\n");
}

bool GameFolder::SetUpGame(const QString& standin, const QByteArray& ini) const {
  WriteIni(ini);
  const QString game = path() + "/Morrowind.exe";
  // QFile::copy refuses to overwrite, so a game left from an earlier call has to go first.
  QFile::remove(game);
  if (!QFile::copy(standin, game) ||
      !QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
    return false;
  }
  Write(QStringLiteral("Data Files/Morrowind.esm"), "master");
  Write(QStringLiteral("Data Files/Snaplore.esp"), "plugin");
  Write(QStringLiteral("Data Files/Textures/kel_tx_photo_orig.bmp"), SmallBmp());
  Write(QStringLiteral("control.txt"), "");
  return QDir(path()).mkpath(QStringLiteral("Data Files/BookArt"));
}

QByteArray SmallBmp() {
  QByteArray bmp("BM");
  // Appends the low bytes of v, lowest first, as BMP headers need: put(70, 4) gives 46 00 00 00 in
  // hex.
  auto put = [&](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // File size: 54 bytes of headers and 16 of pixels, two rows of 8.
  put(54 + 16, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(2, 4);
  put(2, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(16, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // Two 24-bit pixels take 6 bytes and a BMP row is padded to a multiple of 4, hence 8. The
  // explicit length keeps the zero bytes, at which a plain C string would end.
  for (int row = 0; row < 2; ++row) bmp += QByteArray("\x20\x40\x80\xA0\xC0\xE0\0\0", 8);
  return bmp;
}

QByteArray Ini(const QByteArray& enable, const QByteArray& snaplore) {
  return "[General]\r\nScreen Shot Enable=" + enable +
         "\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=0\r\n"
         "[Game Files]\r\nGameFile0=Morrowind.esm\r\nGameFile1=Snaplore.esp\r\n"
         "[Snaplore]\r\nEverRun=1\r\n" +
         snaplore;
}

QByteArray StockIni() {
  QFile file(QStringLiteral(SNAPLORE_TEST_DATA "/stock/Morrowind.ini"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Texture(int number) {
  return QStringLiteral("Data Files/Textures/kel_tx_photo_%1.bmp").arg(number);
}
QString BookArt(int number) {
  // Book art counts from 1 while textures count from 0: number 94 is "Photo 95.bmp" here but
  // kel_tx_photo_94.bmp in Texture.
  return QStringLiteral("Data Files/BookArt/Photo %1.bmp").arg(number + 1);
}
QString Shot(int number) { return QStringLiteral("ScreenShot %1.bmp").arg(number); }

QProcessEnvironment StandinEnvironment(const QString& options) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("SNAPLORE_STANDIN"));
  if (!options.isEmpty()) env.insert(QStringLiteral("SNAPLORE_STANDIN"), options);
  return env;
}

bool FakeProcesses::ForEachName(const std::function<bool(std::string_view)>& visit) {
  ++walks;
  // A failed walk is still counted in walks, but visits no name. A visitor that stops early is no
  // failure.
  if (fails) return false;
  for (const std::string& name : names) {
    if (!visit(name)) break;
  }
  return true;
}

snaplore::Status FakeStarter::Start(const std::string& path, const std::string&) {
  started.push_back(path);
  return snaplore::Status::Ok();
}

OwnGameOnly::OwnGameOnly(snaplore::app::platform::ProcessList& system, QString folder)
    : system_(system), folder_(std::move(folder)) {}

bool OwnGameOnly::ForEachName(const std::function<bool(std::string_view)>& visit) {
  constexpr std::string_view kGame = "Morrowind.exe";
  bool own = false, asked = false;
  return system_.ForEachName([&](std::string_view name) {
    if (name == kGame) {
      // RunsIn searches /proc, so its answer is kept for the rest of this walk, however many
      // processes bear the name. The next walk asks again.
      if (!asked) own = RunsIn(kGame, folder_);
      asked = true;
      if (!own) return true;  // someone else's game: passed over
    }
    return visit(name);
  });
}

bool OwnGameOnly::RunsIn(std::string_view name, const QString& folder) {
  const QString wanted = QDir(folder).canonicalPath();
  const QString game = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (const QString& pid :
       QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (pid.isEmpty() || !pid[0].isDigit()) continue;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != game)
      continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray line = stat.readAll();
      // The name stands in parentheses and may itself hold blanks or a ")", so the last one is
      // sought. In "12 (a) b) Z 1" the state letter is two places after it.
      const qsizetype close = line.lastIndexOf(')');
      if (close >= 0 && close + 2 < line.size() && line[close + 2] == 'Z') continue;  // ended
    }
    const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath();
    // The link of a process that has gone or may not be inspected resolves to an empty path, which
    // must not match a folder that does not exist.
    if (!cwd.isEmpty() && cwd == wanted) return true;
  }
  return false;
}

QString Written(const QMessageBox& box) {
  // Turns no-break spaces into plain ones and drops word joiners, so that tests can compare the
  // text as it reads.
  return box.text().replace(QChar::Nbsp, u' ').remove(QChar(0x2060));
}

MessageAnswerer::MessageAnswerer() {
  // A modal box runs its own event loop while its caller waits; the timer still fires there and
  // can close it.
  poll_.setInterval(10);
  connect(&poll_, &QTimer::timeout, this, &MessageAnswerer::Look);
  poll_.start();
}

void MessageAnswerer::Look() {
  // A modal box, or else the oldest notice on the screen that is not answered yet.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* candidate = qobject_cast<QMessageBox*>(widget);
      if (candidate && candidate->isVisible() && !answered_.contains(candidate)) {
        box = candidate;
        break;
      }
    }
  }
  if (!box || !box->isVisible()) return;
  answered_.insert(box);
  SeenMessage message;
  message.title = box->windowTitle();
  message.text = Written(*box);
  message.icon = box->icon();
  message.modal = box->isModal();
  for (QAbstractButton* button : box->buttons()) message.buttons << button->text().remove('&');
  // Recorded before the click, since closing the box may let the waiting test go on or destroy the
  // box.
  seen.push_back(message);
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  else box->reject();
}

}  // namespace qttest
