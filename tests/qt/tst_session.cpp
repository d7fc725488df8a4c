// A whole session with the real process list, the real program start and the
// Linux stand-in: Start, screenshots converted, the game quits, the index is
// stored, the window closes. The test drives Timer1's tick itself.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/qt/main_window.h"
#include "qt_test_support.h"

using snaplore::qtapp::MainWindow;

class SessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<qttest::GameFolder> folder_;

  QStringList LogLines() {
    return QString::fromUtf8(folder_->Read("standin.log")).split('\n', Qt::SkipEmptyParts);
  }
  void Command(const QByteArray& line) {
    QFile control(folder_->path() + "/control.txt");
    if (control.open(QIODevice::Append)) control.write(line + "\n");
  }

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() {
    folder_ = std::make_unique<qttest::GameFolder>();
    QVERIFY(folder_->valid());
  }
  void cleanup() {
    // Whatever happened, the stand-in goes.
    Command("quit");
    QTRY_VERIFY_WITH_TIMEOUT(LogLines().contains("quit") || !LogLines().contains("started"), 30000);
    qunsetenv("SNAPLORE_STANDIN");
    folder_.reset();
  }

  void wholeSession() {
    folder_->WriteIni(
        "[General]\r\nScreen Shot Enable=0\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=0\r\n"
        "[Game Files]\r\nGameFile0=Morrowind.esm\r\n"
        "[Snaplore]\r\nEverRun=1\r\nAlbum1Index=6\r\nAlbum2Index=3\r\n");
    const QString game = folder_->path() + "/Morrowind.exe";
    QVERIFY(QFile::copy(QStringLiteral(SNAPLORE_STANDIN), game));
    QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    folder_->Write("Data Files/Morrowind.esm", "master");
    folder_->Write("Data Files/Snaplore.esp", "plugin");
    folder_->Write("Data Files/Textures/kel_tx_photo_orig.bmp", "blank");
    QVERIFY(QDir(folder_->path()).mkpath("Data Files/BookArt"));
    folder_->Write("control.txt", "");
    qputenv("SNAPLORE_STANDIN", "--control control.txt --log standin.log --size 320x200");

    const auto processes = snaplore::platform::MakeSystemProcessList();
    const auto starter = snaplore::platform::MakeSystemProgramStarter();
    MainWindow window(*processes, *starter);
    window.Timer1().stop();
    window.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qttest::MessageAnswerer answerer;

    QTest::mouseClick(qobject_cast<QRadioButton*>(window.Control("optAlbum2")), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton*>(window.Control("cmdStart")), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), std::size_t{0});
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("28"));
    QTRY_COMPARE_WITH_TIMEOUT(LogLines().value(0), QStringLiteral("started"), 30000);

    // The watcher finds the game.
    QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), window.Logic().GameRunning()), 30000);
    QVERIFY(folder_->Ini().contains("Snaplore.esp"));

    // Two pictures for album 2: numbers 28 and 29.
    for (int number : {28, 29}) {
      Command("shot");
      const QString shot = QStringLiteral("ScreenShot %1.bmp").arg(number);
      const QString texture = QStringLiteral("Data Files/Textures/kel_tx_photo_%1.bmp").arg(number);
      const QString bookArt = QStringLiteral("Data Files/BookArt/Photo %1.bmp").arg(number + 1);
      const QString logged = QStringLiteral("shot %1 ").arg(number);
      QTRY_VERIFY_WITH_TIMEOUT(LogLines().filter(logged).size() == 1, 30000);
      QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), folder_->Exists(texture) && !folder_->Exists(shot)), 30000);
      QVERIFY(folder_->Exists(bookArt));
      QVERIFY(folder_->Read(texture).startsWith("BM"));
      QVERIFY(!window.Ended());
    }
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("30"));
    // The originals went into the archive folder.
    const QStringList archived = QDir(folder_->path() + "/Screenshots").entryList(QDir::Files);
    QCOMPARE(archived.size(), 2);

    // The game quits; the next ticks store the index and close the window.
    Command("quit");
    QTRY_VERIFY_WITH_TIMEOUT(LogLines().contains("quit"), 30000);
    // Generous: any other game running on this machine keeps the session open.
    QTRY_VERIFY_WITH_TIMEOUT((window.Tick(), window.Ended()), 120000);
    QVERIFY(!window.isVisible());
    QCOMPARE(folder_->Value("Snaplore", "Album2Index"), std::string("5"));
    QCOMPARE(folder_->Value("Snaplore", "Album1Index"), std::string("6"));
    QCOMPARE(answerer.seen.size(), std::size_t{0});
  }
};

QTEST_MAIN(SessionTest)
#include "tst_session.moc"
