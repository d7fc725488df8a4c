#include "app/window_logic.h"

#include <string>
#include <utility>
#include <vector>

#include "albums/album_clearing.h"
#include "albums/album_index.h"
#include "app/messages.h"
#include "session/session_end.h"
#include "session/session_preparation.h"
#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/plugin_registration.h"
#include "settings/settings_file.h"

namespace snaplore::app {

namespace {

constexpr char kGameProcessName[] = "Morrowind.exe";

// The screenshot that the game wrote last: its number is one below the counter.
pictures::ScreenshotJob NewestScreenshot(const std::string& baseName, int counter,
                                         int textureSize) {
  pictures::ScreenshotJob job;
  job.baseName = baseName;
  job.number = static_cast<long long>(counter) - 1;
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
  // Exit always works, also from a nested event loop: nothing is stored.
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
  const SessionChoices choices = ReadChoices(controls_);

  const std::string baseName = settings::GetString(game_, settings::kGeneral, settings::kScreenShotBaseName);
  const int counter = numbers_.Counter();
  const pictures::ScreenshotJob job = NewestScreenshot(baseName, counter, choices.textureSize);
  if (settings::FileExists(game_, ScreenshotRelativePath(job)) && gameRunning_) {
    if (ConvertScreenshot(choices, job, counter) == Outcome::Ended) return Outcome::Ended;
  }

  const std::optional<bool> found = platform::IsRunning(processes_, kGameProcessName);
  if (!found) {
    (void)Message(messages::kCriticalError, messages::kCriticalTitle, MessageIcon::Critical);
    return End();
  }
  if (*found && !gameRunning_) {
    if (PrepareSession(choices.album) == Outcome::Ended) return Outcome::Ended;
    gameRunning_ = true;
  } else if (!*found && gameRunning_) {
    return SaveIndexAndQuit(choices.album);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The session's steps

Outcome WindowLogic::ConvertScreenshot(const SessionChoices& choices,
                                       const pictures::ScreenshotJob& job, int counter) {
  Conversion result = convert_(job);
  bool albumEnded = false;
  if (result.kind == Conversion::Kind::Converted) {
    const session::SessionNumbers::AfterPicture after =
        numbers_.PictureConverted(choices.album, counter, choices.loopPictures);
    if (!after.written) {
      result.kind = Conversion::Kind::Failed;
      result.problem = after.written.message;
    }
    albumEnded = after.albumEnded;
  }
  if (result.kind == Conversion::Kind::Converted) {
    lastConversionProblem_.clear();
  } else if (result.kind == Conversion::Kind::Failed &&
             result.problem != lastConversionProblem_) {
    // The same screenshot fails again on every tick until its cause is mended:
    // the player hears of a problem once.
    lastConversionProblem_ = result.problem;
    if (Message(result.problem, messages::kTitle, MessageIcon::None) == Outcome::Ended) {
      return Outcome::Ended;
    }
  }
  if (albumEnded) return SaveIndexAndQuit(choices.album);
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
