#pragma once
// The Qt window over the window logic: it creates the controls from the shared layout
// table, forwards the player's events to the logic's handlers and answers the
// logic's questions through Controls. It holds no state of the session itself.
#include <QWidget>

#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "app/window_logic.h"
#include "app/platform/process_list.h"
#include "app/platform/program_start.h"

class QButtonGroup;
class QMessageBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace snaplore::app::qt {

// A notice's text as its box shows it: the text as the logic wrote it, but a
// path alone on its line never broken inside a folder's name ("Bethesda
// Softworks"), only after a separator.
QString NoticeText(const std::string& text);

class MainWindow : public QWidget, public app::Controls {
  Q_OBJECT

 public:
  // Creates the controls and starts Timer1; the window is not shown yet
  // (ShowCentred does that). Nothing reaches a logic before Attach.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The logic that the window's events run; it outlives the window's use.
  void Attach(app::WindowLogic& logic) { logic_ = &logic; }
  // Runs the logic's load; false when it ended the program.
  bool Load();

  // Shows the window in the centre of its screen.
  void ShowCentred();

  // One tick of Timer1, as the timer runs it.
  void Tick();
  // True once the logic has unloaded the window; nothing of the logic runs after.
  bool Ended() const { return ended_; }
  // Timer1, for the tests that drive the tick themselves.
  QTimer& Timer1() { return timer_; }
  // The logic behind the window, for the tests.
  const app::WindowLogic& Logic() const { return *logic_; }
  // The control of that layout name (also its objectName), or nullptr.
  QWidget* Control(std::string_view name) const;
  // The logical DPI the window is laid out for: the layout's pixels are at 96.
  int LayoutDpi() const { return dpi_; }

  // Controls
  bool AlbumSelected(int album) const override;
  bool Resolution512Selected() const override;
  bool Resolution1024Selected() const override;
  bool LoopPictures() const override;
  std::string IndexText() const override;
  void SetIndexText(const std::string& text) override;
  int SpinnerValue() const override;
  void SetSpinnerValue(int value) override;
  void ShowMessage(const std::string& text, const std::string& title,
                   app::MessageIcon icon) override;
  void SetCaption(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  void Unload() override;

  // The notices on the screen now, oldest first.
  std::vector<QMessageBox*> Notices() const;

 signals:
  // The window has been unloaded and no notice is left open: the program's
  // event loop should end.
  void unloaded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  using Handler = std::function<Outcome(app::WindowLogic&)>;
  void CreateControls();
  // Places the window and its controls for a screen of dpi logical dots per
  // inch, then fits the font.
  void LayOut(int dpi);
  // Lays the window out again when it moves to a screen of another DPI, or
  // its screen's DPI changes.
  void FollowScreen();
  void FitFont();
  // The status text in lblStatus, cut at a word's end to the label's width in
  // its font; the whole text is its tooltip when it was cut.
  void ShowStatus();
  void WireEvents();
  void Run(const Handler& handler);
  // Arrow keys inside an option group: move to the neighbour and select it.
  bool MoveInGroup(QRadioButton* from, int step);
  void FollowFocus(QWidget* now);
  // A notice has been closed; the last one after the unload ends the program.
  void NoticeClosed(QMessageBox* notice);
  // A notice closed while it was the active window gives the activation back
  // to the window of this program that had it when the notice was shown (this
  // window, with its focus where it was, or another notice), if that window is
  // still shown. When another program had it, nothing is activated.
  static void GiveBackActivation(QWidget* before);
  // Exit Program, Esc and the close box end the program with its notices.
  // After Exit: closes these notices, those that were open before it.
  void CloseNotices(const std::vector<QMessageBox*>& notices);

  QPushButton* cmdStart_ = nullptr;
  QCheckBox* chkTwo_ = nullptr;
  QRadioButton* optAlbum_[4] = {};
  QPushButton* cmdClear_ = nullptr;
  QPushButton* cmdSetIndex_ = nullptr;
  QLineEdit* txtIndex_ = nullptr;
  QPushButton* cmdExit_ = nullptr;
  QGroupBox* frmRes_ = nullptr;
  QLabel* lblRes_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QRadioButton* opt512_ = nullptr;
  QRadioButton* opt1024_ = nullptr;
  QScrollBar* spnIndex_ = nullptr;
  QButtonGroup* albumGroup_ = nullptr;
  QButtonGroup* resolutionGroup_ = nullptr;

  std::map<std::string, QWidget*, std::less<>> byName_;
  // The focusable controls in tab order.
  std::vector<QWidget*> tabChain_;

  int dpi_ = 96;
  bool followingScreen_ = false;
  QMetaObject::Connection screenDpi_;

  QTimer timer_;
  std::string status_;  // the status line's whole text
  app::WindowLogic* logic_ = nullptr;
  int running_ = 0;  // handlers in progress
  bool ended_ = false;
  bool unloadedSent_ = false;
  struct OpenNotice {
    QMessageBox* box = nullptr;
    QPointer<QWidget> before;  // the active window when the notice was shown
    bool hadKeyboard = false;  // it lost the activation as it was hidden
    QString text;              // as the logic wrote it; the box shows NoticeText
  };
  std::vector<OpenNotice> notices_;  // open, oldest first
};

}  // namespace snaplore::app::qt
