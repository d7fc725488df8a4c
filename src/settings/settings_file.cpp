#include "settings/settings_file.h"

#include <algorithm>

#include "files/path_sentence.h"
#include "game/album_numbering.h"
#include "settings/profile.h"

namespace snaplore::settings {
namespace {

// The bytes of the file as they are now; empty when it cannot be read. The
// buffer is reused from call to call, the content never is.
std::string_view CurrentBytes(files::FileSystem& fs, const std::string& file,
                              const files::RetryPolicy& policy = {}) {
  thread_local std::string buffer;
  if (!files::ReadFileWaiting(fs, file, buffer, policy)) buffer.clear();
  return buffer;
}

}  // namespace

std::string SettingsFilePath(const game::Game& game) { return game.Path(game::kSettingsFile); }

int GetInt(const game::Game& game, std::string_view section, std::string_view key,
           int defaultValue) {
  return profile::GetInt(CurrentBytes(game.files, SettingsFilePath(game), game.settingsRetry),
                         section, key, defaultValue);
}

std::string GetString(const game::Game& game, std::string_view section, std::string_view key) {
  return profile::GetString(CurrentBytes(game.files, SettingsFilePath(game), game.settingsRetry),
                            section, key, kStringBufferSize);
}

Status PutString(const game::Game& game, std::string_view section, std::string_view key,
                 std::string_view value) {
  return WriteProfileString(game.files, SettingsFilePath(game), section, key, value,
                            game.settingsRetry);
}

int ReadProfileInt(files::FileSystem& fs, const std::string& file, std::string_view section,
                   std::string_view key, int defaultValue) {
  return profile::GetInt(CurrentBytes(fs, file), section, key, defaultValue);
}

std::string ReadProfileString(files::FileSystem& fs, const std::string& file,
                              std::string_view section, std::string_view key) {
  return profile::GetString(CurrentBytes(fs, file), section, key, kStringBufferSize);
}

namespace {

// One read of the settings file for a write, with the identity it had.
struct Snapshot {
  std::string bytes;
  files::FileIdentity identity;
  bool existed = false;
};

// Reads the file as it stands, never a state of it in the middle of a write:
// a read during which the file changed (size, time or identity) is made again;
// a file that exists but reads empty is being rewritten in place (the game
// empties it and then writes it), so it is read again after a pause, for at most
// the policy's budget, and taken as empty only when it stays so. When an
// earlier read of this write saw it with content (largestSeen bytes), a file
// that stays empty or shrunk to less than half of that is refused instead: it is
// cut short, not the game's settings.
Status TakeSnapshot(files::FileSystem& fs, const std::string& file,
                    const files::RetryPolicy& policy, std::size_t largestSeen, Snapshot& out) {
  const auto deadline = fs.Now() + policy.budget;
  for (;;) {
    out = {};
    const files::FileIdentity before = fs.Identify(file);
    if (Status read = files::ReadFileWaiting(fs, file, out.bytes, policy); !read) {
      // Only a missing file may be created afresh; one that exists but cannot be
      // read must not be replaced by a file that has lost its content.
      const files::FileInfo info = fs.Stat(file);
      if (info.exists || info.folder) return read;
      if (before.known && before.exists) return read;  // not a regular file
      out.bytes.clear();
      out.identity = fs.Identify(file);
      return Status::Ok();
    }
    out.existed = true;
    out.identity = fs.Identify(file);
    const bool steady =
        out.identity == before && (!out.identity.known || out.identity.size == out.bytes.size());
    const bool cutShort =
        out.bytes.size() < largestSeen / 2 || (largestSeen > 0 && out.bytes.empty());
    if (steady && !out.bytes.empty() && !cutShort) return Status::Ok();
    if (fs.Now() >= deadline) {
      if (!steady)
        return Status::Fail(
            files::CannotSentence("write", file, "another program keeps changing it"));
      if (cutShort) {
        return Status::Fail(files::CannotSentence("write", file,
                                                  std::string("it reads ") +
                                                      (out.bytes.empty() ? "empty" : "cut short") +
                                                      ", where it held settings a moment ago"));
      }
      if (policy.emptyIsUnfinished && out.existed) {
        return Status::Fail(
            files::CannotSentence("write", file, "it reads empty, as while the game writes it"));
      }
      return Status::Ok();  // an empty file that stays empty
    }
    fs.Sleep(policy.pause);
  }
}

}  // namespace

namespace {

// When a write changes the key: always, or only where the file as the write
// reads it has no value for it.
enum class WriteWhen { Always, Missing };

Status WriteProfile(files::FileSystem& fs, const std::string& file, std::string_view section,
                    std::string_view key, std::string_view value, const files::RetryPolicy& policy,
                    WriteWhen when) {
  // The game may write the file while the new one is being made; then the new
  // one is made again from the game's, a few times at most.
  constexpr int kAttempts = 4;
  Status last;
  std::size_t largestSeen = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Snapshot old;
    if (Status read = TakeSnapshot(fs, file, policy, largestSeen, old); !read) return read;
    largestSeen = std::max(largestSeen, old.bytes.size());
    if (when == WriteWhen::Missing && !profile::GetString(old.bytes, section, key).empty()) {
      return Status::Ok();
    }
    std::string updated;
    if (Status s = profile::SetString(old.bytes, section, key, value, updated); !s) {
      return Status::Fail(files::CannotSentence("write to", file, s.message));
    }
    if (old.existed && updated == old.bytes) return Status::Ok();
    // Just before the rename: still the very file that was read, in the same
    // state (size, time, identity), and with the same bytes.
    auto stillCurrent = [&] {
      if (fs.Identify(file) != old.identity) return false;
      if (!old.existed) return !fs.Stat(file).exists;
      std::string now;
      return files::ReadFileWaiting(fs, file, now, policy).ok && now == old.bytes;
    };
    bool superseded = false;
    last = files::ReplaceFileIfUnchanged(fs, file, updated, stillCurrent, superseded, policy);
    if (!superseded) return last;
  }
  return last;
}

}  // namespace

Status WriteProfileString(files::FileSystem& fs, const std::string& file, std::string_view section,
                          std::string_view key, std::string_view value,
                          const files::RetryPolicy& policy) {
  return WriteProfile(fs, file, section, key, value, policy, WriteWhen::Always);
}

Status WriteProfileStringIfMissing(files::FileSystem& fs, const std::string& file,
                                   std::string_view section, std::string_view key,
                                   std::string_view value, const files::RetryPolicy& policy) {
  return WriteProfile(fs, file, section, key, value, policy, WriteWhen::Missing);
}

Status PutStringIfMissing(const game::Game& game, std::string_view section, std::string_view key,
                          std::string_view value) {
  return WriteProfileStringIfMissing(game.files, SettingsFilePath(game), section, key, value,
                                     game.settingsRetry);
}

}  // namespace snaplore::settings
