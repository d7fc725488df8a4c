#include "settings/session_preparation.h"

#include <algorithm>
#include <string>

#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/game_folder.h"
#include "settings/settings_file.h"

namespace snaplore::settings {

namespace {

bool HasTribunal() { return FileExists(GamePath(kTribunalMaster)); }

void Write(const char* section, const std::string& key, const std::string& value) {
  // Results are not looked at: a failed write keeps the old value.
  (void)PutString(section, key, value);
}

}  // namespace

const char* NeededPluginPath() { return HasTribunal() ? kPluginTribunalPath : kPluginPath; }

const char* NeededPluginName() { return HasTribunal() ? kPluginTribunalName : kPluginName; }

Outcome PrepareSession(const WindowChoices& choices, int* preparedAlbum) {
  if (preparedAlbum) *preparedAlbum = 0;

  if (GetInt(kSnaplore, kEverRun, 0) == 0) {
    Write(kGeneral, kScreenShotEnable, "1");
    Write(kGeneral, kScreenShotIndex, "0");
    for (int album = 1; album <= kAlbumCount; ++album) Write(kSnaplore, AlbumKey(album), "0");
    Write(kSnaplore, kEverRun, "1");
  }

  if (!FileExists(GamePath(NeededPluginPath()))) return Outcome::Ended;

  const int album = SelectedAlbum(choices);
  if (album == 0) return Outcome::Continue;
  const int stored = GetInt(kSnaplore, AlbumKey(album), 0);
  if (AlbumFull(stored)) return Outcome::Ended;
  const int index = std::max(stored, 0);
  Write(kGeneral, kScreenShotIndex, std::to_string(AlbumBase(album) + index));
  if (preparedAlbum) *preparedAlbum = album;
  return Outcome::Continue;
}

}  // namespace snaplore::settings
