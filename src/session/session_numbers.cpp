#include "session/session_numbers.h"

#include <algorithm>
#include <string>

#include "settings/album_numbering.h"
#include "settings/settings_file.h"

namespace snaplore::session {

namespace st = snaplore::settings;

namespace {

bool InRange(int album, long long counter) {
  const long long base = st::AlbumBase(album);
  return counter >= base && counter <= base + st::kPicturesPerAlbum;
}

bool IsAlbum(int album) { return album >= 1 && album <= st::kAlbumCount; }

}  // namespace

StoredIndex IndexToStore(int selectedAlbum, int sessionAlbum, int screenShotIndex) {
  if (!IsAlbum(selectedAlbum)) return {};
  const long long i = screenShotIndex;
  if (InRange(selectedAlbum, i)) {
    return {selectedAlbum, static_cast<int>(i - st::AlbumBase(selectedAlbum))};
  }
  if (IsAlbum(sessionAlbum) && InRange(sessionAlbum, i)) {
    return {sessionAlbum, static_cast<int>(i - st::AlbumBase(sessionAlbum))};
  }
  const long long bounded =
      std::clamp<long long>(i - st::AlbumBase(selectedAlbum), 0, st::kPicturesPerAlbum);
  return {selectedAlbum, static_cast<int>(bounded)};
}

int SessionNumbers::Counter() const { return st::GetInt(game_, st::kGeneral, st::kScreenShotIndex, 0); }

int SessionNumbers::StoredCount(int album) const {
  return st::GetInt(game_, st::kSnaplore, st::AlbumKey(album), 0);
}

Status SessionNumbers::SetCounter(long long counter) const {
  return st::PutString(game_, st::kGeneral, st::kScreenShotIndex, std::to_string(counter));
}

Status SessionNumbers::SetStoredCount(int album, std::string_view text) const {
  return st::PutString(game_, st::kSnaplore, st::AlbumKey(album), text);
}

void SessionNumbers::ResetAll() const {
  // Results are not looked at: a failed write keeps the old value.
  (void)SetCounter(0);
  for (int album = 1; album <= st::kAlbumCount; ++album) (void)SetStoredCount(album, "0");
}

Status SessionNumbers::FillMissing() const {
  Status first = Status::Ok();
  auto keep = [&first](Status s) {
    if (first && !s) first = std::move(s);
  };
  if (st::GetString(game_, st::kGeneral, st::kScreenShotIndex).empty()) keep(SetCounter(0));
  for (int album = 1; album <= st::kAlbumCount; ++album) {
    if (st::GetString(game_, st::kSnaplore, st::AlbumKey(album)).empty()) {
      keep(SetStoredCount(album, "0"));
    }
  }
  return first;
}

int SessionNumbers::CountNow(int album) const {
  if (!IsAlbum(album)) return 0;
  const int counter = Counter();
  const int count = InRange(album, counter) ? counter - st::AlbumBase(album) : StoredCount(album);
  return std::clamp(count, 0, st::kPicturesPerAlbum);
}

SessionNumbers::Aim SessionNumbers::AimCounterAt(int album) const {
  const int stored = StoredCount(album);
  if (st::AlbumFull(stored)) return Aim::AlbumFull;
  // The result is not looked at: a failed write keeps the old value.
  (void)SetCounter(st::AlbumBase(album) + std::max(stored, 0));
  return Aim::Aimed;
}

SessionNumbers::AfterPicture SessionNumbers::PictureConverted(int album, int counter,
                                                              bool loopPictures) const {
  AfterPicture after;
  if (!IsAlbum(album) || counter < st::AlbumBase(album) + st::kPicturesPerAlbum) return after;
  if (!loopPictures) {
    after.albumEnded = true;
    return after;
  }
  after.written = SetCounter(st::AlbumBase(album));
  if (after.written) after.written = SetStoredCount(album, "0");
  return after;
}

void SessionNumbers::StoreCountAtEnd(int selectedAlbum) const {
  if (selectedAlbum == 0) return;
  const StoredIndex store = IndexToStore(selectedAlbum, sessionAlbum_, Counter());
  // The result is not looked at: the program closes all the same.
  (void)SetStoredCount(store.album, std::to_string(store.index));
}

}  // namespace snaplore::session
