#include "session/session_preparation.h"

#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/settings_file.h"
#include "settings/settings_snapshot.h"

namespace snaplore::session {

namespace st = snaplore::settings;

namespace {

bool HasTribunal(const st::Game& game) { return st::FileExists(game, st::kTribunalMaster); }

// The first session with this game writes its first values where none are.
void WriteFirstRunValues(const st::Game& game, const st::SettingsSnapshot& before,
                         const SessionNumbers& numbers) {
  if (before.Int(st::kSnaplore, st::kEverRun, 0) != 0) return;
  // A failed write shows in what the launch reads back.
  (void)numbers.FillMissing();
  (void)st::PutString(game, st::kSnaplore, st::kEverRun, "1");
}

// The game takes screenshots only with "Screen Shot Enable" at 1, read when it starts.
void SwitchScreenshotsOn(const st::Game& game, const st::SettingsSnapshot& before,
                         Prepared& prepared) {
  if (before.Int(st::kGeneral, st::kScreenShotEnable, 0) == 1) return;
  prepared.screenshotsWritten = st::PutString(game, st::kGeneral, st::kScreenShotEnable, "1");
  // A read that found the file empty says nothing of the old value: a write of
  // the value that is there already changes nothing.
  prepared.screenshotsSwitchedOn = !prepared.screenshotsWritten || before.Size() > 0;
}

}  // namespace

const char* NeededPluginPath(const st::Game& game) {
  return HasTribunal(game) ? st::kPluginTribunalPath : st::kPluginPath;
}

const char* NeededPluginName(const st::Game& game) {
  return HasTribunal(game) ? st::kPluginTribunalName : st::kPluginName;
}

Prepared PrepareSessionFor(const st::Game& game, SessionNumbers& numbers, int selectedAlbum) {
  Prepared prepared;
  const st::SettingsSnapshot before = st::SettingsSnapshot::Take(game);
  WriteFirstRunValues(game, before, numbers);
  SwitchScreenshotsOn(game, before, prepared);
  if (!st::FileExists(game, NeededPluginPath(game))) {
    prepared.outcome = Preparation::PluginMissing;
    return prepared;
  }
  if (selectedAlbum == 0) return prepared;
  switch (numbers.AimCounterAt(selectedAlbum, st::SettingsSnapshot::Take(game), prepared.counter)) {
    case SessionNumbers::Aim::Aimed: break;
    case SessionNumbers::Aim::AlbumFull: prepared.outcome = Preparation::AlbumFull; return prepared;
    case SessionNumbers::Aim::Unread:
      prepared.outcome = Preparation::SettingsUnread;
      return prepared;
  }
  numbers.RunSessionFor(selectedAlbum);
  return prepared;
}

Outcome PrepareSession(const st::Game& game, SessionNumbers& numbers, int selectedAlbum) {
  return PrepareSessionFor(game, numbers, selectedAlbum).outcome == Preparation::Ready
             ? Outcome::Continue
             : Outcome::Ended;
}

}  // namespace snaplore::session
