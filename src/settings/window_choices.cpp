#include "settings/window_choices.h"

#include "settings/album_numbering.h"

namespace snaplore {

int SelectedAlbum(const WindowChoices& choices) {
  for (int album = 1; album <= settings::kAlbumCount; ++album) {
    if (choices.AlbumSelected(album)) return album;
  }
  return 0;
}

}  // namespace snaplore
