#include "app/window_logic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "albums/album_clearing.h"
#include "albums/album_index.h"
#include "app/messages.h"
#include "session/session_end.h"
#include "session/session_preparation.h"
#include "settings/album_numbering.h"
#include "settings/file_io.h"
#include "settings/file_services.h"
#include "settings/plugin_registration.h"
#include "settings/settings_file.h"

namespace snaplore::app {

namespace {

constexpr char kGameProcessName[] = "Morrowind.exe";

// The screenshot numbered number.
pictures::ScreenshotJob ScreenshotNumbered(const std::string& baseName, int number,
                                           int textureSize) {
  pictures::ScreenshotJob job;
  job.baseName = baseName;
  job.number = number;
  job.textureSize = textureSize;
  return job;
}

// "\" + base name + " " + number + ".bmp"
std::string ScreenshotRelativePath(const pictures::ScreenshotJob& job) {
  std::string relative = "\\";
  relative.append(settings::CodePageToUtf8(job.baseName)).append(" ");
  relative.append(std::to_string(job.number)).append(".bmp");
  return relative;
}

// Folds one look at a file or folder into an identity.
void Mix(std::uint64_t& identity, const settings::FileInfo& info) {
  const std::uint64_t parts[] = {std::uint64_t{info.exists} | std::uint64_t{info.folder} << 1 |
                                     std::uint64_t{info.readOnly} << 2,
                                 info.size, static_cast<std::uint64_t>(info.changed)};
  for (std::uint64_t part : parts) {
    identity ^= part + 0x9e3779b97f4a7c15ULL + (identity << 6) + (identity >> 2);
  }
}

// What a conversion's outcome depends on besides its screenshot: the folders
// its pictures and archive copy go to (a folder's stamp changes when an entry
// is made or removed in it).
std::uint64_t FolderIdentity(const settings::Game& game, const std::string& baseName) {
  std::vector<std::string> folders = {"\\Data Files", "\\Data Files\\Textures",
                                      settings::kBookArtFolder, settings::kArchiveFolderCreated};
  const std::string base = settings::CodePageToUtf8(baseName);
  const std::size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) {
    folders.push_back(std::string(settings::kArchiveFolderCreated) + "\\" + base.substr(0, slash));
  }
  std::uint64_t identity = 0;
  for (const std::string& folder : folders) Mix(identity, game.files.Stat(game.Path(folder)));
  return identity;
}

session::TryResult TryResultOf(pictures::ConversionResult::Kind kind) {
  switch (kind) {
    case pictures::ConversionResult::Kind::Converted: return session::TryResult::Converted;
    case pictures::ConversionResult::Kind::NotReady: return session::TryResult::NotReady;
    case pictures::ConversionResult::Kind::Failed: break;
  }
  return session::TryResult::Failed;
}

}  // namespace

WindowLogic::WindowLogic(const settings::Game& game, Controls& controls,
                         platform::ProcessList& processes, platform::ProgramStarter& starter)
    : WindowLogic(game, controls, processes, starter,
                  [this](const pictures::ScreenshotJob& job) {
                    return pictures::ConvertScreenshot(game_, job, {}, &conversionBuffers_);
                  }) {}

WindowLogic::WindowLogic(const settings::Game& game, Controls& controls,
                         platform::ProcessList& processes, platform::ProgramStarter& starter,
                         Converter convert)
    : game_(game),
      controls_(controls),
      processes_(processes),
      starter_(starter),
      convert_(std::move(convert)),
      numbers_(game) {}

bool WindowLogic::GameRunning() const { return gameRunning_; }

bool WindowLogic::HasEnded() const { return ended_; }

// ---------------------------------------------------------------------------
// Ending and message boxes

Outcome WindowLogic::End() {
  if (!ended_) {
    ended_ = true;
    controls_.Unload();
  }
  return Outcome::Ended;
}

Outcome WindowLogic::Message(const std::string& text, const std::string& title, MessageIcon icon) {
  controls_.ShowMessage(text, title, icon);
  return ended_ ? Outcome::Ended : Outcome::Continue;
}

