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
  const int album = IsAlbum(sessionAlbum) ? sessionAlbum : selectedAlbum;
  if (!IsAlbum(album) || !InRange(album, screenShotIndex)) return {};
  return {album, static_cast<int>(screenShotIndex - st::AlbumBase(album))};
}

int SessionNumbers::Counter() const {
  return st::GetInt(game_, st::kGeneral, st::kScreenShotIndex, 0);
}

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
  // Each decided on the bytes that its write changes.
  keep(st::PutStringIfMissing(game_, st::kGeneral, st::kScreenShotIndex, "0"));
  for (int album = 1; album <= st::kAlbumCount; ++album) {
    keep(st::PutStringIfMissing(game_, st::kSnaplore, st::AlbumKey(album), "0"));
  }
  return first;
}

int SessionNumbers::CountNow(int album) const {
  if (!IsAlbum(album)) return 0;
  const int counter = begun_ ? known_ : Counter();
  const int count = InRange(album, counter) ? counter - st::AlbumBase(album) : StoredCount(album);
  return std::clamp(count, 0, st::kPicturesPerAlbum);
}

SessionNumbers::Aim SessionNumbers::AimCounterAt(int album, const st::SettingsSnapshot& snapshot,
                                                 int& counter) const {
  if (!snapshot.Readable() || snapshot.Size() == 0) return Aim::Unread;
  const int stored = snapshot.Int(st::kSnaplore, st::AlbumKey(album), 0);
  if (st::AlbumFull(stored)) return Aim::AlbumFull;
  counter = st::AlbumBase(album) + std::max(stored, 0);
  // The result is not looked at: a failed write keeps the old value.
  (void)SetCounter(counter);
  return Aim::Aimed;
}

SessionNumbers::Aim SessionNumbers::AimCounterAt(int album) const {
  int counter = 0;
  return AimCounterAt(album, st::SettingsSnapshot::Take(game_), counter);
}

SessionNumbers::AfterPicture SessionNumbers::PictureConverted(int album, int counter,
                                                              bool loopPictures) {
  AfterPicture after;
  if (!IsAlbum(album) || counter < st::AlbumBase(album) + st::kPicturesPerAlbum) return after;
  if (!loopPictures) {
    after.albumEnded = true;
    return after;
  }
  after.written = SetCounter(st::AlbumBase(album));
  if (!after.written) return after;
  known_ = st::AlbumBase(album);
  // From the album's first number on, every number is handed out again.
  if (album == sessionAlbum_) cursor_ = st::AlbumBase(album);
  after.written = SetStoredCount(album, "0");
  after.restarted = true;
  return after;
}

std::optional<int> SessionNumbers::CounterSaid(const st::SettingsSnapshot& snapshot) const {
  using Line = st::SettingsSnapshot::Line;
  const Line line = snapshot.KeyLine(st::kGeneral, st::kScreenShotIndex);
  // A value on a last line without a line ending may have been cut in the
  // middle ("Screen Shot Index=2" of "=25"). Snaplore's own writes end the
  // line, and so does the game.
  if (line != Line::Whole) return std::nullopt;
  return snapshot.Int(st::kGeneral, st::kScreenShotIndex, 0);
}

void SessionNumbers::FollowCounter(int album, int counter) {
  sessionAlbum_ = IsAlbum(album) && InRange(album, counter) ? album : 0;
  begun_ = true;
  cursor_ = counter;
  known_ = counter;
}

Status SessionNumbers::StoreSessionCount() const {
  if (!begun_) return Status::Ok();
  const StoredIndex store = IndexToStore(0, sessionAlbum_, known_);
  if (store.album == 0) return Status::Ok();
  return SetStoredCount(store.album, std::to_string(store.index));
}

void SessionNumbers::StoreCountAtEnd(int selectedAlbum) const {
  int counter = Counter();
  if (begun_) {
    counter = CounterSaid(st::SettingsSnapshot::Take(game_)).value_or(known_);
  }
  const StoredIndex store = IndexToStore(selectedAlbum, sessionAlbum_, counter);
  if (store.album == 0) return;
  // The result is not looked at: the program closes all the same.
  (void)SetStoredCount(store.album, std::to_string(store.index));
}

void SessionNumbers::BeginSession() { BeginSession(Counter()); }

void SessionNumbers::BeginSession(int counter) {
  if (!IsAlbum(sessionAlbum_) && counter >= 0 &&
      counter < st::kAlbumCount * st::kPicturesPerAlbum) {
    sessionAlbum_ = counter / st::kPicturesPerAlbum + 1;
  }
  begun_ = true;
  cursor_ = counter;
  known_ = counter;
}

int SessionNumbers::AlbumFirst() const {
  return IsAlbum(sessionAlbum_) ? st::AlbumBase(sessionAlbum_) : 0;
}

int SessionNumbers::AlbumEnd() const {
  return IsAlbum(sessionAlbum_) ? st::AlbumBase(sessionAlbum_) + st::kPicturesPerAlbum : 0;
}

SessionNumbers::Numbers SessionNumbers::NewlyHandedOut(int counter) {
  if (!begun_) return {};
  known_ = counter;
  if (!IsAlbum(sessionAlbum_)) return {};
  // A counter set back inside the album hands out its numbers again; one set
  // below the album hands out none of them, and the cursor stays.
  if (counter < cursor_ && counter >= AlbumFirst()) cursor_ = counter;
  Numbers numbers;
  numbers.first = std::max(cursor_, AlbumFirst());
  numbers.end = std::max(numbers.first, std::min(counter, AlbumEnd()));
  cursor_ = std::max(cursor_, counter);
  if (numbers.end == numbers.first) return {};
  return numbers;
}

}  // namespace snaplore::session
