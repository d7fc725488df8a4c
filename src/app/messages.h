#pragma once
// Every text that the player reads in a message box, in one place.
#include <string>
#include <string_view>

namespace snaplore::app::messages {

inline constexpr char kTitle[] = "Snaplore";
inline constexpr char kCriticalTitle[] = "Critical Error";

// Start Morrowind, in the order of its checks.
inline constexpr char kGameMissing[] = "Morrowind.exe cannot be found in this folder.";
inline constexpr char kPluginMissing[] = "The appropriate Snaplore ESP could not be found.";
inline constexpr char kAlbumFull[] = "The currently selected album is full.";

// The process list could not be taken.
inline constexpr char kCriticalError[] =
    "Snaplore encountered a critical error and needs to close.";

// The game file exists but the system refused to run it; reason is one sentence.
inline std::string GameStartFailed(std::string_view reason) {
  std::string text = "Morrowind.exe could not be started: ";
  text += reason.empty() ? std::string_view("the system gave no reason.") : reason;
  if (text.back() != '.') text += '.';
  return text;
}

// Every entry from GameFile0 to GameFile256 names another file.
inline std::string PluginListFull(std::string_view plugin) {
  std::string text = "Snaplore could not add ";
  text += plugin;
  text +=
      " to the game's list of content files: the list in Morrowind.ini is full "
      "(GameFile0 to GameFile256 are all taken). Remove a plugin you do not use from "
      "the list, or the album will not show in the game.";
  return text;
}

}  // namespace snaplore::app::messages
