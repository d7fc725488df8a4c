// The Linux game stand-in on its own: screenshots, the index it raises, its
// options from the command line and from the environment, its process name,
// "Screen Shot Enable" and its rewrites of Morrowind.ini in place.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cstdint>
#include <memory>

#include "qt_test_support.h"

namespace {

const QByteArray kIni =
    "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot "
    "Index=5\r\n";

// The file's inode number; 0 when it is not there.
ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The game's stock settings file with its screenshots switched on.
QByteArray StockIniWithScreenshots() {
  QFile stock(QStringLiteral(SNAPLORE_TEST_DATA "/stock/Morrowind.ini"));
  if (!stock.open(QIODevice::ReadOnly)) return {};
  QByteArray ini = stock.readAll();
  return ini.replace("\r\nScreen Shot Enable=0\r\n", "\r\nScreen Shot Enable=1\r\n");
}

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
        "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=\xC9"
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

  // Like the game, it takes screenshots only when "Screen Shot Enable" is 1; any
  // other value, or none, refuses each one: no file, the counter unchanged.
  void screenShotEnable_data() {
    QTest::addColumn<QByteArray>("enable");  // the key's line in [General], or none
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("args");
    const struct {
      const char* name;
      QByteArray line;
      bool taken;
    } values[] = {
        {"0", "Screen Shot Enable=0\r\n", false},
        {"missing", "", false},
        {"2", "Screen Shot Enable=2\r\n", false},
        {"1", "Screen Shot Enable=1\r\n", true},
    };
    const struct {
      const char* name;
      QStringList args;
    } modes[] = {
        {"shot command", {"--control", "control.txt"}},
        {"automatic", {"--shots", "2", "--interval-ms", "10", "--quit"}},
    };
    for (const auto& mode : modes)
      for (const auto& value : values)
        QTest::addRow("%s, Screen Shot Enable %s", mode.name, value.name)
            << value.line << value.taken << mode.args;
  }
  void screenShotEnable() {
    QFETCH(QByteArray, enable);
    QFETCH(bool, taken);
    QFETCH(QStringList, args);
    const QByteArray ini =
        "[General]\r\n" + enable + "Screen Shot Base Name=ScreenShot\r\nScreen Shot Index=5\r\n";
    folder_->WriteIni(ini);
    folder_->Write("control.txt", "shot\nshot\nquit\n");
    QProcess game;
    Start(game, args + QStringList{"--log", "standin.log", "--size", "8x8"});
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    const QStringList log = folder_->LogLines();
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0], QStringLiteral("started"));
    QCOMPARE(log[1], QStringLiteral("ready"));
    QCOMPARE(log[4], QStringLiteral("quit"));
    const QStringList pictures = QDir(folder_->path()).entryList({"*.bmp"}, QDir::Files);
    if (taken) {
      QVERIFY2(log[2].startsWith("shot 5 ") && log[3].startsWith("shot 6 "),
               qPrintable(log.join('|')));
      QCOMPARE(pictures, (QStringList{"ScreenShot 5.bmp", "ScreenShot 6.bmp"}));
      QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("7"));
    } else {
      QCOMPARE(log[2], QStringLiteral("noshot"));
      QCOMPARE(log[3], QStringLiteral("noshot"));
      QCOMPARE(pictures, QStringList{});
      QCOMPARE(folder_->Ini(), ini);
    }
  }

  // "Screen Shot Enable" is read once, at start: a later change waits for the
  // next start.
  void screenShotEnableIsReadAtStart_data() {
    QTest::addColumn<QByteArray>("atStart");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<bool>("taken");
    QTest::newRow("switched on while running") << QByteArray("0") << QByteArray("1") << false;
    QTest::newRow("switched off while running") << QByteArray("1") << QByteArray("0") << true;
  }
  void screenShotEnableIsReadAtStart() {
    QFETCH(QByteArray, atStart);
    QFETCH(QByteArray, later);
    QFETCH(bool, taken);
    const auto ini = [](const QByteArray& enable) {
      return "[General]\r\nScreen Shot Enable=" + enable +
             "\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=5\r\n";
    };
    folder_->WriteIni(ini(atStart));
    folder_->Write("control.txt", "");
    QProcess game;
    Start(game, {"--control", "control.txt", "--log", "standin.log", "--size", "8x8"});
    QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("ready"), 30000);
    folder_->WriteIni(ini(later));
    folder_->Command("shot");
    folder_->Command("quit");
    QVERIFY(game.waitForFinished(60000));
    const QStringList log = folder_->LogLines();
    QCOMPARE(log.size(), 4);
    if (taken) {
      QVERIFY2(log[2].startsWith("shot 5 "), qPrintable(log[2]));
      QCOMPARE(folder_->Value("General", "Screen Shot Index"), std::string("6"));
    } else {
      QCOMPARE(log[2], QStringLiteral("noshot"));
      QCOMPARE(folder_->Ini(), ini(later));
    }
  }

  // The game rewrites Morrowind.ini in place: the same file (its inode) is
  // emptied and written whole, with only the raised index changed and no other
  // file made. "blank MS" and --blank-ms hold it empty for a while, which a
  // reader sees.
  void rewritesInPlace_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("heldEmpty");
    QTest::addColumn<bool>("raised");
    QTest::newRow("index raised") << QByteArray("shot") << QStringList{} << false << true;
    QTest::newRow("index raised, held empty")
        << QByteArray("shot") << QStringList{"--blank-ms", "3000"} << true << true;
    QTest::newRow("blank") << QByteArray("blank 3000") << QStringList{} << true << false;
  }
  void rewritesInPlace() {
    QFETCH(QByteArray, command);
    QFETCH(QStringList, args);
    QFETCH(bool, heldEmpty);
    QFETCH(bool, raised);
    const QByteArray ini = StockIniWithScreenshots();
    QVERIFY(ini.contains("\r\nScreen Shot Enable=1\r\n"));
    QByteArray expected = ini;
    if (raised) expected.replace("\r\nScreen Shot Index=0\r\n", "\r\nScreen Shot Index=1\r\n");
    QVERIFY(!raised || expected != ini);
    folder_->WriteIni(ini);
    folder_->Write("control.txt", "");
    const QString file = folder_->path() + "/Morrowind.ini";
    const ino_t inode = Inode(file);
    QVERIFY(inode != 0);

    QProcess game;
    Start(game,
          args + QStringList{"--control", "control.txt", "--log", "standin.log", "--size", "8x8"});
    QTRY_VERIFY_WITH_TIMEOUT(folder_->LogLines().contains("ready"), 30000);
    folder_->Command(command);
    if (heldEmpty) {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).exists() && QFileInfo(file).size() == 0, 30000);
      QCOMPARE(Inode(file), inode);
    }
    QTRY_COMPARE_WITH_TIMEOUT(folder_->Ini(), expected, 30000);
    QCOMPARE(Inode(file), inode);
    QStringList files{"Morrowind.ini", "control.txt", "standin.log"};
    if (raised) files << "ScreenShot 0.bmp";
    files.sort();
    QStringList present = QDir(folder_->path()).entryList(QDir::Files);
    present.sort();
    QCOMPARE(present, files);

    folder_->Command("quit");
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
  }

  void refusesUnknownOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown") << QStringList{"--fly"};
    QTest::newRow("bad size") << QStringList{"--size", "12"};
    QTest::newRow("missing value") << QStringList{"--shots"};
    QTest::newRow("bad count") << QStringList{"--shots", "many"};
    QTest::newRow("bad hold") << QStringList{"--blank-ms", "-5"};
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
