#include "app/qt/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>
#include <algorithm>

#include "app/qt/focus_frame.h"
#include "app/qt/window_icon.h"
#include "albums/album_display.h"
#include "app/display_path.h"
#include "app/elide_text.h"
#include "app/window_layout.h"
#include "game/album_numbering.h"

namespace snaplore::app::qt {

namespace {

// Qt lays out in device-independent pixels and its high-DPI scaling maps them
// to the screen (the device pixel ratio). Where the desktop's scale comes as a
// logical DPI instead (scaling turned off, or a ratio rounded to a whole
// number), the layout follows that DPI as well, as the fonts do.
constexpr int kBaseDpi = 96;

int ScreenDpi(const QScreen* screen) {
  const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : kBaseDpi;
  return dpi > 0 ? dpi : kBaseDpi;
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void Name(QWidget* widget, const app::ControlPlace& control) {
  widget->setObjectName(Text(control.name));
  if (!control.tooltip.empty()) widget->setToolTip(Text(control.tooltip));
}

// Every edge is rounded on its own, so neighbours that touch in twips touch in
// pixels at every DPI and the layout keeps its proportions.
QRect Geometry(const app::ControlPlace& control, int dpi) {
  const int x = app::TwipsToPixels(control.left, dpi);
  const int y = app::TwipsToPixels(control.top, dpi);
  return {x, y, app::TwipsToPixels(control.left + control.width, dpi) - x,
          app::TwipsToPixels(control.top + control.height, dpi) - y};
}

// Whether the control's caption, in the control's font, fits the room its
// style leaves for it: inside the bevel of a button, right of the box of a
// check box or option button (with a pixel either side for the focus frame),
// the whole width of a label.
bool CaptionFits(const QWidget& widget) {
  const QFontMetrics metrics = widget.fontMetrics();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return metrics.horizontalAdvance(label->text()) <= label->contentsRect().width();
  }
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  if (button == nullptr || button->text().isEmpty()) return true;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  QStyle::SubElement room = QStyle::SE_PushButtonContents;
  int margin = 0;
  if (qobject_cast<const QCheckBox*>(button)) {
    room = QStyle::SE_CheckBoxContents;
    margin = 2;
  } else if (qobject_cast<const QRadioButton*>(button)) {
    room = QStyle::SE_RadioButtonContents;
    margin = 2;
  }
  const QRect contents = button->style()->subElementRect(room, &option, button);
  return metrics.horizontalAdvance(option.text) + margin <= contents.width();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(Text(app::kWindowCaption));
  setWindowIcon(MakeWindowIcon());
  CreateControls();
  LayOut(ScreenDpi(screen()));
  WireEvents();

  // Timer1 ticks from the window's creation to the program's end.
  timer_.setInterval(app::kTimerIntervalMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &MainWindow::Tick);
  timer_.start();
}

bool MainWindow::Load() {
  Run([](app::WindowLogic& logic) { return logic.Load(); });
  return !ended_;
}

MainWindow::~MainWindow() {
  // Nothing may reach the logic or the controls while the children go.
  ended_ = true;
  timer_.stop();
  disconnect(qApp, nullptr, this, nullptr);
  // The notices go with the window's children, after this window's members.
  for (const OpenNotice& notice : notices_) {
    disconnect(notice.box, nullptr, this, nullptr);
    notice.box->removeEventFilter(this);
  }
  notices_.clear();
  cmdStart_ = nullptr;
}

void MainWindow::CreateControls() {
  using app::ControlKind;
  // frmRes first, so that the three controls inside it have their parent.
  const app::ControlPlace& frame = app::ControlNamed("frmRes");
  frmRes_ = new QGroupBox(this);
  frmRes_->setFlat(false);
  Name(frmRes_, frame);
  byName_.emplace(std::string(frame.name), frmRes_);

  albumGroup_ = new QButtonGroup(this);
  resolutionGroup_ = new QButtonGroup(this);
  int album = 0;
  for (const app::ControlPlace& control : app::kControls) {
    QWidget* parentWidget = control.insideFrame ? static_cast<QWidget*>(frmRes_) : this;
    QWidget* widget = nullptr;
    const QString caption = Text(control.caption);
    switch (control.kind) {
      case ControlKind::CommandButton: {
        auto* button = new QPushButton(caption, parentWidget);
        widget = button;
        if (control.name == "cmdStart") cmdStart_ = button;
        if (control.name == "cmdClear") cmdClear_ = button;
        if (control.name == "cmdSetIndex") cmdSetIndex_ = button;
        if (control.name == "cmdExit") cmdExit_ = button;
        // Inside the bevel, apart from the default button's frame.
        FocusFrame::Add(button, 3);
        break;
      }
      case ControlKind::CheckBox:
        chkTwo_ = new QCheckBox(caption, parentWidget);
        widget = chkTwo_;
        break;
      case ControlKind::OptionButton: {
        auto* option = new QRadioButton(caption, parentWidget);
        widget = option;
        if (control.insideFrame) {
          resolutionGroup_->addButton(option);
          (control.name == "opt512" ? opt512_ : opt1024_) = option;
        } else {
          albumGroup_->addButton(option, album + 1);
          optAlbum_[album++] = option;
        }
        option->installEventFilter(this);
        break;
      }
      case ControlKind::TextBox:
        txtIndex_ = new QLineEdit(parentWidget);
        widget = txtIndex_;
        break;
      case ControlKind::Label: {
        auto* label = new QLabel(caption, parentWidget);
        // A label's text is plain text: no access key, no markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        (control.name == "lblStatus" ? lblStatus_ : lblRes_) = label;
        widget = label;
        break;
      }
      case ControlKind::VScrollBar:
        spnIndex_ = new QScrollBar(Qt::Vertical, parentWidget);
        spnIndex_->setRange(albums::kSpinnerMin, albums::kSpinnerMax);
        spnIndex_->setSingleStep(1);
        spnIndex_->setPageStep(1);
        spnIndex_->setFocusPolicy(Qt::StrongFocus);
        spnIndex_->installEventFilter(this);
        // The style draws no focus on a scroll bar.
        FocusFrame::Add(spnIndex_, 0);
        widget = spnIndex_;
        break;
      case ControlKind::Frame: continue;  // made above
    }
    Name(widget, control);
    byName_.emplace(std::string(control.name), widget);
    if (widget->focusPolicy() != Qt::NoFocus) tabChain_.push_back(widget);
  }

  albumGroup_->setExclusive(true);
  resolutionGroup_->setExclusive(true);
  optAlbum_[0]->setChecked(true);
  opt512_->setChecked(true);
  chkTwo_->setChecked(false);

  // cmdStart is the default button. Outside a dialog Qt leaves Enter to the
  // window (keyPressEvent); a focused other button takes Enter itself.
  cmdStart_->setDefault(true);
  for (QPushButton* button : {cmdClear_, cmdSetIndex_, cmdExit_}) button->setAutoDefault(true);

  for (std::size_t i = 1; i < tabChain_.size(); ++i) setTabOrder(tabChain_[i - 1], tabChain_[i]);
}

void MainWindow::LayOut(int dpi) {
  dpi_ = dpi;
  setFixedSize(app::TwipsToPixels(app::kClientWidthTwips, dpi),
               app::TwipsToPixels(app::kClientHeightTwips, dpi));
  for (const app::ControlPlace& control : app::kControls) {
    if (QWidget* widget = Control(control.name)) widget->setGeometry(Geometry(control, dpi));
  }
  FitFont();
  ShowStatus();
}

void MainWindow::FollowScreen() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  if (!followingScreen_) {
    followingScreen_ = true;
    connect(window, &QWindow::screenChanged, this, [this] { FollowScreen(); });
  }
  disconnect(screenDpi_);
  if (QScreen* now = window->screen()) {
    screenDpi_ = connect(now, &QScreen::logicalDotsPerInchChanged, this,
                         [this] { LayOut(ScreenDpi(screen())); });
  }
  if (ScreenDpi(window->screen()) != dpi_) LayOut(ScreenDpi(window->screen()));
}

void MainWindow::showEvent(QShowEvent* event) {
  FollowScreen();
  QWidget::showEvent(event);
}

void MainWindow::FitFont() {
  // The layout's sizes were made for a small font. The toolkit's default font
  // (in points, so it follows the screen's DPI) is kept, in the largest size
  // (down to a floor) that shows every caption whole.
  constexpr double kSmallestPoints = 6.0;
  QFont font = QApplication::font(this);
  setFont(font);
  if (font.pointSizeF() <= 0) return;  // a pixel-sized font: left as it is
  // The status line is cut to its width instead.
  const auto fits = [this] {
    for (const auto& [name, widget] : byName_) {
      if (widget != lblStatus_ && !CaptionFits(*widget)) return false;
    }
    return true;
  };
  while (!fits() && font.pointSizeF() - 0.5 >= kSmallestPoints) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    setFont(font);
  }
}

