#include "session/session_preparation.h"

#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/settings_file.h"

namespace snaplore::session {

namespace st = snaplore::settings;

namespace {

bool HasTribunal(const st::Game& game) { return st::FileExists(game, st::kTribunalMaster); }

void Write(const st::Game& game, const char* section, const char* key, const char* value) {
  // Results are not looked at: a failed write keeps the old value.
  (void)st::PutString(game, section, key, value);
}

// The first session with this game writes its first values where none are.
void WriteFirstRunValues(const st::Game& game, const SessionNumbers& numbers) {
  if (st::GetInt(game, st::kSnaplore, st::kEverRun, 0) != 0) return;
  if (st::GetString(game, st::kGeneral, st::kScreenShotEnable).empty()) {
    Write(game, st::kGeneral, st::kScreenShotEnable, "1");
  }
  // A failed write shows in what the launch reads back.
  (void)numbers.FillMissing();
  Write(game, st::kSnaplore, st::kEverRun, "1");
}

}  // namespace

const char* NeededPluginPath(const st::Game& game) {
  return HasTribunal(game) ? st::kPluginTribunalPath : st::kPluginPath;
}

const char* NeededPluginName(const st::Game& game) {
  return HasTribunal(game) ? st::kPluginTribunalName : st::kPluginName;
}

Preparation PrepareSessionFor(const st::Game& game, SessionNumbers& numbers, int selectedAlbum) {
  WriteFirstRunValues(game, numbers);
  if (!st::FileExists(game, NeededPluginPath(game))) return Preparation::PluginMissing;
  if (selectedAlbum == 0) return Preparation::Ready;
  if (numbers.AimCounterAt(selectedAlbum) == SessionNumbers::Aim::AlbumFull) {
    return Preparation::AlbumFull;
  }
  numbers.RunSessionFor(selectedAlbum);
  return Preparation::Ready;
}

Outcome PrepareSession(const st::Game& game, SessionNumbers& numbers, int selectedAlbum) {
  return PrepareSessionFor(game, numbers, selectedAlbum) == Preparation::Ready ? Outcome::Continue
                                                                               : Outcome::Ended;
}

}  // namespace snaplore::session
