/*
 * Turns each request on a game-relative path into a call on that game's own file system: game.Path
 * builds the full path and game.files does the work. A test can therefore swap the file system
 * underneath. Calls that can wait pass no RetryPolicy, so the default budget of 500 ms applies.
 */
#include "settings/file_services.h"

#include "settings/file_io.h"

namespace snaplore::settings {

bool FileExists(const Game& game, std::string_view relative) {
  return game.files.Stat(game.Path(relative)).exists;
}

bool FolderExists(const Game& game, std::string_view relative) {
  return game.files.Stat(game.Path(relative)).folder;
}

Status MakeFolder(const Game& game, std::string_view relative) {
  return MakeFolderOn(game.files, game.Path(relative));
}

Status CopyFileReplacing(const Game& game, std::string_view source, std::string_view destination) {
  return CopyFileSafely(game.files, game.Path(source), game.Path(destination));
}

Status RemoveFile(const Game& game, std::string_view relative) {
  return RemoveFileWaiting(game.files, game.Path(relative));
}

Status ReadWholeFile(const Game& game, std::string_view relative, std::string& bytes) {
  return ReadFileWaiting(game.files, game.Path(relative), bytes);
}

Status WriteFileReplacing(const Game& game, std::string_view relative, std::string_view bytes) {
  return ReplaceFileSafely(game.files, game.Path(relative), bytes);
}

}  // namespace snaplore::settings