void MainWindow::ShowStatus() {
  if (lblStatus_ == nullptr) return;
  const QFontMetrics metrics = lblStatus_->fontMetrics();
  const std::string shown = app::ElideAtWordEnd(
      status_, lblStatus_->contentsRect().width(),
      [&](std::string_view text) { return metrics.horizontalAdvance(Text(text)); });
  lblStatus_->setText(QString::fromStdString(shown));
  lblStatus_->setToolTip(shown == status_ ? QString() : QString::fromStdString(status_));
}

void MainWindow::changeEvent(QEvent* event) {
  // The children have their new font by then.
  if (event->type() == QEvent::FontChange) ShowStatus();
  QWidget::changeEvent(event);
}

void MainWindow::WireEvents() {
  connect(cmdStart_, &QPushButton::clicked, this,
          [this] { Run([](app::WindowLogic& logic) { return logic.StartGame(); }); });
  connect(cmdExit_, &QPushButton::clicked, this, [this] {
    const std::vector<QMessageBox*> before = Notices();
    Run([](app::WindowLogic& logic) { return logic.Exit(); });
    CloseNotices(before);
  });
  connect(cmdClear_, &QPushButton::clicked, this,
          [this] { Run([](app::WindowLogic& logic) { return logic.ClearAlbum(); }); });
  connect(cmdSetIndex_, &QPushButton::clicked, this,
          [this] { Run([](app::WindowLogic& logic) { return logic.StoreIndex(); }); });
  for (int i = 0; i < game::kAlbumCount; ++i) {
    const int album = i + 1;
    // A click on the album that is already selected selects nothing new.
    connect(optAlbum_[i], &QRadioButton::toggled, this, [this, album](bool checked) {
      if (checked) Run([album](app::WindowLogic& logic) { return logic.SelectAlbum(album); });
    });
  }
  // Only the player's typing arrives here, not SetIndexText.
  connect(txtIndex_, &QLineEdit::textEdited, this,
          [this] { Run([](app::WindowLogic& logic) { return logic.IndexTyped(); }); });
  // Only the player's moves arrive here: SetSpinnerValue blocks the signal.
  connect(spnIndex_, &QScrollBar::valueChanged, this,
          [this] { Run([](app::WindowLogic& logic) { return logic.SpinnerMoved(); }); });
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void MainWindow::Run(const Handler& handler) {
  if (ended_ || !logic_) return;
  ++running_;
  const Outcome outcome = handler(*logic_);
  --running_;
  // The logic unloads the window before it reports Ended; make sure of it.
  if (outcome == Outcome::Ended && !ended_) Unload();
}

void MainWindow::Tick() {
  Run([](app::WindowLogic& logic) { return logic.WatchGame(); });
}

void MainWindow::ShowCentred() {
  const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (where) {
    const QRect area = where->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
}

QWidget* MainWindow::Control(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

bool MainWindow::AlbumSelected(int album) const {
  return album >= 1 && album <= game::kAlbumCount && optAlbum_[album - 1]->isChecked();
}
bool MainWindow::Resolution512Selected() const { return opt512_->isChecked(); }
bool MainWindow::Resolution1024Selected() const { return opt1024_->isChecked(); }
bool MainWindow::LoopPictures() const { return chkTwo_->isChecked(); }

std::string MainWindow::IndexText() const { return txtIndex_->text().toStdString(); }

void MainWindow::SetIndexText(const std::string& text) {
  txtIndex_->setText(QString::fromStdString(text));
}

int MainWindow::SpinnerValue() const { return spnIndex_->value(); }

void MainWindow::SetSpinnerValue(int value) {
  const QSignalBlocker quiet(spnIndex_);
  spnIndex_->setValue(value);
}

namespace {

QMessageBox::Icon BoxIcon(app::MessageIcon icon) {
  switch (icon) {
    case app::MessageIcon::Information: return QMessageBox::Information;
    case app::MessageIcon::Warning: return QMessageBox::Warning;
    case app::MessageIcon::Error:
    case app::MessageIcon::Critical: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QString NoticeText(const std::string& text) {
  // The box breaks its lines where the words allow: at blanks, after hyphens
  // and after separators. In a path alone on its line the blanks become
  // no-break spaces and a word joiner follows each hyphen, so that it is
  // broken only after a separator.
  QStringList lines = QString::fromStdString(text).split(u'\n');
  for (QString& line : lines) {
    if (!app::IsPathAlone(line.toStdString())) continue;
    line.replace(u' ', QChar::Nbsp);
    line.replace(QStringLiteral("-"), QStringLiteral("-\u2060"));
  }
  return lines.join(u'\n');
}

void MainWindow::ShowMessage(const std::string& text, const std::string& title,
                             app::MessageIcon icon) {
  // A window of its own that holds nothing: the timer and the controls go on.
  // It is a child of the main window, so that it outlives the window's close
  // and goes with the window object.
  auto* box = new QMessageBox(BoxIcon(icon), QString::fromStdString(title), NoticeText(text),
                              QMessageBox::Ok, this);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Its deactivation tells whether it had the keyboard as it closed.
  box->installEventFilter(this);
  notices_.push_back({box, QApplication::activeWindow(), false, QString::fromStdString(text)});
  connect(box, &QMessageBox::finished, this, [this, box] { NoticeClosed(box); });
  connect(box, &QObject::destroyed, this, [this, box] { NoticeClosed(box); });
  box->show();
}

std::vector<QMessageBox*> MainWindow::Notices() const {
  std::vector<QMessageBox*> boxes;
  boxes.reserve(notices_.size());
  for (const OpenNotice& notice : notices_) boxes.push_back(notice.box);
  return boxes;
}

void MainWindow::NoticeClosed(QMessageBox* notice) {
  const auto it = std::find_if(notices_.begin(), notices_.end(),
                               [notice](const OpenNotice& open) { return open.box == notice; });
  if (it == notices_.end()) return;
  const OpenNotice closed = *it;
  notices_.erase(it);
  // Where the system moves the activation later, the notice is active still.
  if (closed.hadKeyboard || QApplication::activeWindow() == closed.box)
    GiveBackActivation(closed.before);
  if (ended_ && notices_.empty() && !unloadedSent_) {
    close();
    unloadedSent_ = true;
    emit unloaded();
  }
}

void MainWindow::GiveBackActivation(QWidget* before) {
  // The window activated gives the focus back to its own focus widget.
  if (before == nullptr || !before->isVisible()) return;
  if (QApplication::activeWindow() != before) before->activateWindow();
}

void MainWindow::CloseNotices(const std::vector<QMessageBox*>& notices) {
  if (!ended_) return;
  // A notice may have gone meanwhile.
  std::vector<QPointer<QMessageBox>> open(notices.begin(), notices.end());
  for (const QPointer<QMessageBox>& notice : open) {
    if (notice) notice->close();
  }
}

void MainWindow::SetStatus(const std::string& text) {
  status_ = text;
  ShowStatus();
}

void MainWindow::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

void MainWindow::Unload() {
  if (ended_) return;
  ended_ = true;
  timer_.stop();
  // With a notice open (the critical error, a full album) the window stays
  // until the last notice is closed, so that the notice is not left alone;
  // nothing of the logic runs any more meanwhile.
  if (!notices_.empty()) return;
  close();
  if (!unloadedSent_) {
    unloadedSent_ = true;
    emit unloaded();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Reaches the window only when the focused control has no use for the key.
  if (event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!ended_) cmdStart_->click();
      return;
    case Qt::Key_Escape:
      if (!ended_) cmdExit_->click();
      return;
    default: QWidget::keyPressEvent(event);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (ended_) {
    event->accept();
    return;
  }
  // The close box is Exit Program; not while a handler waits on a message box.
  if (running_ > 0) {
    event->ignore();
    return;
  }
  event->ignore();
  const std::vector<QMessageBox*> before = Notices();
  Run([](app::WindowLogic& logic) { return logic.Exit(); });
  if (ended_) {
    // A notice that Exit itself raised (a count that could not be stored)
    // keeps the window until it is closed.
    CloseNotices(before);
    if (notices_.empty()) event->accept();
  }
}

bool MainWindow::focusNextPrevChild(bool next) {
  if (tabChain_.empty()) return false;
  const auto count = static_cast<int>(tabChain_.size());
  const auto found = std::find(tabChain_.begin(), tabChain_.end(), focusWidget());
  int at =
      found == tabChain_.end() ? (next ? -1 : count) : static_cast<int>(found - tabChain_.begin());
  for (int step = 0; step < count; ++step) {
    at = (at + (next ? 1 : -1) + count) % count;
    QWidget* candidate = tabChain_[static_cast<std::size_t>(at)];
    if (!candidate->isEnabled() || !candidate->isVisibleTo(this)) continue;
    // Within an option group only its selected button is a stop.
    if (auto* option = qobject_cast<QRadioButton*>(candidate); option && !option->isChecked())
      continue;
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

bool MainWindow::MoveInGroup(QRadioButton* from, int step) {
  QButtonGroup* group = from->group();
  if (!group) return false;
  const QList<QAbstractButton*> buttons = group->buttons();
  const auto count = static_cast<int>(buttons.size());
  const auto at = static_cast<int>(buttons.indexOf(from));
  if (count < 2 || at < 0) return false;
  QAbstractButton* target = buttons[(at + step + count) % count];
  target->setFocus(Qt::TabFocusReason);
  if (!target->isChecked()) target->click();
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) {
    // A notice that loses the activation as it is being hidden had the
    // keyboard when it closed.
    for (OpenNotice& notice : notices_) {
      if (notice.box == watched && notice.box->isHidden()) notice.hadKeyboard = true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Copy)) {
    // A notice copies its text as the logic wrote it, the paths with their
    // own blanks, to be pasted where a path is asked for.
    for (const OpenNotice& notice : notices_) {
      if (notice.box != watched) continue;
      QGuiApplication::clipboard()->setText(notice.text);
      return true;
    }
  }
  if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
  if (auto* option = qobject_cast<QRadioButton*>(watched)) {
    // Along the row: Left and Up to the previous button, Right and Down to the
    // next, round at the ends, and the button reached is selected.
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up: return MoveInGroup(option, -1);
      case Qt::Key_Right:
      case Qt::Key_Down: return MoveInGroup(option, +1);
      default: break;
    }
  } else if (watched == spnIndex_) {
    // The spinner's keys act like its arrows: Up and Left like the upper arrow.
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Left:
        spnIndex_->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
      case Qt::Key_Down:
      case Qt::Key_Right:
        spnIndex_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::FollowFocus(QWidget* now) {
  if (!cmdStart_) return;
  // As on Windows, a focused other button takes the default frame while it
  // has the focus; cmdStart has it back as soon as the focus moves on.
  auto* button = qobject_cast<QPushButton*>(now);
  const bool otherButton = button && button != cmdStart_ && button->window() == this;
  cmdStart_->setDefault(!otherButton);
}

}  // namespace snaplore::app::qt
