#pragma once
// The file and folder operations that the whole program shares. Paths are UTF-8
// (see game_folder.h). Names match without regard to letter case on every system:
// "\ScreenShots" and "\Screenshots" name one folder; a new file or folder is
// created with the spelling asked for.
#include <string>
#include <string_view>

#include "settings/status.h"

namespace snaplore::settings {

// True exactly when a file (not a folder) exists at path.
bool FileExists(const std::string& path);
// True exactly when a folder exists at path.
bool FolderExists(const std::string& path);
// Creates the folder; its parent must exist. Succeeds when it exists already.
Status MakeFolder(const std::string& path);
// destination becomes a byte-for-byte copy of source. The copy is written beside
// the destination under a temporary name and renamed into place, so a failed copy
// never leaves a half-written destination in place of a good one.
Status CopyFileReplacing(const std::string& source, const std::string& destination);
// Deletes the file.
Status RemoveFile(const std::string& path);

// Reads the whole file.
Status ReadWholeFile(const std::string& path, std::string& bytes);
// Writes bytes to path through a temporary file in the same folder, flushed and
// renamed over the old file in one step.
Status WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace snaplore::settings