// ---------------------------------------------------------------------------
// Start-up and Exit

Outcome WindowLogic::Load() {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::ShowAlbum(controls_, numbers_, 1);
  return Outcome::Continue;
}

Outcome WindowLogic::Exit() {
  if (ended_) return Outcome::Ended;
  // During a game the count is stored as the session's end stores it, so that
  // the next session does not write over the pictures made. The screenshots
  // waiting are converted first, unless Exit comes from a nested event loop
  // while a tick or handler runs. Nothing is told any more.
  if (gameRunning_) {
    const SessionChoices choices = ReadChoices(controls_);
    if (running_ == 0) {
      Running running(running_);
      const std::string baseName =
          settings::GetString(game_, settings::kGeneral, settings::kScreenShotBaseName);
      (void)ConvertWaiting(choices, baseName, numbers_.Counter(), false);
    }
    return SaveIndexAndQuit(choices.album);
  }
  // Exit always works, also from a nested event loop: with no game, nothing is stored.
  return End();
}

// ---------------------------------------------------------------------------
// Albums

Outcome WindowLogic::SelectAlbum(int album) {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::ShowAlbum(controls_, numbers_, album);
  return Outcome::Continue;
}

Outcome WindowLogic::SpinnerMoved() {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::ShowSpinnerValue(controls_);
  return Outcome::Continue;
}

Outcome WindowLogic::StoreIndex() {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::StoreIndex(controls_, numbers_, ReadChoices(controls_).album);
  return Outcome::Continue;
}

