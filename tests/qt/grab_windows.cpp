// qt_grab_windows OUT_DIR: pictures of the Qt window in the states a player
// meets, for a developer to look at (scripts/grab-windows runs it; it is no
// test). Each scene lays out a game folder of its own under
// OUT_DIR/work/<scene>, opens the window over the real window logic with a fake
// process list (the game "runs" when the scene says so) and a starter that
// starts nothing, works the window as a player would, and writes
// OUT_DIR/<scene>.png: the window, or the notice it showed, with its caption
// drawn above it (the offscreen platform draws no frames). Run it with
// QT_QPA_PLATFORM=offscreen, and QT_FONT_DPI or QT_SCALE_FACTOR for another DPI.
// Exit status 1 when a scene did not reach its state; the pictures of the
// others are written all the same.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/qt/main_window.h"
#include "app/window_logic.h"
#include "files/file_io.h"
#include "game/game.h"
#include "qt_test_support.h"

namespace {

using snaplore::app::qt::MainWindow;

constexpr int kWaitMs = 15000;

QByteArray Ini(const QByteArray& snaplore, bool pluginListed = true) {
  QByteArray text =
      "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=ScreenShot\r\n"
      "Screen Shot Index=0\r\n[Game Files]\r\nGameFile0=Morrowind.esm\r\n";
  if (pluginListed) text += "GameFile1=Snaplore.esp\r\n";
  return text + "[Snaplore]\r\nEverRun=1\r\n" + snaplore;
}

// One scene: a game folder, the fakes and the window over them.
class Scene {
 public:
  Scene(const QString& outDir, const QString& name)
      : out_(outDir),
        name_(name),
        // A folder with blanks in its path, as a game installed under Program
        // Files has, so that the notices show how a path of several words wraps.
        folder_(outDir + "/work/" + name + "/Bethesda Softworks/Morrowind Game of the Year"),
        game_{folder_.toStdString(), snaplore::files::SystemFileSystem()} {
    QDir(outDir + "/work/" + name).removeRecursively();
    QDir().mkpath(folder_);
  }
  ~Scene() {
    for (QMessageBox* notice : window_ ? window_->Notices() : std::vector<QMessageBox*>{})
      notice->close();
    QFile::setPermissions(folder_ + "/Morrowind.ini", QFile::ReadOwner | QFile::WriteOwner);
    window_.reset();
    logic_.reset();
  }

