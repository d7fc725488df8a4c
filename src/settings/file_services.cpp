#include "settings/file_services.h"

#include "settings/file_io.h"

namespace snaplore::settings {

bool FileExists(const std::string& path) { return SystemFileSystem().Stat(path).exists; }

bool FolderExists(const std::string& path) { return SystemFileSystem().Stat(path).folder; }

Status MakeFolder(const std::string& path) { return MakeFolderOn(SystemFileSystem(), path); }

Status CopyFileReplacing(const std::string& source, const std::string& destination) {
  return CopyFileSafely(SystemFileSystem(), source, destination);
}

Status RemoveFile(const std::string& path) { return RemoveFileWaiting(SystemFileSystem(), path); }

Status ReadWholeFile(const std::string& path, std::string& bytes) {
  return ReadFileWaiting(SystemFileSystem(), path, bytes);
}

Status WriteFileReplacing(const std::string& path, std::string_view bytes) {
  return ReplaceFileSafely(SystemFileSystem(), path, bytes);
}

}  // namespace snaplore::settings
