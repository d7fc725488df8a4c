// Start Morrowind through the window: its three messages as real message boxes,
// the start itself, and the watcher's critical error.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/qt/main_window.h"
#include "qt_test_support.h"
#include "window_fixture.h"

using snaplore::qtapp::MainWindow;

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
    QTest::newRow("album 3 full") << QStringList{game, plugin} << 3 << QByteArray("Album3Index=25\r\n") << full << "9";
    QTest::newRow("album 3 over full")
        << QStringList{game, plugin} << 3 << QByteArray("Album3Index=30\r\n") << full << "9";
    QTest::newRow("album 2 at 3") << QStringList{game, plugin} << 2 << QByteArray("Album2Index=3\r\n") << QString()
                                  << "28";
    QTest::newRow("album 4 without key") << QStringList{game, plugin} << 4 << QByteArray() << QString() << "75";
    QTest::newRow("album 1 at 24") << QStringList{game, plugin} << 1 << QByteArray("Album1Index=24\r\n")
                                   << QString() << "24";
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
    MainWindow& w = Open("[General]\r\nScreen Shot Index=9\r\n[Snaplore]\r\nEverRun=1\r\n" + snaplore);
    const QByteArray before = folder_->Ini();
    QTest::mouseClick(Get<QRadioButton>(("optAlbum" + std::to_string(album)).c_str()), Qt::LeftButton);

    qttest::MessageAnswerer answerer;
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);
    QVERIFY(!w.Ended());
    if (message.isEmpty()) {
      QCOMPARE(answerer.seen.size(), std::size_t{0});
      QCOMPARE(starter_.started.size(), std::size_t{1});
      const QString started = QString::fromStdString(starter_.started[0]);
      QVERIFY2(started.endsWith(QStringLiteral("\\Morrowind.exe")), qPrintable(started));
      QVERIFY(started.startsWith(folder_->path()));
      QCOMPARE(QString::fromStdString(folder_->Value("General", "Screen Shot Index")), screenShotIndex);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, 20000);
    const qttest::SeenMessage& seen = answerer.seen[0];
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.title, QStringLiteral("Snaplore"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.modal);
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

  // The process list cannot be taken: the critical error, then the end.
  void criticalError() {
    processes_.fails = true;
    MainWindow& w = Open("[Snaplore]\r\nAlbum1Index=3\r\n");
    const QByteArray before = folder_->Ini();
    qttest::MessageAnswerer answerer;
    w.Tick();
    QCOMPARE(answerer.seen.size(), std::size_t{1});
    const qttest::SeenMessage& seen = answerer.seen[0];
    QCOMPARE(seen.text, QStringLiteral("Snaplore encountered a critical error and needs to close."));
    QCOMPARE(seen.title, QStringLiteral("Critical Error"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(w.Ended());
    QVERIFY(!w.isVisible());
    QVERIFY(!w.Timer1().isActive());
    QCOMPARE(folder_->Ini(), before);
  }

  // While a message box is open, Timer1 goes on ticking but the watcher does
  // not run, and the close box does not end the program under the box.
  void messageBoxHoldsTheWatcher() {
    MainWindow& w = Open({});
    w.Timer1().start();
    int walksWhileOpen = -1;
    bool closedUnderTheBox = true;
    QTimer::singleShot(0, this, [&] {
      // Runs inside the box's own event loop.
      QTimer::singleShot(2500, this, [&] {
        walksWhileOpen = processes_.walks;
        w.close();
        closedUnderTheBox = w.Ended();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
      });
    });
    QTest::mouseClick(Get<QPushButton>("cmdStart"), Qt::LeftButton);  // no game: a message
    QCOMPARE(walksWhileOpen, 0);
    QVERIFY(!closedUnderTheBox);
    QVERIFY(!w.Ended());
    // After the box the ticks run the watcher again.
    QTRY_VERIFY_WITH_TIMEOUT(processes_.walks > 0, 20000);
  }
};

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
