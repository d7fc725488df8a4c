#include "app/window_logic.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "albums/album_clearing.h"
#include "albums/album_index.h"
#include "app/display_path.h"
#include "app/messages.h"
#include "app/start_check.h"
#include "session/session_preparation.h"
#include "game/album_numbering.h"
#include "files/file_io.h"
#include "game/file_services.h"
#include "game/plugin_choice.h"
#include "settings/line_edit.h"
#include "settings/settings_file.h"
#include "settings/settings_snapshot.h"
#include "settings/code_page.h"

namespace snaplore::app {

WindowLogic::WindowLogic(const game::Game& game, Controls& controls,
                         platform::ProcessList& processes, platform::ProgramStarter& starter,
                         Threading threading, Converter convert)
    : game_(game),
      controls_(controls),
      processes_(processes),
      starter_(starter),
      numbers_(game),
      pipeline_(game, threading, std::move(convert)) {}

bool WindowLogic::GameRunning() const { return gameRunning_; }

bool WindowLogic::HasEnded() const { return ended_; }

// ---------------------------------------------------------------------------
// Ending and notices

Outcome WindowLogic::End() {
  if (!ended_) {
    ended_ = true;
    pipeline_.Stop();
    controls_.Unload();
  }
  return Outcome::Ended;
}

Outcome WindowLogic::Message(const std::string& text, MessageIcon icon) {
  controls_.ShowMessage(
      text, icon == MessageIcon::Critical ? messages::kCriticalTitle : messages::kTitle, icon);
  return ended_ ? Outcome::Ended : Outcome::Continue;
}

// ---------------------------------------------------------------------------
// Start-up and Exit

Outcome WindowLogic::Load() {
  if (Skipped()) return Skip();
  Running running(running_);
  controls_.SetCaption(messages::kTitle);
  ShowAlbum(1);
  return Outcome::Continue;
}

Outcome WindowLogic::Exit() {
  if (ended_) return Outcome::Ended;
  // During a game the count is stored as the session's end stores it, so that
  // the next session does not write over the pictures made. The screenshots
  // waiting are converted first, unless Exit comes from a nested event loop
  // while a tick or handler runs. Nothing is told any more.
  if (gameRunning_) {
    const int album = ReadChoices(controls_).album;
    if (running_ > 0) {
      // From a nested event loop: what runs is not waited for.
      return StoreCountAndEnd(album);
    }
    Running running(running_);
    // A read that says nothing hands out nothing: the waiting ones are made.
    const settings::SettingsSnapshot read = settings::SettingsSnapshot::Take(game_);
    if (const std::optional<int> counter = numbers_.CounterSaid(read)) {
      baseName_ = read.String(game::kGeneral, game::kScreenShotBaseName);
      TakeHandedOut(*counter);
    }
    return EndSession(album);
  }
  // Exit always works, also from a nested event loop: with no game, nothing is stored.
  return End();
}

// ---------------------------------------------------------------------------
// Albums

Outcome WindowLogic::SelectAlbum(int album) {
  if (Skipped()) return Skip();
  Running running(running_);
  ShowAlbum(album);
  return Outcome::Continue;
}

void WindowLogic::ShowAlbum(int album) {
  albums::ShowAlbum(controls_, numbers_, album);
  countEdited_ = false;
  ShowWaitingStatus(album);
}

void WindowLogic::ShowWaitingStatus(int album) {
  if (gameRunning_ || album == 0) return;
  controls_.SetStatus(messages::WaitingStatus(
      album, std::clamp(numbers_.StoredCount(album), 0, game::kPicturesPerAlbum)));
}

Outcome WindowLogic::SpinnerMoved() {
  if (Skipped()) return Skip();
  Running running(running_);
  countEdited_ = true;
  albums::ShowSpinnerValue(controls_);
  return Outcome::Continue;
}

Outcome WindowLogic::IndexTyped() {
  if (Skipped()) return Skip();
  Running running(running_);
  countEdited_ = true;
  if (const std::optional<int> count = albums::WholeCount(controls_.IndexText())) {
    const int value = game::kPicturesPerAlbum - *count;
    if (controls_.SpinnerValue() != value) controls_.SetSpinnerValue(value);
  }
  return Outcome::Continue;
}

Outcome WindowLogic::StoreIndex() {
  if (Skipped()) return Skip();
  Running running(running_);
  const int album = ReadChoices(controls_).album;
  if (album == 0) return Outcome::Continue;
  const std::string text = controls_.IndexText();
  const std::optional<int> count = albums::WholeCount(text);
  if (!count) {
    const int stored = std::clamp(numbers_.StoredCount(album), 0, game::kPicturesPerAlbum);
    return Message(messages::NotACount(text, album, stored), MessageIcon::Warning);
  }
  const int counter = game::AlbumBase(album) + *count;
  if (BeforeCounterMoves(album, counter) == Outcome::Ended) return Outcome::Ended;
  Status written = numbers_.SetStoredCount(album, std::to_string(*count));
  if (written) written = numbers_.SetCounter(counter);
  if (!written) {
    return Message(messages::CountNotStored(written.message), MessageIcon::Error);
  }
  CounterMoved(counter, album);
  ShowWaitingStatus(album);
  return Outcome::Continue;
}

Outcome WindowLogic::ClearAlbum() {
  if (Skipped()) return Skip();
  Running running(running_);
  const int album = ReadChoices(controls_).album;
  if (album == 0) return Outcome::Continue;
  // Nothing is touched when the count cannot be written.
  if (const Status writable = SettingsTakeWrites(); !writable) {
    return Message(
        messages::AlbumNotCleared(album, settings::SettingsFilePath(game_), writable.message),
        MessageIcon::Error);
  }
  if (game::FileExists(game_, game::kBlankTexture) &&
      BeforeCounterMoves(album, game::AlbumBase(album)) == Outcome::Ended) {
    return Outcome::Ended;
  }
  const albums::ClearResult cleared = albums::ClearAlbum(game_, numbers_, controls_, album);
  if (!cleared.blankMissing && cleared.keys) CounterMoved(game::AlbumBase(album), album);
  ShowWaitingStatus(album);
  if (!cleared.blankMissing && !cleared.keys) {
    return Message(
        messages::AlbumNotCleared(album, settings::SettingsFilePath(game_), cleared.keys.message),
        MessageIcon::Error);
  }
  if (cleared.blankMissing) {
    return Message(messages::BlankTextureMissing(game_.Path(game::kBlankTexture)),
                   MessageIcon::Error);
  }
  if (!cleared.notReplaced.empty()) {
    std::vector<int> numbers;
    for (const auto& texture : cleared.notReplaced) numbers.push_back(texture.pictureNumber);
    return Message(
        messages::TexturesNotReplaced(cleared.album, numbers, cleared.notReplaced.front().why),
        MessageIcon::Warning);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// Start Morrowind

Outcome WindowLogic::StartGame() {
  if (Skipped()) return Skip();
  Running running(running_);
  StartCheck check;
  if (PrepareStart(ReadChoices(controls_), check) == Outcome::Ended) return Outcome::Ended;
  if (check.result != StartCheck::Result::Ready) {
    return Message(StartNotice(game_, check), StartNoticeKind(check.result));
  }
  if (StartProgram() == Outcome::Ended) return Outcome::Ended;
  return TellKept(check.kept);
}

Outcome WindowLogic::PrepareStart(const SessionChoices& choices, StartCheck& check) {
  using Result = StartCheck::Result;
  check = StartCheck{};
  check.album = choices.album;
  check.plugin = game::NeededPlugin(game_);
  // The game first, then the plugin.
  if (GameAlreadyRuns()) {
    check.result = Result::GameRunning;
  } else if (!game::FileExists(game_, game::kGameProgram)) {
    check.result = Result::GameMissing;
  } else if (!game::FileExists(game_, check.plugin.path)) {
    check.result = Result::PluginMissing;
  }
  if (check.result != Result::Ready) return Outcome::Continue;
  // Everything the start writes is worked out from one read of the settings.
  const settings::SettingsSnapshot read = settings::SettingsSnapshot::Take(game_);
  const session::SessionPlan plan = session::PlanStart(read, choices.album, check.plugin);
  switch (plan.outcome) {
    case session::Preparation::AlbumFull:
      check.result = Result::AlbumFull;
      return Outcome::Continue;
    case session::Preparation::SettingsUnread:
      check.result = Result::SettingsUnread;
      return Outcome::Continue;
    case session::Preparation::PluginMissing:  // looked for above
    case session::Preparation::Ready: break;
  }
  // What the counter can reach from where it is pointed is moved out of the game's way first.
  check.kept = session::KeepScreenshotsInTheWay(
      game_, read.String(game::kGeneral, game::kScreenShotBaseName), plan.counter,
      plan.counter >= 0 ? game::AlbumBase(choices.album) + game::kPicturesPerAlbum : 0);
  const std::vector<Status> written = settings::WriteEdits(game_, plan.edits);
  if (plan.counter >= 0) numbers_.RunSessionFor(choices.album);
  check.counter = plan.counter;
  if (plan.pluginListFull && TellPluginListFull(check.plugin) == Outcome::Ended) {
    return Outcome::Ended;
  }
  CheckStartWrites(plan, written, check);
  return Outcome::Continue;
}

// This folder's game runs: the watcher has seen it, or the list shows it. A
// list that cannot be taken does not keep the player from starting the game.
bool WindowLogic::GameAlreadyRuns() {
  if (gameRunning_) return true;
  return platform::IsGameRunning(processes_, game_.folder).value_or(false);
}

void WindowLogic::CheckStartWrites(const session::SessionPlan& plan,
                                   const std::vector<Status>& written, StartCheck& check) {
  if (plan.edits.empty()) return;
  // What the game will read: the settings as they are on disk now, read once.
  if (session::PlanHolds(plan, settings::SettingsSnapshot::Take(game_))) return;
  if (!FolderTakesFiles()) {
    check.result = StartCheck::Result::FolderNotWritable;
    return;
  }
  check.result = StartCheck::Result::SettingsNotWritten;
  // The system's reason: that of the first write that failed, if one did.
  for (const Status& result : written) {
    if (!result) {
      check.reason = result.message;
      break;
    }
  }
}

Status WindowLogic::SettingsTakeWrites() const {
  const files::FileInfo file = game_.files.Stat(settings::SettingsFilePath(game_));
  if (file.exists && file.readOnly) return Status::Fail("it is read-only.");
  if (!FolderTakesFiles()) return Status::Fail("its folder takes no new file.");
  return Status::Ok();
}

bool WindowLogic::FolderTakesFiles() const {
  // The name that a write of the settings file uses first, so nothing new is left.
  const std::string probe = files::TemporaryPathFor(settings::SettingsFilePath(game_));
  std::unique_ptr<files::WritableFile> file;
  const files::IoResult made = game_.files.Create(probe, file);
  if (!made.ok()) return made.error == files::IoError::Locked;
  (void)file->Close();
  (void)game_.files.Remove(probe);
  return true;
}

void WindowLogic::ShowSessionCaption(int selectedAlbum) {
  const int album = numbers_.SessionAlbum() != 0 ? numbers_.SessionAlbum() : selectedAlbum;
  if (album == 0) return;
  const int count = numbers_.CountNow(album);
  controls_.SetCaption(messages::SessionCaption(album, count));
  controls_.SetStatus(messages::RunningStatus(album, count));
  // The session's album, when selected, shows the same count in its box, unless
  // the player has typed another into it or moved the spinner since it was shown.
  const bool untouched = shownSessionCount_ < 0 || !countEdited_;
  if (album == numbers_.SessionAlbum() && selectedAlbum == album && untouched &&
      count != shownSessionCount_) {
    ShowAlbum(album);
  }
  shownSessionCount_ = count;
}

Outcome WindowLogic::StartProgram() {
  const Status started = starter_.Start(game_.Path(game::kGameProgram), game_.folder);
  if (!started) {
    return Message(messages::GameStartFailed(started.message, game_.Path(game::kGameProgram)),
                   MessageIcon::Error);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The watcher

Outcome WindowLogic::WatchGame() {
  if (Skipped()) return Skip();
  Running running(running_);
  ++tick_;
  const SessionChoices choices = ReadChoices(controls_);
  if (gameRunning_ && FollowSession(choices) == Outcome::Ended) return Outcome::Ended;
  // The command's session ends with the command, whatever the list shows.
  if (commandSession_) return Outcome::Continue;

  // Only this folder's game counts, wherever the system can tell.
  const std::optional<bool> found = platform::IsGameRunning(processes_, game_.folder);
  if (!found) {
    (void)Message(messages::kCriticalError, MessageIcon::Critical);
    return End();
  }
  if (*found && !gameRunning_) {
    bool ready = false;
    if (PrepareSession(choices.album, ready) == Outcome::Ended) return Outcome::Ended;
    if (!ready) return Outcome::Continue;
    gameRunning_ = true;
    ShowSessionCaption(choices.album);
  } else if (!*found && gameRunning_) {
    return EndSession(choices.album);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The launch option's session

Outcome WindowLogic::BeginCommandSession() {
  if (Skipped()) return Skip();
  Running running(running_);
  commandSession_ = true;
  const SessionChoices choices = ReadChoices(controls_);
  StartCheck check;
  if (PrepareStart(choices, check) == Outcome::Ended) return Outcome::Ended;
  if (check.result != StartCheck::Result::Ready) {
    (void)Message(LaunchNotice(game_, check), StartNoticeKind(check.result));
    return End();
  }
  // The counter as pointed is the one the file holds: the writes were read back.
  numbers_.BeginSession(check.counter);
  gameRunning_ = true;
  ShowSessionCaption(choices.album);
  return TellKept(check.kept);
}

Outcome WindowLogic::CommandEnded() {
  if (Skipped()) return Skip();
  Running running(running_);
  if (!gameRunning_) return End();
  // As a tick that finds the game gone: the last look, then the session's end.
  const SessionChoices choices = ReadChoices(controls_);
  if (FollowSession(choices) == Outcome::Ended) return Outcome::Ended;
  return EndSession(choices.album);
}

// ---------------------------------------------------------------------------
// The session's steps

Outcome WindowLogic::FollowSession(const SessionChoices& choices) {
  // The settings are read once. A read that says nothing of the counter (a file
  // that another program holds, or that the game is rewriting: empty, cut
  // short) changes nothing: nothing is handed out or looked for, and no
  // album's end decided.
  const settings::SettingsSnapshot read = settings::SettingsSnapshot::Take(game_);
  const std::optional<int> counter = numbers_.CounterSaid(read);
  // A counter inside the album: the last restart held.
  if (counter && *counter < numbers_.AlbumEnd()) restartsInARow_ = 0;
  if (counter) {
    // Every number the game has handed out since goes to the pipeline,
    // which tries those that are due on its worker.
    baseName_ = read.String(game::kGeneral, game::kScreenShotBaseName);
    TakeHandedOut(*counter);
    pipeline_.Convert(baseName_, choices.textureSize, tick_);
  }
  if (ShowReports(choices.album) == Outcome::Ended) return Outcome::Ended;
  // The album's end is decided once what the game numbered has had its try.
  if (counter && pipeline_.Settled() && AlbumEnd(choices, *counter) == Outcome::Ended) {
    return Outcome::Ended;
  }
  return Outcome::Continue;
}

void WindowLogic::TakeHandedOut(int counter) {
  const session::SessionNumbers::Numbers handedOut = numbers_.NewlyHandedOut(counter);
  pipeline_.HandedOut(handedOut.first, handedOut.end);
}

std::string WindowLogic::WaitReason(const session::PictureReport& report) const {
  using Step = pictures::ConversionResult::Step;
  const pictures::ConversionResult& r = report.result;
  // The folder of the file it failed on, and its name.
  const std::size_t slash = r.subject.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? r.subject : r.subject.substr(0, slash);
  const std::string folderName(messages::LastName(folder));
  switch (r.step) {
    case Step::Numbering: return "its number or base name is refused";
    case Step::ReadingScreenshot: return "its screenshot cannot be read";
    case Step::DecodingScreenshot: return "its screenshot is damaged";
    case Step::MakingFolders:
      return "the " + std::string(messages::LastName(r.subject)) + " folder cannot be made";
    case Step::WritingPictures:
      return game_.files.Stat(folder).folder ? "the " + folderName + " folder cannot be written"
                                             : "the " + folderName + " folder is missing";
    case Step::Archiving: return "its screenshot cannot be moved";
    case Step::Memory: return "there is not enough memory";
  }
  return "it failed";
}

Outcome WindowLogic::ShowReports(int selectedAlbum) {
  for (const session::PictureReport& report : pipeline_.TakeReports()) {
    switch (report.kind) {
      case session::PictureReport::Kind::Made:
        ShowSessionCaption(selectedAlbum);
        controls_.SetStatus(
            messages::PictureMadeStatus(report.number, !report.result.texture.empty()));
        break;
      case session::PictureReport::Kind::Failed: {
        const std::string why = WaitReason(report);
        controls_.SetStatus(messages::PictureWaitsStatus(report.number, why));
        if (Message(messages::PictureNotMade(report.number, why, report.result.problem,
                                             report.result.subject),
                    MessageIcon::Error) == Outcome::Ended) {
          return Outcome::Ended;
        }
        break;
      }
      case session::PictureReport::Kind::StillIncomplete:
        // Nothing failed yet: the picture is made once the game has finished its file.
        controls_.SetStatus(
            messages::PictureWaitsStatus(report.number, "its screenshot is not complete yet"));
        if (Message(messages::ScreenshotStillIncomplete(report.screenshot, report.result.problem),
                    MessageIcon::Warning) == Outcome::Ended) {
          return Outcome::Ended;
        }
        break;
    }
  }
  return Outcome::Continue;
}

Outcome WindowLogic::AlbumEnd(const SessionChoices& choices, int counter) {
  int carried = 0;
  const int album = numbers_.SessionAlbum();
  if (choices.loopPictures && album != 0 && counter >= numbers_.AlbumEnd()) {
    // Before the album starts over, its screenshots that are still in the
    // game folder are moved out of the way of the game's new ones, and those
    // that the game numbered past its end take its first numbers.
    if (KeepWaiting(numbers_.AlbumFirst(), numbers_.AlbumEnd()) == Outcome::Ended) {
      return Outcome::Ended;
    }
    carried = session::CarryOver(game_, baseName_, numbers_.AlbumEnd(),
                                 std::min(counter - numbers_.AlbumEnd(), game::kPicturesPerAlbum),
                                 numbers_.AlbumFirst());
  }
  const session::SessionNumbers::AfterPicture after =
      numbers_.PictureConverted(album, counter, choices.loopPictures, carried);
  if (after.albumEnded) return EndSession(choices.album, album);
  if (after.restarted) {
    ShowSessionCaption(choices.album);
    // Written, but the game may write its old counter back as it rewrites
    // the file: the next ticks find the end again and restart again.
    if (++restartsInARow_ == kRestartsUntilTold && !toldRestartNotHeld_) {
      toldRestartNotHeld_ = true;
      return Message(messages::RestartNotHeld(album, settings::SettingsFilePath(game_)),
                     MessageIcon::Warning);
    }
  }
  if (!after.written) {
    if (!toldRestartFailed_) {
      toldRestartFailed_ = true;
      return Message(ForDisplay(after.written.message), MessageIcon::Error);
    }
  } else {
    toldRestartFailed_ = false;
  }
  return Outcome::Continue;
}

Outcome WindowLogic::KeepWaiting(int first, int end) {
  const session::KeptInTheWay kept = pipeline_.KeepAside(first, end, baseName_);
  const std::string archive = game_.Path(game::kArchiveFolderCreated);
  if (!kept.waiting.numbers.empty()) {
    if (Message(messages::ScreenshotsKept(kept.waiting.numbers, archive),
                MessageIcon::Information) == Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  if (TellKept(kept.others) == Outcome::Ended) return Outcome::Ended;
  if (!kept.waiting.problem) {
    return Message(ForDisplay(kept.waiting.problem.message), MessageIcon::Error);
  }
  return Outcome::Continue;
}

Outcome WindowLogic::TellKept(const session::KeptAside& kept) {
  if (!kept.numbers.empty()) {
    if (Message(messages::OldScreenshotsKept(kept.numbers, game_.Path(game::kArchiveFolderCreated)),
                MessageIcon::Information) == Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  if (!kept.problem) return Message(ForDisplay(kept.problem.message), MessageIcon::Error);
  return Outcome::Continue;
}

Outcome WindowLogic::BeforeCounterMoves(int album, int counter) {
  if (!gameRunning_) return Outcome::Continue;
  // What the game numbered since the last tick is the session's, and the
  // session's album is stored with it.
  const settings::SettingsSnapshot read = settings::SettingsSnapshot::Take(game_);
  if (const std::optional<int> said = numbers_.CounterSaid(read)) {
    baseName_ = read.String(game::kGeneral, game::kScreenShotBaseName);
    TakeHandedOut(*said);
  }
  (void)numbers_.StoreSessionCount();
  const int base = game::AlbumBase(album);
  return KeepWaiting(std::max(counter, base), base + game::kPicturesPerAlbum);
}

void WindowLogic::CounterMoved(int counter, int selectedAlbum) {
  if (!gameRunning_) return;
  numbers_.FollowCounter(selectedAlbum, counter);
  shownSessionCount_ = -1;
  ShowSessionCaption(selectedAlbum);
}

Outcome WindowLogic::TellPluginListFull(const game::PluginChoice& plugin) {
  if (toldPluginListFull_) return Outcome::Continue;
  toldPluginListFull_ = true;
  return Message(messages::PluginListFull(plugin.name), MessageIcon::Warning);
}

Outcome WindowLogic::EndSession(int selectedAlbum, int filledAlbum) {
  // What the game numbered last is made before the count that holds it is
  // stored; of its pictures nothing is told any more.
  pipeline_.Finish(baseName_, ReadChoices(controls_).textureSize, tick_);
  return StoreCountAndEnd(selectedAlbum, filledAlbum);
}

Outcome WindowLogic::StoreCountAndEnd(int selectedAlbum, int filledAlbum) {
  // A file held by another program for a moment is tried again (each write
  // waits out a short lock of its own).
  session::SessionNumbers::CountStored result;
  for (int attempt = 0; attempt < kCountStoreAttempts; ++attempt) {
    result = numbers_.StoreCountAtEnd(selectedAlbum);
    if (result.written) break;
  }
  if (!result.written) {
    // The window stays until the notice is closed.
    (void)Message(
        messages::CountNotStoredAtEnd(result.stored.album, result.stored.index,
                                      settings::SettingsFilePath(game_), result.written.message),
        MessageIcon::Error);
  } else if (filledAlbum != 0) {
    // Snaplore never ends by itself during a game without saying why.
    (void)Message(messages::AlbumFilled(filledAlbum, game_.folder), MessageIcon::Information);
  }
  return End();
}

Outcome WindowLogic::PrepareSession(int album, bool& ready) {
  using session::Preparation;
  ready = false;
  const std::string dataFolder = game_.Path("\\Data Files");
  const session::Prepared prepared = session::PrepareSessionFor(game_, numbers_, album);
  if (TellKept(prepared.kept) == Outcome::Ended) return Outcome::Ended;
  // A file that takes no write is told now, not after the game.
  if (!prepared.written && !toldSettingsNotWritten_) {
    toldSettingsNotWritten_ = true;
    if (Message(messages::SettingsNotWrittenDuringGame(settings::SettingsFilePath(game_),
                                                       prepared.written.message),
                MessageIcon::Warning) == Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  if (prepared.outcome == Preparation::Ready && prepared.screenshotsSwitchedOn &&
      !toldScreenshotsOff_) {
    // The game read the old value when it started. (A session that cannot be
    // had says why instead.)
    toldScreenshotsOff_ = true;
    const std::string settingsFile = settings::SettingsFilePath(game_);
    const bool switchedOn = static_cast<bool>(prepared.screenshotsWritten);
    const std::string text = switchedOn ? messages::ScreenshotsSwitchedOn(settingsFile)
                                        : messages::ScreenshotsNotSwitchedOn(
                                              prepared.screenshotsWritten.message, settingsFile);
    if (Message(text, switchedOn ? MessageIcon::Information : MessageIcon::Error) ==
        Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  if (prepared.outcome == Preparation::Ready && !prepared.pluginListed && !toldPluginNotListed_) {
    toldPluginNotListed_ = true;
    if (Message(messages::PluginNotTicked(prepared.plugin.name), MessageIcon::Warning) ==
        Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  switch (prepared.outcome) {
    case Preparation::Ready:
      ready = true;
      numbers_.BeginSession(prepared.beginAt);
      return Outcome::Continue;
    case Preparation::SettingsUnread: return Outcome::Continue;
    case Preparation::PluginMissing: {
      const char* plugin = prepared.plugin.name;
      (void)Message(messages::GameWithoutPlugin(plugin, dataFolder), MessageIcon::Error);
      return End();
    }
    case Preparation::AlbumFull:
      (void)Message(messages::GameWithFullAlbum(album), MessageIcon::Warning);
      return End();
  }
  return End();
}

}  // namespace snaplore::app
