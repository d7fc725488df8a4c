#include "settings/settings_file.h"

#include "settings/album_numbering.h"
#include "settings/profile.h"

namespace snaplore::settings {
namespace {

// The bytes of the file as they are now; empty when it cannot be read. The
// buffer is reused from call to call, the content never is.
std::string_view CurrentBytes(FileSystem& fs, const std::string& file,
                              const RetryPolicy& policy = {}) {
  thread_local std::string buffer;
  if (!ReadFileWaiting(fs, file, buffer, policy)) buffer.clear();
  return buffer;
}

}  // namespace

std::string SettingsFilePath(const Game& game) { return game.Path(kSettingsFile); }

int GetInt(const Game& game, std::string_view section, std::string_view key, int defaultValue) {
  return profile::GetInt(CurrentBytes(game.files, SettingsFilePath(game), game.settingsRetry),
                         section, key, defaultValue);
}

std::string GetString(const Game& game, std::string_view section, std::string_view key) {
  return profile::GetString(CurrentBytes(game.files, SettingsFilePath(game), game.settingsRetry),
                            section, key, kStringBufferSize);
}

Status PutString(const Game& game, std::string_view section, std::string_view key,
                 std::string_view value) {
  return WriteProfileString(game.files, SettingsFilePath(game), section, key, value,
                            game.settingsRetry);
}

bool SettingsFileLocked(const Game& game) {
  const std::string file = SettingsFilePath(game);
  std::string bytes;
  if (ReadFileWaiting(game.files, file, bytes, game.settingsRetry)) return false;
  const FileInfo info = game.files.Stat(file);
  return info.exists && !info.folder;
}

int ReadProfileInt(FileSystem& fs, const std::string& file, std::string_view section,
                   std::string_view key, int defaultValue) {
  return profile::GetInt(CurrentBytes(fs, file), section, key, defaultValue);
}

std::string ReadProfileString(FileSystem& fs, const std::string& file, std::string_view section,
                              std::string_view key) {
  return profile::GetString(CurrentBytes(fs, file), section, key, kStringBufferSize);
}

Status WriteProfileString(FileSystem& fs, const std::string& file, std::string_view section,
                          std::string_view key, std::string_view value,
                          const RetryPolicy& policy) {
  // The game may write the file while the new one is being made; then the new
  // one is made again from the game's, a few times at most.
  constexpr int kAttempts = 4;
  Status last;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string old;
    bool existed = true;
    if (Status read = ReadFileWaiting(fs, file, old, policy); !read) {
      // Only a missing file may be created afresh; one that exists but cannot be
      // read must not be replaced by a file that has lost its content.
      const FileInfo info = fs.Stat(file);
      if (info.exists || info.folder) return read;
      existed = false;
      old.clear();
    }
    std::string updated;
    if (Status s = profile::SetString(old, section, key, value, updated); !s) {
      return Status::Fail("Cannot write to " + file + ": " + s.message + ".");
    }
    if (existed && updated == old) return Status::Ok();
    auto stillCurrent = [&] {
      std::string now;
      const bool readable = ReadFileWaiting(fs, file, now, policy).ok;
      return existed ? (readable && now == old) : !fs.Stat(file).exists;
    };
    bool superseded = false;
    last = ReplaceFileIfUnchanged(fs, file, updated, stillCurrent, superseded, policy);
    if (!superseded) return last;
  }
  return last;
}

}  // namespace snaplore::settings
