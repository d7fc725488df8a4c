// The window itself: controls, geometry, tooltips, keys, tab order, the spinner.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QTest>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/qt/main_window.h"
#include "app/qt/window_icon.h"
#include "app/window_layout.h"
#include "qt_test_support.h"
#include "window_fixture.h"

using snaplore::app::ControlKind;
using snaplore::app::qt::MainWindow;

namespace {

// The length goes along with the pointer because a string_view need not end in a null character.
// The bytes are read as UTF-8.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the exact Qt class name that className() must report for a control of this kind. A
// subclass with its own Q_OBJECT reports its own name and would not match, even though it behaves
// like its base.
const char* ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::CommandButton: return "QPushButton";
    case ControlKind::CheckBox: return "QCheckBox";
    case ControlKind::OptionButton: return "QRadioButton";
    case ControlKind::TextBox: return "QLineEdit";
    case ControlKind::Frame: return "QGroupBox";
    case ControlKind::Label: return "QLabel";
    case ControlKind::VScrollBar: return "QScrollBar";
  }
  // Reached only by a value outside the cases above. No widget class has an empty name, so the
  // comparison in controlMatchesLayout then fails instead of passing by chance.
  return "";
}

// Push buttons, check boxes and radio buttons share the QAbstractButton branch; a frame's caption
// is its title. A line edit or scroll bar falls through to a null string, which QString compares
// as equal to an empty caption in the layout table.
QString CaptionOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

// The centre of one of the scroll bar's parts, as the style lays it out.
QPoint PartCentre(QScrollBar* bar, QStyle::SubControl part) {
  // The option is filled by hand because the scroll bar's own initStyleOption is protected. The
  // style works out the arrows from these fields, so a field left at its default could give a
  // rectangle that differs from the one on the screen.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  // The point is in the bar's own coordinates and in logical pixels. That suits mouseClick as it
  // stands, but a grabbed picture needs it multiplied by the device pixel ratio.
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

}  // namespace

class WindowTest : public qttest::WindowFixture {
  Q_OBJECT

  MainWindow& OpenShown(const QByteArray& ini = {}) {
    // The timer is stopped before anything here waits for events, so no tick of its own can come
    // in between and change what a test compares.
    MainWindow& w = Make(ini);
    w.Timer1().stop();  // the tests tick themselves
    w.ShowCentred();
    w.activateWindow();
    // QVERIFY returns without a value on failure, which a function returning a reference cannot
    // do, so it sits in a lambda. A failure is recorded but leaves only the lambda: OpenShown
    // still returns the window and the test runs on.
    [&] { QVERIFY(QTest::qWaitForWindowActive(&w)); }();
    return w;
  }
  // Looked up at each call and not kept, because spinnerArrows opens a window for each of its two
  // passes.
  QScrollBar* Spinner() { return Get<QScrollBar>("spnIndex"); }
  QString Shown() { return Get<QLineEdit>("txtIndex")->text(); }

 private slots:
  // These tests close windows again and again. By default Qt asks the application to quit when the
  // last visible one closes, which could break the event loops that later tests wait in.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() { QVERIFY(Fresh()); }
  void cleanup() { Close(); }

