#include "settings/session_end.h"

#include <algorithm>
#include <string>

#include "settings/album_numbering.h"
#include "settings/settings_file.h"

namespace snaplore::settings {

namespace {

bool InRange(int album, long long counter) {
  const long long base = AlbumBase(album);
  return counter >= base && counter <= base + kPicturesPerAlbum;
}

}  // namespace

StoredIndex IndexToStore(int selectedAlbum, int sessionAlbum, int screenShotIndex) {
  if (selectedAlbum < 1 || selectedAlbum > kAlbumCount) return {};
  const long long i = screenShotIndex;
  if (InRange(selectedAlbum, i)) {
    return {selectedAlbum, static_cast<int>(i - AlbumBase(selectedAlbum))};
  }
  if (sessionAlbum >= 1 && sessionAlbum <= kAlbumCount && InRange(sessionAlbum, i)) {
    return {sessionAlbum, static_cast<int>(i - AlbumBase(sessionAlbum))};
  }
  const long long bounded =
      std::clamp<long long>(i - AlbumBase(selectedAlbum), 0, kPicturesPerAlbum);
  return {selectedAlbum, static_cast<int>(bounded)};
}

Outcome SaveIndexAndQuit(const WindowChoices& choices, int sessionAlbum) {
  const int album = SelectedAlbum(choices);
  if (album != 0) {
    const StoredIndex store =
        IndexToStore(album, sessionAlbum, GetInt(kGeneral, kScreenShotIndex, 0));
    // The result is not looked at: the program closes all the same.
    (void)PutString(kSnaplore, AlbumKey(store.album), std::to_string(store.index));
  }
  return Outcome::Ended;
}

}  // namespace snaplore::settings
