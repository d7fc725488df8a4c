// The Linux game stand-in on its own: screenshots, the index it raises, its
// options from the command line and from the environment, its process name.
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdint>
#include <memory>

#include "qt_test_support.h"

namespace {

const QByteArray kIni =
    "[General]\r\nScreen Shot Enable=0\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot "
    "Index=5\r\n";

std::uint32_t Le(const QByteArray& b, int at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

}  // namespace

class StandinTest : public QObject {
  Q_OBJECT

  std::unique_ptr<qttest::GameFolder> folder_;

  void Start(QProcess& game, const QStringList& args, const QString& environment = {}) {
    game.setProgram(QStringLiteral(SNAPLORE_STANDIN));
    game.setArguments(args);
    game.setWorkingDirectory(folder_->path());
    game.setProcessEnvironment(qttest::StandinEnvironment(environment));
    game.start();
    [&] { QVERIFY(game.waitForStarted(30000)); }();
  }

 private slots:
  void init() {
    folder_ = std::make_unique<qttest::GameFolder>();
    QVERIFY(folder_->valid());
    folder_->WriteIni(kIni);
  }
  void cleanup() { folder_.reset(); }

  void automaticShotsThenQuit() {
    QProcess game;
    Start(game, {"--shots", "2", "--interval-ms", "20", "--quit", "--size", "65x40", "--log",
                 "standin.log"});
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);

    const QStringList log = folder_->LogLines();
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0], QStringLiteral("started"));
    QCOMPARE(log[1], QStringLiteral("ready"));
    QVERIFY2(log[2].startsWith("shot 5 ") && log[2].endsWith("/ScreenShot 5.bmp"),
             qPrintable(log[2]));
    QVERIFY2(log[3].startsWith("shot 6 ") && log[3].endsWith("/ScreenShot 6.bmp"),
             qPrintable(log[3]));
    QCOMPARE(log[4], QStringLiteral("quit"));
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("7"));
    QVERIFY(!folder_->Exists("ScreenShot 7.bmp"));

    for (const char* name : {"ScreenShot 5.bmp", "ScreenShot 6.bmp"}) {
      const QByteArray bmp = folder_->Read(name);
      // A 24-bit bottom-up BMP with a 40-byte header, rows padded to 4 bytes.
      const int rowBytes = (65 * 3 + 3) / 4 * 4;
      QCOMPARE(bmp.size(), 54 + rowBytes * 40);
      QCOMPARE(bmp.left(2), QByteArray("BM"));
      QCOMPARE(Le(bmp, 2, 4), std::uint32_t(bmp.size()));
      QCOMPARE(Le(bmp, 10, 4), 54u);
      QCOMPARE(Le(bmp, 14, 4), 40u);
      QCOMPARE(Le(bmp, 18, 4), 65u);
      QCOMPARE(Le(bmp, 22, 4), 40u);  // positive height: bottom-up
      QCOMPARE(Le(bmp, 26, 2), 1u);
      QCOMPARE(Le(bmp, 28, 2), 24u);
      QCOMPARE(Le(bmp, 30, 4), 0u);
    }
    // Two pictures of different numbers differ.
    QVERIFY(folder_->Read("ScreenShot 5.bmp") != folder_->Read("ScreenShot 6.bmp"));
  }

  // Started without options, as Snaplore starts it: the environment drives it.
  void controlFileFromTheEnvironment() {
    folder_->Write("control.txt", "");
    QProcess game;
    Start(game, {}, "--control control.txt --log standin.log --size 32x16");
    QTRY_COMPARE_WITH_TIMEOUT(folder_->LogLines().value(0), QStringLiteral("started"), 30000);

    // Its name among the processes is the game's.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(game.processId()));
    QVERIFY(comm.open(QIODevice::ReadOnly));
    QCOMPARE(comm.readAll().trimmed(), QByteArray("Morrowind.exe"));

    // It numbers each shot with the index the file holds at that moment.
    folder_->WriteIni("[General]\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=40\r\n");
    folder_->Write("control.txt", "shot\n");
    QTRY_COMPARE_WITH_TIMEOUT(folder_->LogLines().size(), 3, 30000);
    QVERIFY(folder_->LogLines()[2].startsWith("shot 40 "));
    QVERIFY(folder_->Exists("ScreenShot 40.bmp"));
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("41"));
    // A line still being written is not a command yet.
    folder_->Write("control.txt", "shot\nsh");
    QTest::qWait(300);
    QCOMPARE(folder_->LogLines().size(), 3);
    folder_->Write("control.txt", "shot\nshot\nquit\n");
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    const QStringList log = folder_->LogLines();
    QCOMPARE(log.size(), 5);
    QVERIFY(log[3].startsWith("shot 41 "));
    QCOMPARE(log[4], QStringLiteral("quit"));
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("42"));
  }

  // While the game loads it takes no picture: automatic shots are skipped and
  // the control file's commands wait until it is ready.
  void loadingTime_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("automatic") << QStringList{"--shots", "1", "--interval-ms", "10", "--quit"};
    QTest::newRow("control file") << QStringList{"--control", "control.txt"};
  }
  void loadingTime() {
    QFETCH(QStringList, args);
    folder_->Write("control.txt", "shot\nquit\n");
    QProcess game;
    Start(game, args + QStringList{"--load-ms", "400", "--log", "standin.log", "--size", "8x8"});
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    const QStringList log = folder_->LogLines();
    QCOMPARE(log.size(), 4);
    QCOMPARE(log[0], QStringLiteral("started"));
    QCOMPARE(log[1], QStringLiteral("ready"));
    QVERIFY(log[2].startsWith("shot 5 "));
    QCOMPARE(log[3], QStringLiteral("quit"));
  }

  // The base name is settings text in the Windows code page; the file is named
  // with the same letters in UTF-8, as Snaplore's watcher looks for it.
  void baseNameInTheCodePage() {
    folder_->WriteIni(
        "[General]\r\nScreen Shot Base Name=\xC9"
        "cran\r\nScreen Shot Index=0\r\n");
    QProcess game;
    Start(game, {"--shots", "1", "--interval-ms", "10", "--quit", "--size", "8x8"});
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    QVERIFY(
        folder_->Exists(QString::fromUtf8("\xC3\x89"
                                          "cran 0.bmp")));
    QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("1"));
  }

  void refusesUnknownOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown") << QStringList{"--fly"};
    QTest::newRow("bad size") << QStringList{"--size", "12"};
    QTest::newRow("missing value") << QStringList{"--shots"};
    QTest::newRow("bad count") << QStringList{"--shots", "many"};
  }
  void refusesUnknownOptions() {
    QFETCH(QStringList, args);
    QProcess game;
    Start(game, args);
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 2);
    QVERIFY(!game.readAllStandardError().isEmpty());
    QCOMPARE(folder_->Ini(), kIni);
  }
};

QTEST_GUILESS_MAIN(StandinTest)
#include "tst_standin.moc"
