// Sessions with the Linux stand-in run headless (--control): the game's
// screenshots switched on, the session following Clear Album and Set Index to
// another album, a Morrowind.ini that the game holds empty, old screenshots in
// the counter's way, Loop Pictures with screenshots numbered past the album's
// end, and a Morrowind.ini that takes no write. The real process list and
// program start; the test drives Timer1's tick itself.
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/qt/main_window.h"
#include "qt_test_support.h"

using snaplore::app::qt::MainWindow;

namespace {

constexpr int kLong = 30000;  // ms; every wait ends as soon as its condition holds
const QByteArray kStandinOptions = "--control control.txt --log standin.log --size 320x200";

using qttest::BookArt;
using qttest::Ini;
using qttest::Shot;
using qttest::SmallBmp;
using qttest::StockIni;
using qttest::Texture;

// A screenshot's copy in the archive folder, the serial-th of its number.
QString Kept(int number, int serial) {
  return QStringLiteral("Screenshots/ScreenShot %1_%2.bmp").arg(number).arg(serial);
}
// The notice's lines.
QStringList Lines(const QString& text) { return text.split('\n'); }

// A screenshot that a game played without Snaplore left in the game folder.
QByteArray OldScreenshot(int number) {
  return SmallBmp() + "left over " + QByteArray::number(number);
}

}  // namespace

class GameSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<qttest::GameFolder> folder_;
  std::unique_ptr<snaplore::app::platform::ProcessList> system_;
  std::unique_ptr<qttest::OwnGameOnly> processes_;
  std::unique_ptr<snaplore::app::platform::ProgramStarter> starter_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<snaplore::app::WindowLogic> logic_;
  std::unique_ptr<QProcess> outside_;  // a game that the player started without Snaplore

  // The game folder with the stand-in as Morrowind.exe and the plugin.
  void SetUpGame(const QByteArray& ini) {
    QVERIFY(folder_->SetUpGame(QStringLiteral(SNAPLORE_STANDIN), ini));
  }
  // The player starts the game without Snaplore; it is ready when this returns.
  void StartGameOutside() {
    outside_ = std::make_unique<QProcess>();
    outside_->setProcessEnvironment(qttest::StandinEnvironment(QString::fromUtf8(kStandinOptions)));
    outside_->setWorkingDirectory(folder_->path());
    outside_->start(folder_->path() + "/Morrowind.exe", {});
    QVERIFY(outside_->waitForStarted(kLong));
    QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("ready"), kLong);
  }
  // Morrowind.ini with or without its write permissions.
  void SettingsWritable(bool writable) {
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (writable) permissions |= QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(folder_->path() + "/Morrowind.ini", permissions));
  }
  // The window over the real process list and program start, shown, Timer1 stopped.
  MainWindow& Open() {
    system_ = snaplore::app::platform::MakeSystemProcessList();
    processes_ = std::make_unique<qttest::OwnGameOnly>(*system_, folder_->path());
    starter_ = snaplore::app::platform::MakeSystemProgramStarter();
    window_ = std::make_unique<MainWindow>();
    logic_ = std::make_unique<snaplore::app::WindowLogic>(
        folder_->game(), *window_, *processes_, *starter_,
        snaplore::app::WindowLogic::Threading::Caller);
    window_->Attach(*logic_);
    window_->Load();
    window_->Timer1().stop();
    window_->ShowCentred();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
    return *window_;
  }
  template <typename T>
  T* Get(const char* name) {
    return qobject_cast<T*>(window_->Control(name));
  }
  void Click(const char* name) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(window_->Control(name)), Qt::LeftButton);
  }
  // Start Morrowind, and ticks until the watcher has seen the game.
  void StartGame() {
    Click("cmdStart");
    QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("ready"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT((window_->Tick(), window_->Logic().GameRunning()), kLong);
  }
  // One screenshot, ticked until it is this picture.
  void ShotBecomes(int number) {
    folder_->Command("shot");
    QTRY_VERIFY_WITH_TIMEOUT(
        (window_->Tick(), folder_->Exists(Texture(number)) && folder_->Exists(BookArt(number)) &&
                              !folder_->Exists(Shot(number))),
        kLong);
    QVERIFY(folder_->Read(Texture(number)).startsWith("BM"));
  }
  // The game quits; Snaplore stores the album and ends.
  void QuitGame() {
    folder_->Command("quit");
    QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("quit"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT((window_->Tick(), window_->Ended()), kLong);
  }

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() {
    folder_ = std::make_unique<qttest::GameFolder>();
    QVERIFY(folder_->valid());
    qputenv("SNAPLORE_STANDIN", kStandinOptions);
  }
  void cleanup() {
    // Whatever happened, the stand-in goes before its folder.
    folder_->Command("quit");
    QTRY_VERIFY_WITH_TIMEOUT(
        folder_->LogLines().contains("quit") || !folder_->LogLines().contains("started"), kLong);
    qunsetenv("SNAPLORE_STANDIN");
    if (folder_->Exists(QStringLiteral("Morrowind.ini"))) SettingsWritable(true);
    if (outside_) QTRY_COMPARE_WITH_TIMEOUT(outside_->state(), QProcess::NotRunning, kLong);
    outside_.reset();
    window_.reset();
    logic_.reset();
    processes_.reset();
    folder_.reset();
  }

  // Start Morrowind switches the screenshots on whenever they are off, on the
  // first run and on any later one.
  void startSwitchesTheScreenshotsOn_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("count");
    QTest::newRow("the game's stock Morrowind.ini") << StockIni() << 0;
    QTest::newRow("EverRun=1, screenshots off") << Ini("0", "Album1Index=3\r\n") << 3;
  }
  void startSwitchesTheScreenshotsOn() {
    QFETCH(QByteArray, ini);
    QFETCH(int, count);
    QVERIFY(ini.contains("\r\nScreen Shot Enable=0\r\n"));
    SetUpGame(ini);
    Open();
    qttest::MessageAnswerer answerer;
    StartGame();
    QCOMPARE(folder_->Value("General", "Screen Shot Enable"), std::string("1"));
    ShotBecomes(count);
    QVERIFY(!folder_->LogLines().contains("noshot"));
    QuitGame();
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::to_string(count + 1));
    QCOMPARE(answerer.seen.size(), std::size_t{0});
  }

  // A game started elsewhere with the screenshots off takes none: one notice,
  // and the screenshots are on for the game's next start.
  void gameStartedOutsideWithTheScreenshotsOff() {
    SetUpGame(Ini("0", "Album1Index=2\r\n"));
    StartGameOutside();

    MainWindow& window = Open();
    qttest::MessageAnswerer answerer;
    QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), !answerer.seen.empty()), kLong);
    QCOMPARE(answerer.seen[0].text.section('\n', 0, 0),
             QStringLiteral("Morrowind's screenshots were switched off. Snaplore has switched "
                            "them on, from the game's next start."));
    QCOMPARE(folder_->Value("General", "Screen Shot Enable"), std::string("1"));

    folder_->Command("shot");
    QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), folder_->LogLines().contains("noshot")), kLong);
    QuitGame();
    QTRY_COMPARE_WITH_TIMEOUT(outside_->state(), QProcess::NotRunning, kLong);
    QCOMPARE(answerer.seen.size(), std::size_t{1});
    QVERIFY(!folder_->Exists(Shot(2)));
    QVERIFY(!folder_->Exists(Texture(2)));
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("2"));
    QCOMPARE(folder_->Value("General", "Screen Shot Enable"), std::string("1"));
  }

  // Clear Album or Set Index on another album during the game: album 1 is
  // stored with the picture made in it, and the session goes on in the album
  // selected, with Loop Pictures or without.
  void theSessionFollowsToAnotherAlbum_data() {
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("album");
    QTest::addColumn<QString>("typed");  // empty: Clear Album, else Set Index with it
    QTest::addColumn<int>("next");       // the number of the next picture
    QTest::addColumn<int>("count");      // the album's count at the end
    QTest::newRow("Clear Album 3") << false << 3 << QString() << 50 << 1;
    QTest::newRow("Clear Album 3, Loop Pictures") << true << 3 << QString() << 50 << 1;
    QTest::newRow("Set Index 3 on album 2") << false << 2 << QStringLiteral("3") << 28 << 4;
    QTest::newRow("Set Index 3 on album 2, Loop Pictures")
        << true << 2 << QStringLiteral("3") << 28 << 4;
  }
  void theSessionFollowsToAnotherAlbum() {
    QFETCH(bool, loop);
    QFETCH(int, album);
    QFETCH(QString, typed);
    QFETCH(int, next);
    QFETCH(int, count);
    SetUpGame(Ini("1", "Album1Index=5\r\nAlbum2Index=1\r\nAlbum3Index=7\r\n"));
    MainWindow& window = Open();
    qttest::MessageAnswerer answerer;
    if (loop) Click("chkTwo");
    QCOMPARE(Get<QCheckBox>("chkTwo")->isChecked(), loop);
    StartGame();
    ShotBecomes(5);
    QTRY_COMPARE_WITH_TIMEOUT((window.Tick(), window.windowTitle()),
                              QStringLiteral("Snaplore - Album 1: 6 of 25"), kLong);

    const QByteArray option = "optAlbum" + QByteArray::number(album);
    Click(option.constData());
    QVERIFY(Get<QRadioButton>(option.constData())->isChecked());
    if (typed.isEmpty()) {
      Click("cmdClear");
    } else {
      auto* box = Get<QLineEdit>("txtIndex");
      box->selectAll();
      QTest::keyClicks(box, typed);
      QCOMPARE(box->text(), typed);
      Click("cmdSetIndex");
    }
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::to_string(next));
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("6"));

    ShotBecomes(next);
    QVERIFY(!window.Ended());
    QVERIFY(!folder_->Exists(Texture(6)));
    QuitGame();
    QCOMPARE(folder_->Value("Snaplore", "Album" + std::to_string(album) + "Index"),
             std::to_string(count));
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("6"));
    QCOMPARE(answerer.seen.size(), std::size_t{0});
  }

  // Whatever points the counter at a number first moves every screenshot that
  // it can reach from there to the album's end out of the game's way: into
  // Screenshots, unconverted, told once. The game's next screenshot of that
  // number becomes the picture, and the old one stays as it was.
  void theScreenshotsInTheCountersWayAreKeptAside_data() {
    QTest::addColumn<QString>("how");  // what points the counter
    QTest::addColumn<QByteArray>("snaplore");
    QTest::addColumn<int>("counter");  // "Screen Shot Index" before
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("next");  // the number of the next picture
    QTest::newRow("Start Morrowind") << "start" << QByteArray("Album1Index=3\r\n") << 0
                                     << QList<int>{1, 3, 7, 25} << QList<int>{3, 7} << 3;
    QTest::newRow("a game started without Snaplore")
        << "outside" << QByteArray("Album1Index=2\r\n") << 60 << QList<int>{2, 60} << QList<int>{2}
        << 2;
    QTest::newRow("Clear Album 3 during the game")
        << "clear" << QByteArray("Album1Index=5\r\nAlbum3Index=7\r\n") << 0
        << QList<int>{50, 52, 75} << QList<int>{50, 52} << 50;
    QTest::newRow("Set Index 3 on album 2 during the game")
        << "setindex" << QByteArray("Album1Index=5\r\nAlbum2Index=1\r\n") << 0
        << QList<int>{27, 28, 49} << QList<int>{28, 49} << 28;
    QTest::newRow("a Loop Pictures restart") << "loop" << QByteArray("Album1Index=24\r\n") << 0
                                             << QList<int>{0, 5} << QList<int>{0, 5} << 0;
  }
  void theScreenshotsInTheCountersWayAreKeptAside() {
    QFETCH(QString, how);
    QFETCH(QByteArray, snaplore);
    QFETCH(int, counter);
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, kept);
    QFETCH(int, next);
    SetUpGame(
        Ini("1", snaplore)
            .replace("Screen Shot Index=0", "Screen Shot Index=" + QByteArray::number(counter)));
    for (int number : left) folder_->Write(Shot(number), OldScreenshot(number));
    if (how == "outside") StartGameOutside();
    MainWindow& window = Open();
    qttest::MessageAnswerer answerer;
    if (how == "outside") {
      QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), window.Logic().GameRunning()), kLong);
    } else {
      if (how == "loop") Click("chkTwo");
      StartGame();
    }
    if (how == "clear" || how == "setindex") {
      ShotBecomes(5);
      QVERIFY(answerer.seen.empty());
      const QByteArray option = how == "clear" ? "optAlbum3" : "optAlbum2";
      Click(option.constData());
      if (how == "setindex") {
        auto* box = Get<QLineEdit>("txtIndex");
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("3"));
        Click("cmdSetIndex");
      } else {
        Click("cmdClear");
      }
    } else if (how == "loop") {
      ShotBecomes(24);
      QTRY_COMPARE_WITH_TIMEOUT((window.Tick(), folder_->Value("General", "Screen Shot Index")),
                                std::string("0"), kLong);
    }
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::to_string(next));

    // Told once, with the numbers and the folder they are in.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, kLong);
    QStringList numbers;
    for (int number : kept) numbers << QString::number(number);
    const QStringList told = Lines(answerer.seen[0].text);
    QCOMPARE(told.size(), 2);
    QVERIFY2(
        told[0].contains((kept.size() == 1 ? "(number " : "(numbers ") + numbers.join(", ") + ")"),
        qPrintable(told[0]));
    QVERIFY2(told[0].contains("unconverted"), qPrintable(told[0]));
    QCOMPARE(told[1], folder_->path() + "/Screenshots");
    for (int number : left) {
      if (kept.contains(number)) {
        QVERIFY2(!folder_->Exists(Shot(number)), qPrintable(Shot(number)));
        QCOMPARE(folder_->Read(Kept(number, 0)), OldScreenshot(number));
        // Unconverted: no picture, or Clear Album's blank one.
        QVERIFY2(!folder_->Exists(Texture(number)) || folder_->Read(Texture(number)) == SmallBmp(),
                 qPrintable(Texture(number)));
      } else {
        QCOMPARE(folder_->Read(Shot(number)), OldScreenshot(number));  // out of the counter's way
      }
    }

    // The game's next screenshot takes the number and becomes its picture.
    ShotBecomes(next);
    QVERIFY(folder_->Exists(Kept(next, 1)));
    QCOMPARE(folder_->Read(Kept(next, 0)), OldScreenshot(next));
    QVERIFY(folder_->Read(Kept(next, 1)) != OldScreenshot(next));
    QuitGame();
    QCOMPARE(answerer.seen.size(), std::size_t{1});
  }

  // Screenshots that the game numbered past the album's end before the next
  // tick: with Loop Pictures they become the album's first pictures (25 its
  // picture 0, 26 its picture 1) and the counter is set past them; without it
  // they stay in the game folder, and the full album ends Snaplore.
  void theShotsPastTheAlbumsEnd_data() {
    QTest::addColumn<bool>("loop");
    QTest::newRow("Loop Pictures") << true;
    QTest::newRow("without Loop Pictures") << false;
  }
  void theShotsPastTheAlbumsEnd() {
    QFETCH(bool, loop);
    SetUpGame(Ini("1", "Album1Index=24\r\n"));
    MainWindow& window = Open();
    qttest::MessageAnswerer answerer;
    if (loop) Click("chkTwo");
    StartGame();
    // Three screenshots, and no tick between them.
    for (int i = 0; i < 3; ++i) folder_->Command("shot");
    QTRY_VERIFY_WITH_TIMEOUT(!folder_->LogLines().filter(QStringLiteral("shot 26 ")).isEmpty(),
                             kLong);
    const QByteArray shot25 = folder_->Read(Shot(25));
    const QByteArray shot26 = folder_->Read(Shot(26));
    QVERIFY(shot25.startsWith("BM") && shot26.startsWith("BM") && shot25 != shot26);

    if (!loop) {
      QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), window.Ended()), kLong);
      QVERIFY(folder_->Exists(Texture(24)));
      QCOMPARE(folder_->Read(Shot(25)), shot25);
      QCOMPARE(folder_->Read(Shot(26)), shot26);
      for (int number : {0, 1, 25, 26}) QVERIFY(!folder_->Exists(Texture(number)));
      QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("25"));
      QCOMPARE(answerer.seen.size(), std::size_t{0});
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        (window.Tick(), folder_->Exists(Texture(0)) && folder_->Exists(Texture(1)) &&
                            folder_->Exists(Texture(24))),
        kLong);
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("2"));
    QCOMPARE(folder_->Read(Kept(0, 0)), shot25);
    QCOMPARE(folder_->Read(Kept(1, 0)), shot26);
    for (int number : {0, 1, 25, 26}) QVERIFY(!folder_->Exists(Shot(number)));
    QVERIFY(!folder_->Exists(Texture(25)));
    QTRY_COMPARE_WITH_TIMEOUT((window.Tick(), window.windowTitle()),
                              QStringLiteral("Snaplore - Album 1: 2 of 25"), kLong);
    ShotBecomes(2);
    QVERIFY2(folder_->LogLines().filter(QRegularExpression("^shot [01] ")).isEmpty(),
             "the game never numbered 0 or 1");
    QuitGame();
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("3"));
    QCOMPARE(answerer.seen.size(), std::size_t{0});
  }

  // Morrowind.ini read-only when the count is stored, at the game's end or on
  // Exit during the game: tried again, then told with the album, the count
  // and the file; Snaplore ends when the notice is closed.
  void aCountThatCannotBeStoredIsTold_data() {
    QTest::addColumn<bool>("exit");
    QTest::newRow("the game's end") << false;
    QTest::newRow("Exit during the game") << true;
  }
  void aCountThatCannotBeStoredIsTold() {
    QFETCH(bool, exit);
    SetUpGame(Ini("1", "Album1Index=5\r\n"));
    MainWindow& window = Open();
    QSignalSpy unloaded(&window, &MainWindow::unloaded);
    StartGame();
    ShotBecomes(5);
    const QByteArray before = folder_->Ini();
    SettingsWritable(false);
    if (exit) {
      Click("cmdExit");
    } else {
      folder_->Command("quit");
      QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("quit"), kLong);
      QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), window.Ended()), kLong);
    }
    QVERIFY(window.Ended());
    QCOMPARE(window.Notices().size(), std::size_t{1});
    const QString settings = folder_->path() + "/Morrowind.ini";
    // The reason, and the file alone on the last line.
    const QStringList told = Lines(qttest::Written(*window.Notices()[0]));
    QCOMPARE(told.size(), 2);
    QVERIFY2(told[0].startsWith("Album 1's count, 6 of 25, could not be stored: it is read-only."),
             qPrintable(told[0]));
    QVERIFY2(told[0].contains("select album 1, type 6 and press Set Index"), qPrintable(told[0]));
    QCOMPARE(told[1], settings);
    QCOMPARE(folder_->Ini(), before);
    QCOMPARE(unloaded.count(), 0);  // Snaplore waits for its notice
    QCOMPARE(folder_->LogLines().contains("quit"), !exit);

    window.Notices()[0]->button(QMessageBox::Ok)->click();
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, kLong);
  }

  // A Morrowind.ini that is read-only from the start is told when the game is
  // first seen and Snaplore's first write does not take, while the game runs.
  void aSettingsFileReadOnlyFromTheStartIsToldWhenTheGameIsSeen() {
    SetUpGame(Ini("1", "Album1Index=2\r\n").replace("Screen Shot Index=0", "Screen Shot Index=60"));
    SettingsWritable(false);
    const QByteArray before = folder_->Ini();
    StartGameOutside();
    MainWindow& window = Open();
    QSignalSpy unloaded(&window, &MainWindow::unloaded);
    // Told at the tick that first sees the game.
    for (QDeadlineTimer bound(kLong); !window.Logic().GameRunning() && !bound.hasExpired();) {
      QVERIFY(window.Notices().empty());
      window.Tick();
      if (!window.Logic().GameRunning()) QTest::qWait(50);
    }
    QVERIFY(window.Logic().GameRunning());
    QCOMPARE(window.Notices().size(), std::size_t{1});
    const QString settings = folder_->path() + "/Morrowind.ini";
    const QStringList told = Lines(qttest::Written(*window.Notices()[0]));
    QCOMPARE(told.size(), 2);
    QVERIFY2(told[0].startsWith("Snaplore could not write Morrowind's settings: it is read-only."),
             qPrintable(told[0]));
    QCOMPARE(told[1], settings);
    QVERIFY(!window.Ended());
    QVERIFY(!folder_->LogLines().contains("quit"));
    QCOMPARE(folder_->Ini(), before);
  }

  // The game holds Morrowind.ini empty while the watcher reads it: a screenshot
  // left in the game folder from an earlier session stays where it is, and the
  // next screenshot becomes its picture.
  void anEmptyReadLeavesALeftOverAlone() {
    SetUpGame(Ini("1", "Album1Index=4\r\n"));
    folder_->Write(Shot(2), SmallBmp());
    MainWindow& window = Open();
    qttest::MessageAnswerer answerer;
    StartGame();

    folder_->Command("blank 3000");
    // Ticks until one ran wholly while the file was empty, then until it is back.
    bool tickedOnEmpty = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const bool before = folder_->Ini().isEmpty();
          window.Tick();
          tickedOnEmpty = tickedOnEmpty || (before && folder_->Ini().isEmpty());
          return tickedOnEmpty;
        }(),
        kLong);
    QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), !folder_->Ini().isEmpty()), kLong);
    for (int i = 0; i < 3; ++i) window.Tick();
    QVERIFY(!folder_->Exists(Texture(2)));

    ShotBecomes(4);
    QuitGame();
    QCOMPARE(folder_->Read(Shot(2)), SmallBmp());
    QVERIFY(!folder_->Exists(Texture(2)));
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("5"));
  }
};

QTEST_MAIN(GameSessionTest)
#include "tst_game_session.moc"
