#pragma once
// Every text that the player reads in a message box, in one place.
#include <string>
#include <string_view>
#include <vector>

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

// Clear Album without the blank texture: nothing was changed.
inline constexpr char kBlankTextureMissing[] =
    "The album was not cleared: the blank texture Data Files\\Textures\\kel_tx_photo_orig.bmp "
    "could not be found in this folder. It comes with the Snaplore plugin; install the plugin "
    "again and press Clear Album once more.";

// Clear Album cleared the album but some textures kept their old pictures; reason
// is the system's sentence for the first of them.
inline std::string TexturesNotReplaced(int album, const std::vector<int>& pictureNumbers,
                                       std::string_view reason) {
  auto name = [](int n) { return "kel_tx_photo_" + std::to_string(n) + ".bmp"; };
  std::string text = "Album " + std::to_string(album) + " was cleared, but ";
  if (pictureNumbers.size() == 1) {
    text += "the texture " + name(pictureNumbers[0]) +
            " could not be replaced with the blank texture and still holds its old picture.";
  } else {
    text += std::to_string(pictureNumbers.size()) +
            " textures could not be replaced with the blank texture and still hold their old "
            "pictures:";
    for (std::size_t i = 0; i < pictureNumbers.size(); ++i) {
      text += (i == 0 ? " " : ", ") + name(pictureNumbers[i]);
    }
    text += '.';
  }
  if (!reason.empty()) {
    text += "\n\n";
    text += reason;
  }
  text += "\n\nClose any program that uses them and press Clear Album again.";
  return text;
}

// A screenshot that has stayed incomplete (or locked) for a while; it is still
// tried again, and made into its picture once the game has finished it.
inline std::string ScreenshotStillIncomplete(std::string_view path, std::string_view reason) {
  std::string text = "The screenshot ";
  text += path;
  text += " has not been complete for some seconds, so it is not made into a picture yet";
  if (!reason.empty()) {
    text += ": ";
    text += reason;
    if (text.back() != '.') text += '.';
  } else {
    text += '.';
  }
  text += " It stays in the game folder; Snaplore makes the picture as soon as the file is complete.";
  return text;
}

}  // namespace snaplore::app::messages
