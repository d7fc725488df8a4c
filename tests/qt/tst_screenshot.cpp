// The real window on an X display: placed in the centre, drawn at its size, and
// saved as a picture (window.png in the build folder) for a person to look at.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/qt/main_window.h"
#include "qt_test_support.h"

using snaplore::qtapp::MainWindow;

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void windowPicture() {
    qttest::GameFolder folder;
    QVERIFY(folder.valid());
    folder.WriteIni("[Snaplore]\r\nAlbum1Index=7\r\n");
    qttest::FakeProcesses processes;
    qttest::FakeStarter starter;
    MainWindow window(processes, starter);
    window.Timer1().stop();
    window.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);  // let the first paint settle

    const QRect area = window.screen()->availableGeometry();
    const QPoint offset = window.frameGeometry().center() - area.center();
    QVERIFY2(qAbs(offset.x()) <= 40 && qAbs(offset.y()) <= 40, "the window opens in the centre");
    QCOMPARE(window.size(), QSize(281, 123));

    const QPixmap picture = window.grab();
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(281, 123));
    const QString path = QStringLiteral(SNAPLORE_BINARY_DIR "/window.png");
    QVERIFY(picture.save(path, "PNG"));
    const QImage saved(path);
    QVERIFY(!saved.isNull());
    // Something is drawn: the picture is not of one colour.
    const QRgb first = saved.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < saved.height() && !varied; y += 3)
      for (int x = 0; x < saved.width() && !varied; x += 3) varied = saved.pixel(x, y) != first;
    QVERIFY(varied);

    QVERIFY(QGuiApplication::platformName() == QStringLiteral("xcb"));
  }
};

QTEST_MAIN(ScreenshotTest)
#include "tst_screenshot.moc"