Outcome WindowLogic::ClearAlbum() {
  if (Skipped()) return Skip();
  Running running(running_);
  const albums::ClearResult cleared =
      albums::ClearAlbum(game_, numbers_, controls_, ReadChoices(controls_).album);
  if (cleared.blankMissing) {
    return Message(messages::kBlankTextureMissing, messages::kTitle, MessageIcon::None);
  }
  if (!cleared.notReplaced.empty()) {
    std::vector<int> numbers;
    for (const auto& texture : cleared.notReplaced) numbers.push_back(texture.pictureNumber);
    return Message(messages::TexturesNotReplaced(cleared.album, numbers,
                                                 cleared.notReplaced.front().why),
                   messages::kTitle, MessageIcon::None);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// Start Morrowind

Outcome WindowLogic::StartGame() {
  if (Skipped()) return Skip();
  Running running(running_);
  const SessionChoices choices = ReadChoices(controls_);
  if (const char* missing = MissingGameFile()) {
    return Message(missing, messages::kTitle, MessageIcon::None);
  }
  if (choices.album != 0 &&
      numbers_.AimCounterAt(choices.album) == session::SessionNumbers::Aim::AlbumFull) {
    return Message(messages::kAlbumFull, messages::kTitle, MessageIcon::None);
  }
  if (PrepareSession(choices.album) == Outcome::Ended) return Outcome::Ended;
  if (RegisterPlugin() == Outcome::Ended) return Outcome::Ended;
  return StartProgram();
}

// The game first, then the plugin: the message for the first that is missing,
// or nullptr when both are there.
const char* WindowLogic::MissingGameFile() const {
  if (!settings::FileExists(game_, settings::kGameProgram)) return messages::kGameMissing;
  if (!settings::FileExists(game_, session::NeededPluginPath(game_))) return messages::kPluginMissing;
  return nullptr;
}

Outcome WindowLogic::StartProgram() {
  const Status started = starter_.Start(game_.Path(settings::kGameProgram), game_.folder);
  if (!started) {
    return Message(messages::GameStartFailed(started.message), messages::kTitle,
                   MessageIcon::None);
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

  if (gameRunning_) {
    // The base name and the counter are read once; every number the game has
    // handed out since is tried, and then the album's end is decided from the
    // counter, whatever the conversions came to.
    const std::string baseName =
        settings::GetString(game_, settings::kGeneral, settings::kScreenShotBaseName);
    const int counter = numbers_.Counter();
    if (ConvertWaiting(choices, baseName, counter, true) == Outcome::Ended) return Outcome::Ended;
    if (AlbumEnd(choices, counter) == Outcome::Ended) return Outcome::Ended;
  }

  const std::optional<bool> found = platform::IsRunning(processes_, kGameProcessName);
  if (!found) {
    (void)Message(messages::kCriticalError, messages::kCriticalTitle, MessageIcon::Critical);
    return End();
  }
  if (*found && !gameRunning_) {
    if (PrepareSession(choices.album) == Outcome::Ended) return Outcome::Ended;
    numbers_.BeginSession();
    gameRunning_ = true;
  } else if (!*found && gameRunning_) {
    return SaveIndexAndQuit(choices.album);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The session's steps

Outcome WindowLogic::ConvertWaiting(const SessionChoices& choices, const std::string& baseName,
                                    int counter, bool tell) {
  const session::SessionNumbers::Numbers handedOut = numbers_.NewlyHandedOut(counter);
  for (int number = handedOut.first; number < handedOut.end; ++number) waiting_.HandedOut(number);

  std::optional<std::uint64_t> folders;  // looked at once per tick, when needed
  auto identityOf = [&](const settings::FileInfo& shot) {
    if (!folders) folders = FolderIdentity(game_, baseName);
    std::uint64_t identity = *folders;
    Mix(identity, shot);
    return identity;
  };
  for (int number : waiting_.Waiting()) {
    const pictures::ScreenshotJob job = ScreenshotNumbered(baseName, number, choices.textureSize);
    const std::string path = game_.Path(ScreenshotRelativePath(job));
    const settings::FileInfo shot = game_.files.Stat(path);
    // Not there (yet): nothing to try; a folder of that name is no screenshot.
    if (!shot.exists) continue;
    if (!waiting_.Due(number, identityOf(shot), tick_)) continue;
    const Conversion result = convert_(job);
    std::uint64_t after = 0;
    if (result.kind != Conversion::Kind::Converted) {
      // Taken after the try, so that what the try itself touched is no change.
      folders.reset();
      after = identityOf(game_.files.Stat(path));
    }
    const session::ScreenshotQueue::Tell told =
        waiting_.Tried(number, TryResultOf(result.kind), after, tick_);
    if (!tell || told == session::ScreenshotQueue::Tell::Nothing) continue;
    const std::string text = told == session::ScreenshotQueue::Tell::Failed
                                 ? result.problem
                                 : messages::ScreenshotStillIncomplete(path, result.problem);
    if (Message(text, messages::kTitle, MessageIcon::None) == Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  return Outcome::Continue;
}

Outcome WindowLogic::AlbumEnd(const SessionChoices& choices, int counter) {
  const session::SessionNumbers::AfterPicture after =
      numbers_.PictureConverted(numbers_.SessionAlbum(), counter, choices.loopPictures);
  if (after.albumEnded) return SaveIndexAndQuit(choices.album);
  if (!after.written) {
    if (!toldRestartFailed_) {
      toldRestartFailed_ = true;
      return Message(after.written.message, messages::kTitle, MessageIcon::None);
    }
  } else {
    toldRestartFailed_ = false;
  }
  return Outcome::Continue;
}

Outcome WindowLogic::RegisterPlugin() {
  if (settings::RegisterPlugin(game_) == settings::Registration::ListFull && !toldPluginListFull_) {
    toldPluginListFull_ = true;
    return Message(messages::PluginListFull(session::NeededPluginName(game_)), messages::kTitle,
                   MessageIcon::None);
  }
  return Outcome::Continue;
}

Outcome WindowLogic::SaveIndexAndQuit(int album) {
  (void)session::SaveIndexAndQuit(numbers_, album);
  return End();
}

Outcome WindowLogic::PrepareSession(int album) {
  if (session::PrepareSession(game_, numbers_, album) == Outcome::Ended) return End();
  return Outcome::Continue;
}

}  // namespace snaplore::app
