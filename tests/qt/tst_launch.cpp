// Start Morrowind through the window: its three messages as real message boxes,
// the start itself, and the watcher's critical error.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/messages.h"
#include "app/qt/main_window.h"
#include "qt_test_support.h"
#include "window_fixture.h"

using snaplore::app::qt::MainWindow;

Q_DECLARE_METATYPE(QMessageBox::Icon)

class LaunchTest : public qttest::WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() { QVERIFY(Fresh()); }
  void cleanup() { Close(); }

  void launch_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("album");
    QTest::addColumn<QByteArray>("snaplore");  // the section's lines
    QTest::addColumn<QString>("message");      // empty: the game starts
    QTest::addColumn<QString>("screenShotIndex");
    const QString game = "Morrowind.exe", plugin = "Data Files/Snaplore.esp",
                  tbPlugin = "Data Files/Snaplore_TB.esp", tribunal = "Data Files/Tribunal.esm";
    const QString noGame = "Morrowind.exe cannot be found in this folder.";
    const QString noPlugin = "The appropriate Snaplore ESP could not be found.";
    const QString full = "The currently selected album is full.";
    QTest::newRow("no game, no plugin") << QStringList{} << 1 << QByteArray() << noGame << "9";
    QTest::newRow("no game") << QStringList{plugin} << 1 << QByteArray() << noGame << "9";
    QTest::newRow("no plugin") << QStringList{game} << 1 << QByteArray() << noPlugin << "9";
    QTest::newRow("Tribunal without its plugin")
        << QStringList{game, plugin, tribunal} << 1 << QByteArray() << noPlugin << "9";
    QTest::newRow("album 3 full") << QStringList{game, plugin} << 3
                                  << QByteArray("Album3Index=25\r\n") << full << "9";
    QTest::newRow("album 3 over full")
        << QStringList{game, plugin} << 3 << QByteArray("Album3Index=30\r\n") << full << "9";
    QTest::newRow("album 2 at 3") << QStringList{game, plugin} << 2
                                  << QByteArray("Album2Index=3\r\n") << QString() << "28";
    QTest::newRow("album 4 without key")
        << QStringList{game, plugin} << 4 << QByteArray() << QString() << "75";
    QTest::newRow("album 1 at 24")
        << QStringList{game, plugin} << 1 << QByteArray("Album1Index=24\r\n") << QString() << "24";
    QTest::newRow("Tribunal with its plugin")
        << QStringList{game, tbPlugin, tribunal} << 1 << QByteArray() << QString() << "0";
  }
  void launch() {
    QFETCH(QStringList, files);
    QFETCH(int, album);
    QFETCH(QByteArray, snaplore);
    QFETCH(QString, message);
    QFETCH(QString, screenShotIndex);
    for (const QString& file : files) folder_->Write(file, "x");
    // EverRun set: no first-run values overwrite the album's index.
    MainWindow& w =
        Open("[General]\r\nScreen Shot Index=9\r\n[Snaplore]\r\nEverRun=1\r\n" + snaplore);
    const QByteArray before = folder_->Ini();
    QTest::mouseClick(Get<QRadioButton>(("optAlbum" + std::to_string(album)).c_str()),
                      Qt::LeftButton);

    qttest::MessageAnswerer answerer;
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);
    QVERIFY(!w.Ended());
    if (message.isEmpty()) {
      QCOMPARE(answerer.seen.size(), std::size_t{0});
      QCOMPARE(starter_.started.size(), std::size_t{1});
      const QString started = QString::fromStdString(starter_.started[0]);
      QVERIFY2(started.endsWith(QStringLiteral("\\Morrowind.exe")), qPrintable(started));
      QVERIFY(started.startsWith(folder_->path()));
      QCOMPARE(QString::fromStdString(folder_->Value("General", "Screen Shot Index")),
               screenShotIndex);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, 20000);
    const qttest::SeenMessage& seen = answerer.seen[0];
    QCOMPARE(seen.text.section('\n', 0, 0), message);
    // The lines after it name the folder, with this platform's separators.
    QVERIFY2(seen.text.section('\n', 1).contains(folder_->path()), qPrintable(seen.text));
    QVERIFY2(!seen.text.contains('\\'), qPrintable(seen.text));
    QCOMPARE(seen.title, QStringLiteral("Snaplore"));
    // A full album is a warning; a missing file, an error.
    QCOMPARE(seen.icon, message == QLatin1String(snaplore::app::messages::kAlbumFull)
                            ? QMessageBox::Warning
                            : QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(!seen.modal);
    QVERIFY(starter_.started.empty());
    QCOMPARE(folder_->Ini(), before);  // nothing written
    // The window goes on; the player may mend the cause and press Start again.
    QVERIFY(w.isVisible());
    folder_->Write("Morrowind.exe", "x");
    folder_->Write("Data Files/Snaplore.esp", "x");
    folder_->Write("Data Files/Snaplore_TB.esp", "x");
    QTest::mouseClick(Get<QRadioButton>("optAlbum2"), Qt::LeftButton);
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);
    QCOMPARE(starter_.started.size(), std::size_t{1});
  }

  // The process list cannot be taken: the critical error, then the end once
  // the player has closed it.
  void criticalError() {
    processes_.fails = true;
    MainWindow& w = Open("[Snaplore]\r\nAlbum1Index=3\r\n");
    const QByteArray before = folder_->Ini();
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    w.Tick();
    QVERIFY(w.Ended());
    // The window stays with its notice, and nothing runs any more.
    QVERIFY(w.isVisible());
    QVERIFY(!w.Timer1().isActive());
    QCOMPARE(w.Notices().size(), std::size_t{1});
    QCOMPARE(unloaded.count(), 0);  // the program waits for the notice
    qttest::MessageAnswerer answerer;
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, 20000);
    const qttest::SeenMessage& seen = answerer.seen[0];
    QCOMPARE(seen.text,
             QStringLiteral("Snaplore encountered a critical error and needs to close."));
    QCOMPARE(seen.title, QStringLiteral("Critical Error"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, 20000);
    QVERIFY(!w.isVisible());
    QCOMPARE(folder_->Ini(), before);
  }

  // A notice holds nothing: Timer1 runs the watcher while it is open, the
  // session's end is stored with it open, and the program ends when the last
  // notice is closed.
  void noticeHoldsNothing() {
    folder_->Write("Morrowind.exe", "x");
    folder_->Write("Data Files/Snaplore.esp", "x");
    MainWindow& w = Open(
        "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Index=3\r\n[Snaplore]\r\nEverRun=1\r\n"
        "Album1Index=3\r\n");
    // A game runs that the watcher has not seen yet: Start says so in a notice.
    processes_.names = {"Morrowind.exe"};
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);
    QCOMPARE(w.Notices().size(), std::size_t{1});
    QVERIFY(w.Notices()[0]->isVisible());
    QVERIFY(!w.Notices()[0]->isModal());
    QVERIFY(w.Notices()[0]->text().startsWith(QStringLiteral("Morrowind is already running.")));
    QVERIFY(starter_.started.empty());
    // Timer1 ticks meanwhile: the game is seen, then it ends and the count is stored.
    w.Timer1().setInterval(10);
    w.Timer1().start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Logic().GameRunning(), 20000);
    QCOMPARE(w.windowTitle(), QStringLiteral("Snaplore - Album 1: 3 of 25"));
    folder_->WriteIni(
        "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Index=5\r\n[Snaplore]\r\nEverRun=1\r\n"
        "Album1Index=3\r\n");
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    processes_.names.clear();
    QTRY_VERIFY_WITH_TIMEOUT(w.Ended(), 20000);
    QCOMPARE(QString::fromStdString(folder_->Value("Snaplore", "Album1Index")),
             QStringLiteral("5"));
    QVERIFY(!w.Timer1().isActive());
    // The notice stays for the player to read, with the window; the program
    // waits for it.
    QCOMPARE(w.Notices().size(), std::size_t{1});
    QVERIFY(w.Notices()[0]->isVisible());
    QTest::qWait(50);
    QCOMPARE(unloaded.count(), 0);
    const int walks = processes_.walks;
    QVERIFY(w.isVisible());
    w.Notices()[0]->button(QMessageBox::Ok)->click();
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, 20000);
    QVERIFY(!w.isVisible());
    QCOMPARE(processes_.walks, walks);  // no tick after the end
  }

  // Start while the game runs: no second game, the counter untouched.
  void startWhileTheGameRuns() {
    folder_->Write("Morrowind.exe", "x");
    folder_->Write("Data Files/Snaplore.esp", "x");
    MainWindow& w = Open(
        "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Index=3\r\n[Snaplore]\r\nEverRun=1\r\n");
    processes_.names = {"Morrowind.exe"};
    w.Tick();
    QVERIFY(w.Logic().GameRunning());
    folder_->WriteIni(
        "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Index=7\r\n[Snaplore]\r\nEverRun=1\r\n");
    const QByteArray before = folder_->Ini();
    qttest::MessageAnswerer answerer;
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, 20000);
    QCOMPARE(answerer.seen[0].text.section('\n', 0, 0),
             QStringLiteral("Morrowind is already running."));
    QVERIFY(starter_.started.empty());
    QCOMPARE(folder_->Ini(), before);
    QVERIFY(!w.Ended());
  }
};

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