  void Write(const QString& relative, const QByteArray& bytes) const {
    const QString full = folder_ + "/" + relative;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
  }
  QByteArray Read(const QString& relative) const {
    QFile file(folder_ + "/" + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The game's files: Morrowind.exe (never run), the master, the plugin, the
  // blank texture and Morrowind.ini.
  void SetUpGame(const QByteArray& ini) const {
    Write("Morrowind.exe", "stands for the game");
    Write("Data Files/Morrowind.esm", "master");
    Write("Data Files/Snaplore.esp", "plugin");
    Write("Data Files/Textures/kel_tx_photo_orig.bmp", qttest::SmallBmp());
    QDir().mkpath(folder_ + "/Data Files/BookArt");
    Write("Morrowind.ini", ini);
  }
  void SettingsReadOnly() const {
    QFile::setPermissions(folder_ + "/Morrowind.ini",
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  // The game takes a screenshot (bytes), numbered as its counter says, and
  // raises the counter, as it does.
  void Screenshot(const QByteArray& bytes) const {
    QByteArray ini = Read("Morrowind.ini");
    const QRegularExpression counter(QStringLiteral("Screen Shot Index=(\\d+)"));
    const QRegularExpressionMatch at = counter.match(QString::fromUtf8(ini));
    const int number = at.hasMatch() ? at.captured(1).toInt() : 0;
    Write(QStringLiteral("ScreenShot %1.bmp").arg(number), bytes);
    ini.replace("Screen Shot Index=" + QByteArray::number(number),
                "Screen Shot Index=" + QByteArray::number(number + 1));
    Write("Morrowind.ini", ini);
  }
  void GameRuns(bool runs) {
    processes_.names =
        runs ? std::vector<std::string>{"Morrowind.exe"} : std::vector<std::string>{};
  }

  // The window shown, Timer1 stopped: the scene ticks itself.
  MainWindow& Open() {
    window_ = std::make_unique<MainWindow>();
    logic_ = std::make_unique<snaplore::app::WindowLogic>(game_, *window_, processes_, starter_);
    window_->Attach(*logic_);
    window_->Load();
    window_->Timer1().stop();
    window_->ShowCentred();
    (void)QTest::qWaitForWindowExposed(window_.get());
    return *window_;
  }
  void Click(const char* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(window_->Control(control))) button->click();
    QApplication::processEvents();
  }
  void Type(const char* control, const QString& text) {
    QWidget* box = window_->Control(control);
    box->setFocus();
    QTest::keyClicks(box, text);
  }
  // Ticks once a tenth of a second until done holds; false when it never did.
  bool TickUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
      if (!window_->Ended()) window_->Tick();
      if (done()) return true;
      QTest::qWait(100);
    }
    return done();
  }
  bool StatusStartsWith(const QString& start) const {
    const auto* status = qobject_cast<QLabel*>(window_->Control("lblStatus"));
    const QString full = status->toolTip().isEmpty() ? status->text() : status->toolTip();
    return full.startsWith(start);
  }
  bool NoticeShown() const { return !window_->Notices().empty(); }

  // The window's picture, or that of its newest notice, as OUT_DIR/<scene><suffix>.png.
  bool GrabWindow(const QString& suffix = {}) { return Save(*window_, suffix); }
  bool GrabNotice(const QString& suffix = {}) {
    if (window_->Notices().empty()) return Failed("no notice was shown");
    QMessageBox* notice = window_->Notices().back();
    (void)QTest::qWaitForWindowExposed(notice);
    return Save(*notice, suffix);
  }
  bool Failed(const char* why) const {
    std::fprintf(stderr, "qt_grab_windows: %s: %s\n", qPrintable(name_), why);
    return false;
  }

 private:
  bool Save(QWidget& widget, const QString& suffix) const {
    QApplication::processEvents();
    const QPixmap body = widget.grab();
    const qreal ratio = body.devicePixelRatio();
    // The caption bar, one and a half lines of the widget's font high.
    const int bar = widget.fontMetrics().height() * 3 / 2;
    QPixmap framed(body.width(), body.height() + qRound(bar * ratio));
    framed.setDevicePixelRatio(ratio);
    framed.fill(QColor(0x2b, 0x3a, 0x55));
    QPainter painter(&framed);
    painter.drawPixmap(0, bar, body);
    painter.setPen(Qt::white);
    painter.setFont(widget.font());
    painter.drawText(QRect(6, 0, widget.width() - 12, bar), Qt::AlignLeft | Qt::AlignVCenter,
                     widget.windowTitle());
    painter.end();
    const QString file = out_ + "/" + name_ + suffix + ".png";
    if (!framed.save(file, "PNG")) return Failed("the picture could not be written");
    std::printf("%s\n", qPrintable(file));
    return true;
  }

  QString out_;
  QString name_;
  QString folder_;
  snaplore::game::Game game_;
  qttest::FakeProcesses processes_;
  qttest::FakeStarter starter_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<snaplore::app::WindowLogic> logic_;
};

// A session of album 4, 20 of its pictures made: the game started with Start
// Morrowind and seen by the watcher.
void StartAlbumFour(Scene& scene) {
  scene.SetUpGame(Ini("Album4Index=20\r\n"));
  scene.Open();
  scene.Click("optAlbum4");
  scene.Click("cmdStart");
  scene.GameRuns(true);
  (void)scene.TickUntil([&] { return scene.StatusStartsWith("Morrowind runs"); });
}

using SceneRun = std::function<bool(Scene&)>;
struct NamedScene {
  const char* name;
  SceneRun run;
};

const NamedScene kScenes[] = {
    {"waiting",
     [](Scene& s) {
       s.SetUpGame(Ini("Album1Index=7\r\nAlbum2Index=3\r\n"));
       s.Open();
       s.Click("optAlbum2");
       return s.StatusStartsWith("Waiting for Morrowind") ? s.GrabWindow()
                                                          : s.Failed("no waiting status");
     }},
    // A picture made, then a screenshot that is no picture: the status line's
    // longest texts, and the notice of the failure.
    {"session",
     [](Scene& s) {
       StartAlbumFour(s);
       s.Screenshot(qttest::SmallBmp());
       if (!s.TickUntil([&] { return s.StatusStartsWith("Picture 95 made"); }))
         return s.Failed("picture 95 was not made");
       bool ok = s.GrabWindow("-made");
       s.Screenshot("not a picture");
       if (!s.TickUntil([&] { return s.StatusStartsWith("Picture 96 waits"); }))
         return s.Failed("picture 96 did not wait");
       ok = s.GrabWindow("-waits") && ok;
       return s.TickUntil([&] { return s.NoticeShown(); }) && s.GrabNotice("-notice") && ok;
     }},
    // Information: a screenshot left where the counter points is kept aside.
    {"notice-kept",
     [](Scene& s) {
       s.SetUpGame(Ini("Album1Index=3\r\n"));
       s.Write("ScreenShot 3.bmp", qttest::SmallBmp());
       s.Open();
       s.Click("cmdStart");
       return s.GrabNotice();
     }},
    // Warning: the game runs without the plugin ticked in its list.
    {"notice-not-ticked",
     [](Scene& s) {
       s.SetUpGame(Ini("Album1Index=3\r\n", false));
       s.Open();
       s.GameRuns(true);
       return s.TickUntil([&] { return s.NoticeShown(); }) ? s.GrabNotice() : s.Failed("no notice");
     }},
    // Warning: a count that is no number.
    {"notice-not-a-count",
     [](Scene& s) {
       s.SetUpGame(Ini("Album1Index=3\r\n"));
       s.Open();
       s.Type("txtIndex", "12a");
       s.Click("cmdSetIndex");
       return s.GrabNotice();
     }},
    // Error: Clear Album with a read-only Morrowind.ini.
    {"notice-not-cleared",
     [](Scene& s) {
       s.SetUpGame(Ini("Album1Index=3\r\n"));
       s.SettingsReadOnly();
       s.Open();
       s.Click("cmdClear");
       return s.GrabNotice();
     }},
    // Error: no Morrowind.exe in the folder.
    {"notice-game-missing",
     [](Scene& s) {
       s.Write("Morrowind.ini", Ini(""));
       s.Open();
       s.Click("cmdStart");
       return s.GrabNotice();
     }},
    // Snaplore ends by itself: album 4 fills without Loop Pictures.
    {"notice-album-filled",
     [](Scene& s) {
       s.SetUpGame(Ini("Album4Index=24\r\n"));
       s.Open();
       s.Click("optAlbum4");
       s.Click("cmdStart");
       s.GameRuns(true);
       if (!s.TickUntil([&] { return s.StatusStartsWith("Morrowind runs"); }))
         return s.Failed("the session did not begin");
       s.Screenshot(qttest::SmallBmp());
       return s.TickUntil([&] { return s.NoticeShown(); }) ? s.GrabNotice() : s.Failed("no notice");
     }},
    // Snaplore ends by itself: the game has quit, and the count cannot be stored.
    {"notice-count-not-stored",
     [](Scene& s) {
       StartAlbumFour(s);
       s.Screenshot(qttest::SmallBmp());
       if (!s.TickUntil([&] { return s.StatusStartsWith("Picture 95 made"); }))
         return s.Failed("picture 95 was not made");
       s.SettingsReadOnly();
       s.GameRuns(false);
       return s.TickUntil([&] { return s.NoticeShown(); }) ? s.GrabNotice() : s.Failed("no notice");
     }},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qt_grab_windows OUT_DIR [SCENE...]\n");
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  // The game folder's path is a full one, as in every game.
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QStringList only = QApplication::arguments().mid(2);
  int failed = 0;
  for (const NamedScene& named : kScenes) {
    if (!only.isEmpty() && !only.contains(QString::fromLatin1(named.name))) continue;
    Scene scene(out, QString::fromLatin1(named.name));
    if (!named.run(scene)) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
