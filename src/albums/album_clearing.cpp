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

struct Failure {
  int pictureNumber;
  std::string why;
};

std::vector<Failure> ResetTextures(int album, const CopyFile& copy) {
  std::vector<Failure> failures;
  const std::string blank = settings::GamePath(settings::kBlankTexture);
  const int base = settings::AlbumBase(album);
  for (int n = base; n < base + settings::kPicturesPerAlbum; ++n) {
    Status copied = copy(blank, settings::GamePath(settings::TextureRelativePath(n)));
    if (!copied) failures.push_back({n, std::move(copied.message)});
  }
  return failures;
}

std::string TextureName(int pictureNumber) {
  return "kel_tx_photo_" + std::to_string(pictureNumber) + ".bmp";
}

std::string Report(int album, const std::vector<Failure>& failures) {
  std::string text = "Album " + std::to_string(album) + " was cleared, but ";
  if (failures.size() == 1) {
    text += "the texture " + TextureName(failures[0].pictureNumber) +
            " could not be replaced with the blank texture and still holds its old picture.";
  } else {
    text += std::to_string(failures.size()) +
            " textures could not be replaced with the blank texture and still hold their old "
            "pictures:";
    for (std::size_t i = 0; i < failures.size(); ++i) {
      text += (i == 0 ? " " : ", ") + TextureName(failures[i].pictureNumber);
    }
    text += '.';
  }
  text += "\n\n" + failures[0].why;
  return text;
}

}  // namespace

Status ClearAlbum(AlbumDisplay& display, const CopyFile& copy) {
  const int album = SelectedAlbum(display);
  if (album == 0) return Status::Ok();
  if (!settings::FileExists(settings::GamePath(settings::kBlankTexture))) {
    return Status::Fail(
        "The album was not cleared: the blank texture Data Files\\Textures\\kel_tx_photo_orig.bmp "
        "could not be found in this folder. It comes with the Snaplore plugin; install the "
        "plugin again and press Clear Album once more.");
  }
  std::vector<Failure> failures;
  if (album == 1) {
    failures = ResetTextures(album, copy);
    WriteKeys(album);
  } else {
    WriteKeys(album);
    failures = ResetTextures(album, copy);
  }
  ShowAlbum(display, album);
  if (failures.empty()) return Status::Ok();
  return Status::Fail(Report(album, failures));
}

}  // namespace snaplore::albums
