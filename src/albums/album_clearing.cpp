#include "albums/album_clearing.h"

#include <string>
#include <vector>

#include "albums/album_index.h"
#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/game_folder.h"
#include "settings/settings_file.h"

namespace snaplore::albums {

namespace {

void WriteKeys(int album) {
  // Results are not looked at: a failed write keeps the old value.
  (void)settings::PutString(settings::kGeneral, settings::kScreenShotIndex,
                            std::to_string(settings::AlbumBase(album)));
  (void)settings::PutString(settings::kSnaplore, settings::AlbumKey(album), "0");
}

std::vector<ClearResult::NotReplaced> ResetTextures(int album, const CopyFile& copy) {
  std::vector<ClearResult::NotReplaced> failures;
  const std::string blank = settings::GamePath(settings::kBlankTexture);
  const int base = settings::AlbumBase(album);
  for (int n = base; n < base + settings::kPicturesPerAlbum; ++n) {
    Status copied = copy(blank, settings::GamePath(settings::TextureRelativePath(n)));
    if (!copied) failures.push_back({n, std::move(copied.message)});
  }
  return failures;
}

}  // namespace

ClearResult ClearAlbum(AlbumDisplay& display, const CopyFile& copy) {
  ClearResult result;
  result.album = SelectedAlbum(display);
  if (result.album == 0) return result;
  if (!settings::FileExists(settings::GamePath(settings::kBlankTexture))) {
    result.blankMissing = true;
    return result;
  }
  if (result.album == 1) {
    result.notReplaced = ResetTextures(result.album, copy);
    WriteKeys(result.album);
  } else {
    WriteKeys(result.album);
    result.notReplaced = ResetTextures(result.album, copy);
  }
  ShowAlbum(display, result.album);
  return result;
}

}  // namespace snaplore::albums