  void controlMatchesLayout_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < snaplore::app::kControls.size(); ++i) {
      QTest::newRow(std::string(snaplore::app::kControls[i].name).c_str()) << static_cast<int>(i);
    }
  }
  void controlMatchesLayout() {
    QFETCH(int, row);
    const auto& entry = snaplore::app::kControls[static_cast<std::size_t>(row)];
    MainWindow& w = Make();
    QWidget* control = w.Control(entry.name);
    QVERIFY(control);
    QCOMPARE(control->objectName(), Q(entry.name));
    QCOMPARE(control->metaObject()->className(), ClassFor(entry.kind));
    // The status line's text and tooltip are the logic's (statusLine).
    if (entry.name != "lblStatus") {
      QCOMPARE(CaptionOf(control), Q(entry.caption));
      QCOMPARE(control->toolTip(), Q(entry.tooltip));
    }
    // Pixels at the screen's logical DPI, 15 twips each at 96 dpi; no edge is
    // more than half a pixel off, so the layout keeps its proportions.
    const int dpi = qRound(w.screen()->logicalDotsPerInch());
    QCOMPARE(w.LayoutDpi(), dpi);
    const QRect at = control->geometry();
    const auto near = [dpi](int pixels, int twips) {
      return std::abs(pixels * 1440 - twips * dpi) <= 720;
    };
    QVERIFY2(near(at.left(), entry.left) && near(at.top(), entry.top) &&
                 near(at.x() + at.width(), entry.left + entry.width) &&
                 near(at.y() + at.height(), entry.top + entry.height),
             qPrintable(QStringLiteral("%1 at %2 dpi: %3,%4 %5x%6")
                            .arg(Q(entry.name))
                            .arg(dpi)
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())));
    QWidget* expectedParent = entry.insideFrame ? w.Control("frmRes") : static_cast<QWidget*>(&w);
    QCOMPARE(control->parentWidget(), expectedParent);
    // No caption carries an access key, and each is shown whole.
    QVERIFY(!CaptionOf(control).contains('&'));
    if (entry.kind == ControlKind::CommandButton) {
      QVERIFY2(control->sizeHint().width() <= control->width(),
               qPrintable(QStringLiteral("%1 > %2 at %3 pt")
                              .arg(control->sizeHint().width())
                              .arg(control->width())
                              .arg(control->font().pointSizeF())));
    } else if (!entry.caption.empty()) {
      // A caption drawn from the left is cut at the right edge: nothing of it
      // may reach the last two columns of pixels.
      const QImage image = control->grab().toImage();
      for (int x = image.width() - 2; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
          QVERIFY2(image.pixel(x, y) == image.pixel(image.width() - 1, 0),
                   qPrintable(QStringLiteral("at %1,%2 in %3 pt")
                                  .arg(x)
                                  .arg(y)
                                  .arg(control->font().pointSizeF())));
        }
      }
    }
  }

  void windowAtStart() {
    MainWindow& w = Make();
    QCOMPARE(w.windowTitle(), QStringLiteral("Snaplore"));
    // 281 x 144 at 96 dpi (the controls' 123 and the status line's 21), in
    // proportion at any other.
    const int dpi = qRound(w.screen()->logicalDotsPerInch());
    const QSize client(qRound(4215.0 * dpi / 1440), qRound(2160.0 * dpi / 1440));
    if (dpi == 96) QCOMPARE(client, QSize(281, 144));
    if (dpi == 144) QCOMPARE(client, QSize(422, 216));
    QCOMPARE(w.size(), client);
    QCOMPARE(w.minimumSize(), client);
    QCOMPARE(w.maximumSize(), client);
    // The captions fit without a font shrunk below what a small dense screen
    // can show: the font keeps its size in points at every DPI.
    QVERIFY2(w.font().pointSizeF() >= 7.0, qPrintable(QString::number(w.font().pointSizeF())));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(32, 32)));
    const QImage icon = snaplore::app::qt::DrawIconImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.depth(), 24);
    QVERIFY(!icon.hasAlphaChannel());
    QVERIFY(!w.isVisible());  // the load has run, the window is shown later
    QVERIFY(!w.Ended());

    QVERIFY(w.Timer1().isActive());
    QCOMPARE(w.Timer1().interval(), 1000);
    QVERIFY(!w.Timer1().isSingleShot());

    QVERIFY(Get<QPushButton>("cmdStart")->isDefault());
    QVERIFY(!Get<QCheckBox>("chkTwo")->isChecked());
    QVERIFY(Get<QRadioButton>("optAlbum1")->isChecked());
    for (const char* other : {"optAlbum2", "optAlbum3", "optAlbum4"})
      QVERIFY(!Get<QRadioButton>(other)->isChecked());
    QVERIFY(Get<QRadioButton>("opt512")->isChecked());
    QVERIFY(!Get<QRadioButton>("opt1024")->isChecked());
    QCOMPARE(Get<QGroupBox>("frmRes")->title(), QString());
    QVERIFY(!Get<QGroupBox>("frmRes")->isCheckable());

    QScrollBar* spinner = Spinner();
    QCOMPARE(spinner->orientation(), Qt::Vertical);
    QCOMPARE(spinner->minimum(), 0);
    QCOMPARE(spinner->maximum(), 25);
    QCOMPARE(spinner->singleStep(), 1);
    // No settings file: album 1 reads 0.
    QCOMPARE(Shown(), QStringLiteral("0"));
    QCOMPARE(spinner->value(), 25);
    QVERIFY(!w.AlbumSelected(0) && !w.AlbumSelected(5));
  }

  // One line under the last row of controls, in the window's font: the client
  // area grew by it and nothing else moved. A text too long for it is cut
  // after its last word that fits, with "…", and shown whole as the tooltip;
  // it is cut again for a new font.
  void statusLine() {
    MainWindow& w = Make();
    const int dpi = w.LayoutDpi();
    const auto px = [dpi](int twips) { return snaplore::app::TwipsToPixels(twips, dpi); };
    auto* status = Get<QLabel>("lblStatus");
    QVERIFY(status);
    QCOMPARE(status->parentWidget(), static_cast<QWidget*>(&w));
    QCOMPARE(status->focusPolicy(), Qt::NoFocus);
    const QRect line = status->geometry();
    QCOMPARE(line, QRect(QPoint(px(120), px(1845)), QPoint(px(4095) - 1, px(2100) - 1)));
    if (dpi == 96) QCOMPARE(line, QRect(8, 123, 265, 17));
    if (dpi == 144) QCOMPARE(line, QRect(12, 185, 398, 25));
    // The client area is the controls' and the line's, with a margin under it.
    QCOMPARE(w.height(), px(2160));
    const int grown = w.height() - px(1845);
    QCOMPARE(grown, line.height() + px(2160) - px(2100));
    if (dpi == 96) QCOMPARE(grown, 21);
    if (dpi == 144) QCOMPARE(grown, 31);
    // Every other control stays in the controls' part (controlMatchesLayout
    // has each in its place).
    for (const auto& entry : snaplore::app::kControls) {
      QWidget* control = w.Control(entry.name);
      if (control == status) continue;
      const QRect at(control->mapTo(&w, QPoint(0, 0)), control->size());
      QVERIFY2(at.bottom() < px(1845), qPrintable(control->objectName()));
    }
    // One line of the window's font.
    QCOMPARE(status->font(), w.font());
    QVERIFY2(status->fontMetrics().height() <= line.height(),
             qPrintable(QString::number(status->fontMetrics().height())));
    QCOMPARE(status->wordWrap(), false);

    const QString longText = QStringLiteral(
        "Picture 29 waits: the Textures folder is missing, so it is made as soon as Data "
        "Files\\Textures is back");
    const auto checkCut = [&](const QString& full) {
      const QFontMetrics metrics = status->fontMetrics();
      const int room = status->contentsRect().width();
      const QString shown = status->text();
      QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
      const QString kept = shown.chopped(1);
      QVERIFY2(full.startsWith(kept), qPrintable(shown));
      QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
      // The cut is at a word's end, and the next word would not have fitted.
      const QString rest = full.mid(kept.size());
      QVERIFY2(QRegularExpression(QStringLiteral("^[,;:-]* ")).match(rest).hasMatch(),
               qPrintable(rest));
      const qsizetype nextEnd =
          full.indexOf(' ', full.indexOf(QRegularExpression("\\w"), kept.size()));
      QVERIFY(nextEnd > 0);
      QVERIFY(metrics.horizontalAdvance(full.left(nextEnd) + QChar(0x2026)) > room);
      QCOMPARE(status->toolTip(), full);
    };
    w.SetStatus(longText.toStdString());
    QVERIFY(status->fontMetrics().horizontalAdvance(longText) > status->contentsRect().width());
    checkCut(longText);
    const QString firstCut = status->text();

    // A larger font: cut again, earlier.
    QFont larger = w.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    w.setFont(larger);
    QCOMPARE(status->font(), larger);
    checkCut(longText);
    QVERIFY2(status->text().size() < firstCut.size(), qPrintable(status->text()));

    // A text that fits is shown whole, without a tooltip.
    const QString shortText = QStringLiteral("Morrowind runs: album 2, 4 of 25");
    w.SetStatus(shortText.toStdString());
    QCOMPARE(status->text(), shortText);
    QCOMPARE(status->toolTip(), QString());
  }

  void formLoadShowsAlbumOne_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("spinner");
    // The last column is 25 minus the number shown: 25 - 7 = 18. Album 2 holds a different number
    // here, so showing the wrong album would be noticed.
    QTest::newRow("seven") << QByteArray("[Snaplore]\r\nAlbum1Index=7\r\nAlbum2Index=3\r\n") << "7"
                           << 18;
    QTest::newRow("full") << QByteArray("[Snaplore]\r\nAlbum1Index=25\r\n") << "25" << 0;
    // A missing key for album 1 reads as 0, even when the section exists and holds another album's
    // index.
    QTest::newRow("only another album")
        << QByteArray("[Snaplore]\r\nAlbum2Index=9\r\n") << "0" << 25;
  }
  void formLoadShowsAlbumOne() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, shown);
    QFETCH(int, spinner);
    Make(ini);
    QCOMPARE(Shown(), shown);
    QCOMPARE(Spinner()->value(), spinner);
    QCOMPARE(folder_->Ini(), ini);  // the load writes nothing
  }

  void optionGroupsAreSeparate() {
    MainWindow& w = OpenShown();
    // If the radio buttons formed one exclusive group, choosing a resolution would clear the
    // album. So each choice is followed by a look at the other group.
    QTest::mouseClick(Get<QRadioButton>("opt1024"), Qt::LeftButton);
    QVERIFY(w.Resolution1024Selected() && !w.Resolution512Selected());
    QVERIFY(w.AlbumSelected(1));
    QTest::mouseClick(Get<QRadioButton>("optAlbum3"), Qt::LeftButton);
    QVERIFY(w.AlbumSelected(3) && !w.AlbumSelected(1));
    QVERIFY(w.Resolution1024Selected());
    QTest::mouseClick(Get<QCheckBox>("chkTwo"), Qt::LeftButton);
    QVERIFY(w.LoopPictures());
  }

  void tabOrder_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QStringList>("stops");
    // A group of radio buttons is one stop in the tab order, at its checked button. The second row
    // therefore differs from the first only in the names of the selected album and resolution.
    QTest::newRow("at start") << "optAlbum1"
                              << "opt512" << QStringList{"cmdStart", "chkTwo",      "optAlbum1",
                                                         "cmdClear", "cmdSetIndex", "txtIndex",
                                                         "cmdExit",  "opt512",      "spnIndex"};
    QTest::newRow("other selections")
        << "optAlbum3"
        << "opt1024" << QStringList{"cmdStart", "chkTwo",  "optAlbum3", "cmdClear", "cmdSetIndex",
                                    "txtIndex", "cmdExit", "opt1024",   "spnIndex"};
  }
  void tabOrder() {
    QFETCH(QString, album);
    QFETCH(QString, resolution);
    QFETCH(QStringList, stops);
    MainWindow& w = OpenShown();
    // The window opens with the focus on the first stop.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Get<QWidget>("cmdStart"), 20000);
    QTest::mouseClick(Get<QRadioButton>(album.toUtf8().constData()), Qt::LeftButton);
    QTest::mouseClick(Get<QRadioButton>(resolution.toUtf8().constData()), Qt::LeftButton);
    // The clicks above have moved the focus to a radio button, so it is put back to give both
    // walks the same starting point.
    Get<QWidget>("cmdStart")->setFocus(Qt::OtherFocusReason);
    // The list holds the starting control and one name for each Tab: nine stops give ten names,
    // with cmdStart at both ends.
    QStringList forward{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < stops.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      forward << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(forward, stops + QStringList{"cmdStart"});  // round to the start
    QStringList backward{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < stops.size(); ++i) {
      // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, so the test sends it in
      // that form.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      backward << QApplication::focusWidget()->objectName();
    }
    // The way back from cmdStart meets the stops from last to first: spnIndex, the resolution,
    // cmdExit and so on to chkTwo, then cmdStart again.
    QStringList reversed{"cmdStart"};
    for (auto it = stops.crbegin(); it != stops.crend(); ++it) reversed << *it;
    reversed.removeLast();
    reversed << "cmdStart";
    QCOMPARE(backward, reversed);
    QCOMPARE(Get<QLabel>("lblRes")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(Get<QGroupBox>("frmRes")->focusPolicy(), Qt::NoFocus);
    QVERIFY(!w.Ended());
  }

  // Tab through every stop: each control shows that it has the focus, the
  // spinner with a frame along its edge that leaves its arrows as they were.
  void focusShowsOnEveryStop() {
    MainWindow& w = OpenShown();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Get<QWidget>("cmdStart"), 20000);
    // The list begins with the second stop because cmdStart already has the focus. It ends with
    // cmdStart, so that button too is pictured first without the focus and then with it.
    const QStringList stops{"chkTwo",  "optAlbum1", "cmdClear", "cmdSetIndex", "txtIndex",
                            "cmdExit", "opt512",    "spnIndex", "cmdStart"};
    for (const QString& name : stops) {
      QWidget* control = w.Control(name.toUtf8().constData());
      // Taken while the focus is still on the previous stop. The difference between the two
      // pictures is then what gaining the focus draws.
      const QImage before = control->grab().toImage();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), control);
      const QImage after = control->grab().toImage();
      QCOMPARE(after.size(), before.size());
      int changed = 0;
      int changedOnEdge = 0;
      // The edge is one logical pixel wide, counted in device pixels and rounded up: a ratio of 1
      // gives 1, a ratio of 1.25 gives 2.
      const int edge = std::max(1, qCeil(control->devicePixelRatioF()));
      for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
          if (after.pixel(x, y) == before.pixel(x, y)) continue;
          ++changed;
          if (x < edge || y < edge || x >= after.width() - edge || y >= after.height() - edge)
            ++changedOnEdge;
        }
      }
      // The limit grows with the control, so a few stray pixels do not count as a focus mark: a
      // control of 100 by 20 pixels needs at least 60 changed ones.
      QVERIFY2(changed >= (after.width() + after.height()) / 2,
               qPrintable(QStringLiteral("%1: %2 pixels changed").arg(name).arg(changed)));
      if (name == "spnIndex") {
        auto* spinner = Spinner();
        // Width plus height is half the way round the control, so a mark on one short side is not
        // enough for the spinner.
        QVERIFY2(changedOnEdge >= after.width() + after.height(),
                 qPrintable(QString::number(changedOnEdge)));
        // PartCentre answers in logical pixels and the pictures are in device pixels. Without this
        // factor a scaled screen would have the wrong spot compared.
        const qreal ratio = control->devicePixelRatioF();
        for (const auto part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
          const QPoint centre = PartCentre(spinner, part) * ratio;
          QCOMPARE(after.pixel(centre), before.pixel(centre));
        }
      }
    }
    QVERIFY(!w.Ended());
  }

  // Enter presses the focused button, or cmdStart wherever the focus is not on
  // a button; Esc presses cmdExit from everywhere.
  void enterAndEscape_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressedByEnter");
    QTest::newRow("cmdStart") << "cmdStart"
                              << "cmdStart";
    QTest::newRow("chkTwo") << "chkTwo"
                            << "cmdStart";
    QTest::newRow("optAlbum1") << "optAlbum1"
                               << "cmdStart";
    QTest::newRow("cmdClear") << "cmdClear"
                              << "cmdClear";
    QTest::newRow("cmdSetIndex") << "cmdSetIndex"
                                 << "cmdSetIndex";
    QTest::newRow("txtIndex") << "txtIndex"
                              << "cmdStart";
    QTest::newRow("cmdExit") << "cmdExit"
                             << "cmdExit";
    QTest::newRow("opt512") << "opt512"
                            << "cmdStart";
    QTest::newRow("spnIndex") << "spnIndex"
                              << "cmdStart";
  }
  void enterAndEscape() {
    QFETCH(QString, focus);
    QFETCH(QString, pressedByEnter);
    // Return and the keypad's Enter are different keys to Qt. Each gets a window of its own,
    // because the press may end the program.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
      MainWindow& w = OpenShown();
      // It must exist before the key press, since that press may bring up a message. A new one for
      // each pass starts with an empty list, so the count of one below holds both times.
      qttest::MessageAnswerer answerer;
      std::map<QString, std::unique_ptr<QSignalSpy>> spies;
      for (const char* name : {"cmdStart", "cmdClear", "cmdSetIndex", "cmdExit"}) {
        // A QSignalSpy can be neither copied nor moved, so the map holds pointers to them.
        spies[name] = std::make_unique<QSignalSpy>(Get<QPushButton>(name), &QPushButton::clicked);
      }
      QWidget* target = w.Control(focus.toUtf8().constData());
      target->setFocus(Qt::OtherFocusReason);
      QCOMPARE(QApplication::focusWidget(), target);
      // The default frame sits on the button that Enter presses.
      QCOMPARE(Get<QPushButton>("cmdStart")->isDefault(), pressedByEnter == "cmdStart");
      // A real keypad Enter arrives with the keypad modifier, so the simulated one carries it too.
      QTest::keyClick(target, enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      // The three other buttons must stay at 0 and the expected one at exactly 1, which also
      // catches a key handled twice, by the button and again by the window.
      for (auto& [name, spy] : spies) QCOMPARE(spy->count(), name == pressedByEnter ? 1 : 0);
      if (pressedByEnter == "cmdStart") {
        // The empty folder has no game: the launch's first message.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), std::size_t{1}, 20000);
        QCOMPARE(answerer.seen[0].text.section('\n', 0, 0),
                 QStringLiteral("Morrowind.exe cannot be found in this folder."));
      }
      QCOMPARE(w.Ended(), pressedByEnter == "cmdExit");
      // With the focus on cmdExit, Enter has already ended the program, so there is nothing left
      // for Esc to do in this pass.
      if (w.Ended()) continue;

      QTest::keyClick(target, Qt::Key_Escape);
      // The count was 0 until now in the rows that get here, so this one click comes from Esc.
      QCOMPARE(spies["cmdExit"]->count(), 1);
      QVERIFY(w.Ended());
      QVERIFY(!w.isVisible());
      QVERIFY(!w.Timer1().isActive());
    }
    QVERIFY(starter_.started.empty());
  }

  // A notice closed with Enter gives the keyboard back to the window, to the
  // control that had it, and Esc then ends the program; with two notices,
  // closing the newer gives it back as well.
  void noticeClosedGivesTheKeysBack_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("notices");
    QTest::newRow("cmdStart") << "cmdStart" << 1;
    QTest::newRow("chkTwo") << "chkTwo" << 1;
    QTest::newRow("txtIndex") << "txtIndex" << 1;
    QTest::newRow("two notices") << "chkTwo" << 2;
  }
  void noticeClosedGivesTheKeysBack() {
    QFETCH(QString, focus);
    QFETCH(int, notices);
    MainWindow& w = OpenShown();
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    QWidget* control = w.Control(focus.toUtf8().constData());
    control->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < notices; ++i) {
      // Start Morrowind, the default button, by Enter on the window.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_COMPARE_WITH_TIMEOUT(w.Notices().size(), std::size_t(i + 1), 20000);
      QMessageBox* notice = w.Notices().back();
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), notice, 20000);
      QCOMPARE(notice->text().section('\n', 0, 0),
               QStringLiteral("Morrowind.exe cannot be found in this folder."));
      if (i + 1 < notices) {
        // The player goes back to the window while the notice stays open.
        w.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w, 20000);
        QCOMPARE(QApplication::focusWidget(), control);
      }
    }
    for (int i = notices; i > 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_COMPARE_WITH_TIMEOUT(w.Notices().size(), std::size_t(i - 1), 20000);
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w, 20000);
      QCOMPARE(QApplication::focusWidget(), control);
      if (i > 1) {
        // The player goes to the older notice to close it too.
        w.Notices().back()->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w.Notices().back(), 20000);
      }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(w.Ended());
    QCOMPARE(unloaded.count(), 1);
  }

  void exitStoresNothing_data() {
    QTest::addColumn<int>("how");  // 0 the button, 1 Esc, 2 the close box
    QTest::newRow("Exit Program") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
  }
  void exitStoresNothing() {
    QFETCH(int, how);
    const QByteArray ini("[General]\r\nScreen Shot Index=30\r\n[Snaplore]\r\nAlbum2Index=4\r\n");
    // A game in the process list and the plugin file let the tick below start a session. Only then
    // is there an unstored index that leaving the program could write by mistake.
    processes_.names = {"Morrowind.exe"};
    folder_->Write("Data Files/Snaplore.esp", "plugin");
    MainWindow& w = OpenShown(ini);
    w.Tick();  // the game is seen: the session is prepared
    QVERIFY(w.Logic().GameRunning());
    // The comparison starts from here and not from the text given above, because the watcher may
    // change the settings when it first sees the game.
    const QByteArray prepared = folder_->Ini();
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    if (how == 0) QTest::mouseClick(Get<QPushButton>("cmdExit"), Qt::LeftButton);
    if (how == 1) QTest::keyClick(&w, Qt::Key_Escape);
    if (how == 2) QVERIFY(w.close());
    QVERIFY(w.Ended());
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(folder_->Ini(), prepared);
    // Nothing of the logic runs after the end.
    const int walks = processes_.walks;
    // The window object outlives the end of the program, so a late tick or click can still arrive.
    // Neither may walk the process list or touch the settings.
    w.Tick();
    QTest::mouseClick(Get<QPushButton>("cmdSetIndex"), Qt::LeftButton);
    QCOMPARE(processes_.walks, walks);
    QCOMPARE(folder_->Ini(), prepared);
  }

  // The upper arrow lowers the spinner's value and counts the shown number up.
  void spinnerArrows_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<int>("valueAfter");
    // In each row the number shown and the spinner's value add up to 25. From 7 the upper arrow
    // takes the value from 18 to 17 and the number to 8. At either end the value stays within 0 to
    // 25 and the number does not move.
    const QByteArray none, seven("[Snaplore]\r\nAlbum1Index=7\r\n"),
        full("[Snaplore]\r\nAlbum1Index=25\r\n");
    QTest::newRow("upper from 0") << none << true << "1" << 24;
    QTest::newRow("lower at 0") << none << false << "0" << 25;
    QTest::newRow("upper from 7") << seven << true << "8" << 17;
    QTest::newRow("lower from 7") << seven << false << "6" << 19;
    QTest::newRow("upper at 25") << full << true << "25" << 0;
    QTest::newRow("lower from 25") << full << false << "24" << 1;
  }
  void spinnerArrows() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, upper);
    QFETCH(QString, shownAfter);
    QFETCH(int, valueAfter);
    // Once with the mouse on the arrow, once with the keys on the focused spinner.
    for (int way = 0; way < 2; ++way) {
      // The second pass needs its own window, or the keys would go on from where the mouse click
      // left the spinner.
      OpenShown(ini);
      const QByteArray before = folder_->Ini();
      QScrollBar* spinner = Spinner();
      const QPoint upperArrow = PartCentre(spinner, QStyle::SC_ScrollBarSubLine);
      const QPoint lowerArrow = PartCentre(spinner, QStyle::SC_ScrollBarAddLine);
      // A style may lay out a scroll bar's arrows differently. This stops the test with a clear
      // message before a click lands on the wrong arrow.
      QVERIFY2(upperArrow.y() < lowerArrow.y(), "the arrow that lowers the value is the upper one");
      if (way == 0) {
        QTest::mouseClick(spinner, Qt::LeftButton, Qt::NoModifier, upper ? upperArrow : lowerArrow);
      } else {
        spinner->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spinner, upper ? Qt::Key_Up : Qt::Key_Down);
      }
      QCOMPARE(spinner->value(), valueAfter);
      QCOMPARE(Shown(), shownAfter);
      QCOMPARE(folder_->Ini(), before);  // stepping stores nothing
    }
  }

  // Left and Right move along the option row and select the button reached;
  // Up and Down do the same, and the row goes round at its ends.
  void arrowKeysInOptionGroups_data() {
    QTest::addColumn<QString>("from");
    // The key travels as an int and is cast back to Qt::Key when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("album right") << "optAlbum1" << int(Qt::Key_Right) << "optAlbum2";
    QTest::newRow("album left") << "optAlbum3" << int(Qt::Key_Left) << "optAlbum2";
    QTest::newRow("album down") << "optAlbum2" << int(Qt::Key_Down) << "optAlbum3";
    QTest::newRow("album up") << "optAlbum2" << int(Qt::Key_Up) << "optAlbum1";
    QTest::newRow("album right at the end") << "optAlbum4" << int(Qt::Key_Right) << "optAlbum1";
    QTest::newRow("album left at the start") << "optAlbum1" << int(Qt::Key_Left) << "optAlbum4";
    QTest::newRow("resolution right") << "opt512" << int(Qt::Key_Right) << "opt1024";
    QTest::newRow("resolution left") << "opt1024" << int(Qt::Key_Left) << "opt512";
  }
  void arrowKeysInOptionGroups() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    // Each album's index equals its own number, so the number shown tells which album's handler
    // ran last.
    MainWindow& w = OpenShown(
        "[Snaplore]\r\nAlbum1Index=1\r\nAlbum2Index=2\r\nAlbum3Index=3\r\nAlbum4Index=4\r\n");
    auto* start = Get<QRadioButton>(from.toUtf8().constData());
    // The click both selects the button and gives it the focus, so the arrow key starts from a
    // known place.
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(start->isChecked());
    QTest::keyClick(start, static_cast<Qt::Key>(key));
    auto* reached = Get<QRadioButton>(to.toUtf8().constData());
    QCOMPARE(QApplication::focusWidget(), reached);
    QVERIFY(reached->isChecked());
    QVERIFY(!start->isChecked());
    if (to.startsWith("optAlbum")) {
      // The album's handler ran: its stored index is shown.
      QCOMPARE(Shown(), to.right(1));
    } else {
      // Arrow keys among the resolutions must stay in their group, so album 1 is still selected.
      QVERIFY(w.AlbumSelected(1));
    }
  }

  // The logic sets the spinner without a change event; the player's moves raise one.
  void spinnerSetsAreQuiet() {
    MainWindow& w = Make("[Snaplore]\r\nAlbum1Index=7\r\n");
    // The spy is attached after the load, so the load's own setting of the spinner is not counted.
    QSignalSpy changes(Spinner(), &QScrollBar::valueChanged);
    // Had the handler run, the box would read 25 - 3 = 22 and not the loaded 7.
    w.SetSpinnerValue(3);
    QCOMPARE(Spinner()->value(), 3);
    QCOMPARE(Shown(), QStringLiteral("7"));  // the spinner handler did not run
    QCOMPARE(changes.count(), 0);
    // This moves the spinner as a player's step does: from 3 to 4, so the handler shows 25 - 4 =
    // 21.
    Spinner()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(Shown(), QStringLiteral("21"));
  }

  // Uses Make and not OpenShown, which would stop the timer. The window stays hidden, as the
  // watcher does not need it on the screen.
  void timerTicksRunTheWatcher() {
    processes_.names = {"Morrowind.exe"};
    folder_->Write("Data Files/Snaplore.esp", "plugin");
    MainWindow& w = Make();
    QVERIFY(w.Timer1().isActive());
    // The first real tick comes after one interval.
    QTRY_VERIFY_WITH_TIMEOUT(processes_.walks >= 1, 20000);
    // No further wait is needed: the tick runs to its end on this thread before the waiting loop
    // looks at the count again, so one walk is enough for the game to be noticed.
    QVERIFY(w.Logic().GameRunning());
  }

  // A path alone on a notice's line is broken, where it does not fit the box,
  // only after a separator, never inside a name of several words or at its
  // hyphens; Ctrl+C copies the notice's text as the logic wrote it.
  void aNoticeBreaksAPathOnlyAfterASeparator() {
    MainWindow& w = OpenShown();
    const QString path = QStringLiteral(
        "/home/player/.local/share/Steam/steamapps/common/Morrowind Game-of-the-Year Edition/"
        "Data Files/Textures/kel_tx_photo_orig.bmp");
    const QString text = QStringLiteral("The album was not cleared.\nThe file:\n") + path;
    w.ShowMessage(text.toStdString(), "Snaplore", snaplore::app::MessageIcon::Error);
    QCOMPARE(w.Notices().size(), std::size_t{1});
    QMessageBox* notice = w.Notices().back();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    auto* label = notice->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    // The path's line as the label breaks it in its font: at its width, and
    // at any narrower one that a smaller screen would give the box.
    const QString pathLine = label->text().section('\n', 2);
    QCOMPARE(qttest::Written(*notice), text);
    const auto linesAt = [&](int width) {
      QTextLayout layout(pathLine, label->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      QStringList lines;
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << pathLine.mid(line.textStart(), line.textLength());
      }
      layout.endLayout();
      return lines;
    };
    QVERIFY2(linesAt(label->contentsRect().width()).size() > 1,
             "the path is longer than the box is wide");
    for (int width = 40; width <= label->contentsRect().width(); width += 5) {
      const QStringList lines = linesAt(width);
      for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith('/'), qPrintable(lines.join('|')));
    }

    notice->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), notice, 20000);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(notice, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }
};

// Creates the QApplication that widgets need before any of them is made, then runs the private
// slots as tests.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
