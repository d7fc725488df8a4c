#include "app/frm_main.h"

#include <string>
#include <utility>
#include <vector>

#include "albums/album_clearing.h"
#include "albums/album_index.h"
#include "app/messages.h"
#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/game_folder.h"
#include "settings/plugin_registration.h"
#include "settings/session_end.h"
#include "settings/session_preparation.h"
#include "settings/settings_file.h"

namespace snaplore::app {

namespace {

constexpr char kGameProcessName[] = "Morrowind.exe";

frmMain::Conversion ConvertWithPictures(const WindowChoices& choices,
                                        pictures::ConversionBuffers& buffers) {
  return pictures::ConvertScreenshot(choices, {}, &buffers);
}

}  // namespace

frmMain::frmMain(Controls& controls, platform::ProcessList& processes,
                 platform::ProgramStarter& starter)
    : frmMain(controls, processes, starter, [this](const WindowChoices& choices) {
        return ConvertWithPictures(choices, conversionBuffers_);
      }) {}

frmMain::frmMain(Controls& controls, platform::ProcessList& processes,
                 platform::ProgramStarter& starter, Converter convert)
    : controls_(controls), processes_(processes), starter_(starter), convert_(std::move(convert)) {}

bool frmMain::GameRunning() const { return gameRunning_; }

bool frmMain::HasEnded() const { return ended_; }

// ---------------------------------------------------------------------------
// Ending and message boxes

Outcome frmMain::End() {
  if (!ended_) {
    ended_ = true;
    controls_.Unload();
  }
  return Outcome::Ended;
}

Outcome frmMain::Message(const std::string& text, const std::string& title, MessageIcon icon) {
  controls_.ShowMessage(text, title, icon);
  return ended_ ? Outcome::Ended : Outcome::Continue;
}

// ---------------------------------------------------------------------------
// Start-up and Exit

Outcome frmMain::Form_Load() {
  if (Skipped()) return Skip();
  Running running(running_);
  return ShowAlbum(1);
}

Outcome frmMain::cmdExit_Click() {
  // Exit always works, also from a nested event loop: nothing is stored.
  return End();
}

// ---------------------------------------------------------------------------
// Albums

Outcome frmMain::ShowAlbum(int album) {
  albums::ShowAlbum(controls_, album);
  return Outcome::Continue;
}

Outcome frmMain::optAlbum1_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  return ShowAlbum(1);
}

Outcome frmMain::optAlbum2_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  return ShowAlbum(2);
}

Outcome frmMain::optAlbum3_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  return ShowAlbum(3);
}

Outcome frmMain::optAlbum4_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  return ShowAlbum(4);
}

Outcome frmMain::spnIndex_Change() {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::ShowSpinnerValue(controls_);
  return Outcome::Continue;
}

Outcome frmMain::cmdSetIndex_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  albums::StoreIndex(controls_);
  return Outcome::Continue;
}

Outcome frmMain::cmdClear_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  const albums::ClearResult cleared = albums::ClearAlbum(controls_);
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

Outcome frmMain::cmdStart_Click() {
  if (Skipped()) return Skip();
  Running running(running_);
  using namespace settings;

  if (!FileExists(GamePath(kGameProgram))) {
    return Message(messages::kGameMissing, messages::kTitle, MessageIcon::None);
  }
  if (!FileExists(GamePath(NeededPluginPath()))) {
    return Message(messages::kPluginMissing, messages::kTitle, MessageIcon::None);
  }
  if (const int album = SelectedAlbum(controls_); album != 0) {
    const int index = GetInt(kSnaplore, AlbumKey(album), 0);
    if (AlbumFull(index)) {
      return Message(messages::kAlbumFull, messages::kTitle, MessageIcon::None);
    }
    // A negative index counts as 0, as in PrepareSession: the counter stays in the
    // album's range.
    (void)PutString(kGeneral, kScreenShotIndex,
                    std::to_string(AlbumBase(album) + (index < 0 ? 0 : index)));
  }
  if (PrepareSession() == Outcome::Ended) return Outcome::Ended;
  if (RegisterPlugin() == Outcome::Ended) return Outcome::Ended;

  const Status started = starter_.Start(GamePath(kGameProgram));
  if (!started) {
    return Message(messages::GameStartFailed(started.message), messages::kTitle,
                   MessageIcon::None);
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The watcher

Outcome frmMain::Timer1_Timer() {
  if (Skipped()) return Skip();
  Running running(running_);
  using namespace settings;

  const std::string baseName = GetString(kGeneral, kScreenShotBaseName);
  const long long index = GetInt(kGeneral, kScreenShotIndex, 0);
  std::string relative = "\\";
  relative.append(CodePageToUtf8(baseName)).append(" ").append(std::to_string(index - 1));
  relative.append(".bmp");
  const std::string screenshot = GamePath(relative);
  if (FileExists(screenshot) && gameRunning_) {
    if (ConvertScreenshot() == Outcome::Ended) return Outcome::Ended;
  }

  const std::optional<bool> found = platform::IsRunning(processes_, kGameProcessName);
  if (!found) {
    (void)Message(messages::kCriticalError, messages::kCriticalTitle, MessageIcon::Critical);
    return End();
  }
  if (*found && !gameRunning_) {
    if (PrepareSession() == Outcome::Ended) return Outcome::Ended;
    gameRunning_ = true;
  } else if (!*found && gameRunning_) {
    return SaveIndexAndQuit();
  }
  return Outcome::Continue;
}

// ---------------------------------------------------------------------------
// The private procedures

Outcome frmMain::ConvertScreenshot() {
  const Conversion result = convert_(controls_);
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
  if (result.albumEnded) return SaveIndexAndQuit();
  return Outcome::Continue;
}

Outcome frmMain::RegisterPlugin() {
  if (settings::RegisterPlugin() == settings::Registration::ListFull && !toldPluginListFull_) {
    toldPluginListFull_ = true;
    return Message(messages::PluginListFull(settings::NeededPluginName()), messages::kTitle,
                   MessageIcon::None);
  }
  return Outcome::Continue;
}

Outcome frmMain::SaveIndexAndQuit() {
  (void)settings::SaveIndexAndQuit(controls_, sessionAlbum_);
  return End();
}

Outcome frmMain::PrepareSession() {
  int album = 0;
  if (settings::PrepareSession(controls_, &album) == Outcome::Ended) return End();
  if (album != 0) sessionAlbum_ = album;
  return Outcome::Continue;
}

}  // namespace snaplore::app
