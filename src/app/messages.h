#pragma once
// Every text that the player reads in a message box, in one place.
#include <string>
#include <string_view>
#include <vector>

#include "app/display_path.h"
#include "files/path_sentence.h"

namespace snaplore::app::messages {

// A message of two lines: what happened, then the folder or file concerned and
// what to do. Paths are written with this platform's separators.
inline std::string TwoLines(std::string_view first, std::string_view second) {
  std::string text(first);
  text += '\n';
  text += ForDisplay(second);
  return text;
}

// The window's notices name their folder or file on a line of its own, the
// last one, so that the box never breaks a name of it in two: what happened,
// then what to do, then the path.
inline std::string ThreeLines(std::string_view first, std::string_view second,
                              std::string_view path) {
  return TwoLines(first, second) + '\n' + ForDisplay(path);
}

// The last name of path: its file's or folder's.
inline std::string_view LastName(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

inline constexpr char kTitle[] = "Snaplore";
inline constexpr char kCriticalTitle[] = "Critical Error";

// Start Morrowind, in the order of its checks.
inline constexpr char kGameMissing[] = "Morrowind.exe cannot be found in this folder.";
inline constexpr char kPluginMissing[] = "The appropriate Snaplore ESP could not be found.";
inline constexpr char kAlbumFull[] = "The currently selected album is full.";

// The first line, what to do, and the folder or file concerned.
inline std::string GameMissing(std::string_view folder) {
  return ThreeLines(kGameMissing,
                    "Place Snaplore in the game's folder, beside Morrowind.exe, and start it "
                    "from there. Snaplore looked in:",
                    folder);
}
// plugin: the file name the game needs; where: the folder it belongs in, as
// the sentence names it; tribunal: whether Tribunal.esm decided it.
inline std::string PluginNeeded(std::string_view plugin, std::string_view where, bool tribunal) {
  std::string sentence = std::string(plugin) + " is needed in " + std::string(where);
  sentence += tribunal ? ", since Tribunal.esm is there." : ", since Tribunal.esm is not there.";
  return sentence;
}
inline std::string PluginMissing(std::string_view plugin, std::string_view dataFolder,
                                 bool tribunal) {
  return ThreeLines(kPluginMissing,
                    PluginNeeded(plugin, "the Data Files folder", tribunal) +
                        " Put it there and press Start Morrowind again. The folder:",
                    dataFolder);
}
inline std::string AlbumHoldsAll(int album, std::string_view settingsFile) {
  return "Album " + std::to_string(album) + " holds 25 of 25 pictures (" +
         std::string(settingsFile) + ").";
}
inline std::string AlbumFull(int album, std::string_view settingsFile) {
  return ThreeLines(kAlbumFull,
                    "Album " + std::to_string(album) +
                        " holds 25 of 25 pictures. Clear it with Clear Album, or select another "
                        "album. Its count is stored in:",
                    settingsFile);
}

// Start Morrowind while this folder's game runs: nothing is started or written.
inline constexpr char kGameAlreadyRunning[] = "Morrowind is already running.";
inline std::string GameAlreadyRunning(std::string_view folder) {
  return ThreeLines(kGameAlreadyRunning,
                    "Snaplore is watching it: take your screenshots in the game. To start a "
                    "session for another album, quit the game first. The game folder:",
                    folder);
}

// Ends a sentence with ": " and the system's reason, when there is one, and a full stop.
// The reason names its file with this platform's separators.
inline void EndWithReason(std::string& sentence, std::string_view reason) {
  if (!reason.empty()) sentence.append(": ").append(ForDisplay(reason));
  if (sentence.back() != '.') sentence += '.';
}

// The system's reason as a notice that names file itself tells it: a reason
// about that very file ("Cannot write", the file, "It is read-only.") keeps
// only what follows the file ("it is read-only."), so that the file is named
// once. A reason about anything else stays whole.
inline std::string ReasonBesides(std::string_view reason, std::string_view file) {
  const std::string shown = ForDisplay(reason);
  std::string alone = files::ReasonAbout(shown, ForDisplay(file));
  return alone.empty() ? shown : alone;
}
inline void EndWithReasonBesides(std::string& sentence, std::string_view reason,
                                 std::string_view file) {
  EndWithReason(sentence, ReasonBesides(reason, file));
}

// Start found that its settings did not take: the game is not started.
inline constexpr char kSettingsNotWritten[] =
    "Morrowind was not started: Snaplore could not write its settings.";
// file: the settings file; reason: the system's sentence, may be empty.
// shown: the file as the sentence begins with it.
inline std::string ChangesNotTaken(std::string_view shown, std::string_view file,
                                   std::string_view reason) {
  std::string sentence = std::string(shown) + " did not take Snaplore's changes";
  EndWithReasonBesides(sentence, reason, file);
  return sentence + " Clear the file's read-only mark, close any program that holds it, and ";
}
inline std::string SettingsNotWritten(std::string_view file, std::string_view reason) {
  return ThreeLines(
      kSettingsNotWritten,
      ChangesNotTaken(LastName(file), file, reason) + "press Start Morrowind again. The file:",
      file);
}
// The game folder refuses new files: a protected install, or a game run with
// other rights than Snaplore.
inline constexpr char kRunTheSameWay[] =
    " cannot be written by Snaplore. Run Snaplore and Morrowind the same way (both as "
    "administrator, or neither), or install the game outside Program Files.";
inline std::string FolderRefusesSnaplore(std::string_view folder) {
  return std::string(folder) + kRunTheSameWay;
}
inline std::string FolderNotWritable(std::string_view folder) {
  return ThreeLines(kSettingsNotWritten,
                    std::string("The game folder") + kRunTheSameWay + " The game folder:", folder);
}

// A game started outside Snaplore that cannot have a session: Snaplore closes
// once the player has read why.
inline constexpr char kGameWithoutPlugin[] =
    "Morrowind runs without the Snaplore plugin, so Snaplore closes.";
inline std::string GameWithoutPlugin(std::string_view plugin, std::string_view dataFolder) {
  return ThreeLines(kGameWithoutPlugin,
                    "Put " + std::string(plugin) +
                        " into the Data Files folder and start the game once with Start "
                        "Morrowind, which enters it in the game's list. The folder:",
                    dataFolder);
}
inline std::string GameWithFullAlbum(int album) {
  return TwoLines("Album " + std::to_string(album) + " is full, so Snaplore closes.",
                  "Clear the album with Clear Album, or select another one, before the game "
                  "starts.");
}

// Set Index with a box that holds no count.
inline constexpr char kNotACount[] = "The count must be a whole number from 0 to 25.";
inline std::string NotACount(std::string_view text, int album, int stored) {
  // The typed text is shown as typed, separators and all.
  return std::string(kNotACount) + "\n\"" + std::string(text) + "\" was not stored: album " +
         std::to_string(album) + " keeps its count of " + std::to_string(stored) + ".";
}
// Set Index whose writes did not take.
inline std::string CountNotStored(std::string_view reason) {
  return TwoLines("The count was not stored.",
                  std::string(reason) + " Press Set Index again once the file can be written.");
}

// The session's end could not store the album's count; Snaplore ends when the
// notice is closed. reason: the system's sentence.
inline std::string CountNotStoredAtEnd(int album, int count, std::string_view settingsFile,
                                       std::string_view reason) {
  std::string first = "Album " + std::to_string(album) + "'s count, " + std::to_string(count) +
                      " of 25, could not be stored";
  EndWithReasonBesides(first, reason, settingsFile);
  first += " Before the next game, make the file writable, start Snaplore, select album " +
           std::to_string(album) + ", type " + std::to_string(count) +
           " and press Set Index: otherwise the next session numbers its pictures over this "
           "album's. The file:";
  return TwoLines(first, settingsFile);
}

// With Loop Pictures the album was started over again and again, and each time
// the game wrote its old counter back.
inline std::string RestartNotHeld(int album, std::string_view settingsFile) {
  return TwoLines("Album " + std::to_string(album) +
                      " could not be started over: the game keeps writing its old screenshot "
                      "counter back into its settings. Snaplore tries again at every second; "
                      "later screenshots stay in the game folder until it holds. The file:",
                  settingsFile);
}

// Without Loop Pictures the session's album filled: Snaplore has stored it and
// ends when the notice is closed.
inline std::string AlbumFilled(int album, std::string_view gameFolder) {
  return TwoLines("Album " + std::to_string(album) +
                      " is full: its 25 pictures are made and its count is stored, and Snaplore "
                      "makes no more pictures in this game. Later screenshots stay in the game "
                      "folder as the game writes them. To go on, clear an album or choose Loop "
                      "Pictures before the next game. The game folder:",
                  gameFolder);
}

// The game runs without Snaplore's plugin in its list of content files.
inline std::string PluginNotTicked(std::string_view plugin) {
  std::string text = "This game does not load ";
  text.append(plugin).append(
      ", so it will not show the albums; the pictures are still made. To fix it, press Start "
      "Morrowind once, or tick ");
  text.append(plugin).append(
      " under Data Files in the Morrowind Launcher, and start the game again.");
  return text;
}

// Clear Album found that the settings file takes no write: nothing was cleared.
inline std::string AlbumNotCleared(int album, std::string_view settingsFile,
                                   std::string_view reason) {
  std::string first = "Album " + std::to_string(album) +
                      " was not cleared: " + std::string(LastName(settingsFile)) +
                      ", which holds its count, cannot be written";
  EndWithReasonBesides(first, reason, settingsFile);
  first +=
      " No picture was touched. Clear the file's read-only mark or close the program that "
      "holds it, and press Clear Album again. The file:";
  return TwoLines(first, settingsFile);
}

// The status line.
inline std::string WaitingStatus(int album, int count) {
  return "Waiting for Morrowind: album " + std::to_string(album) + " holds " +
         std::to_string(count) + (count == 1 ? " picture" : " pictures");
}
inline std::string RunningStatus(int album, int count) {
  return "Morrowind runs: album " + std::to_string(album) + ", " + std::to_string(count) + " of 25";
}
inline std::string PictureMadeStatus(int number, bool texture) {
  std::string text = "Picture " + std::to_string(number) + " made (";
  if (texture) text += "kel_tx_photo_" + std::to_string(number) + ", ";
  return text + "Photo " + std::to_string(number + 1) + ")";
}
// why: what keeps it, e.g. "the Textures folder is missing".
inline std::string PictureWaitsStatus(int number, std::string_view why) {
  return "Picture " + std::to_string(number) + " waits: " + std::string(why);
}

// The game runs, and the settings file did not take Snaplore's first writes:
// the session goes on with what the file holds.
inline std::string SettingsNotWrittenDuringGame(std::string_view settingsFile,
                                                std::string_view reason) {
  std::string first = "Snaplore could not write Morrowind's settings";
  EndWithReasonBesides(first, reason, settingsFile);
  first +=
      " The pictures are still made, but the album's count cannot be stored at the game's "
      "end until the file can be written. Clear its read-only mark or close the program that "
      "holds it:";
  return TwoLines(first, settingsFile);
}

// The game runs, and its screenshots were off: Snaplore switched them on, but
// the game read the old value when it started.
inline constexpr char kScreenshotsSwitchedOn[] =
    "Morrowind's screenshots were switched off. Snaplore has switched them on, from the "
    "game's next start.";
inline std::string ScreenshotsSwitchedOn(std::string_view settingsFile) {
  return std::string(kScreenshotsSwitchedOn) +
         "\nThe game reads this setting only when it starts, so the game that runs now takes "
         "no screenshots. Quit it and start it again to take pictures. The setting is "
         "\"Screen Shot Enable\" in\n" +
         ForDisplay(settingsFile);
}
// The same, but the setting could not be written; reason: the system's sentence.
inline std::string ScreenshotsNotSwitchedOn(std::string_view reason,
                                            std::string_view settingsFile) {
  return ThreeLines(
      "Morrowind's screenshots are switched off, and Snaplore could not switch them on, so the "
      "game takes no screenshots.",
      files::AsSentence(ReasonBesides(reason, settingsFile)) +
          " Clear the file's read-only mark or close the program that holds it, then start the "
          "game again. The file:",
      settingsFile);
}

// Screenshots still waiting for their pictures, moved out of the way of the
// game, which would write over them when their numbers come round again.
inline std::string ScreenshotsKept(const std::vector<int>& pictureNumbers,
                                   std::string_view archiveFolder) {
  std::string text;
  if (pictureNumbers.size() == 1) {
    text = "Picture " + std::to_string(pictureNumbers[0]) +
           " was not made, and the game is about to number a new screenshot over it. Its "
           "screenshot is kept in";
  } else {
    text = "Pictures";
    for (std::size_t i = 0; i < pictureNumbers.size(); ++i) {
      text += (i == 0 ? " " : ", ") + std::to_string(pictureNumbers[i]);
    }
    text +=
        " were not made, and the game is about to number new screenshots over them. Their "
        "screenshots are kept in";
  }
  text += "\n";
  text += ForDisplay(archiveFolder);
  return text;
}

// Screenshots left in the game folder (by a game played without Snaplore, or a
// session that ended before their pictures were made) under numbers that the
// game's counter is now pointed at: moved aside before the game writes over them.
inline std::string OldScreenshotsKept(const std::vector<int>& numbers,
                                      std::string_view archiveFolder) {
  std::string text = numbers.size() == 1
                         ? std::string(
                               "A screenshot left in the game folder was in the way of "
                               "the album's next pictures (number ")
                         : std::to_string(numbers.size()) +
                               " screenshots left in the game folder were in the way of the "
                               "album's next pictures (numbers ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
  }
  text += numbers.size() == 1
              ? "). The game would have written over it; it is kept, unconverted, in"
              : "). The game would have written over them; they are kept, "
                "unconverted, in";
  text += "\n";
  text += ForDisplay(archiveFolder);
  return text;
}

// A second Snaplore in a folder that one serves already.
inline constexpr char kAlreadyServed[] = "Snaplore is already running for this game.";
inline std::string AlreadyServed(std::string_view folder) {
  return ThreeLines(kAlreadyServed,
                    "Another Snaplore serves this game folder. Use that one; this one closes. "
                    "The game folder:",
                    folder);
}

// Snaplore as a launch option (snaplore --album N -- COMMAND): every notice
// ends with what it means for the game, which runs in any case.
inline constexpr char kRunsUnwatched[] =
    "The game runs without Snaplore: its screenshots stay in the game folder.";
// The game's command with its arguments, each after a blank.
inline std::string CommandText(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& arg : command) text += (text.empty() ? "" : " ") + arg;
  return text;
}
// A window Snaplore serves the game folder: that one watches the game.
inline std::string AlreadyServedForLaunch(std::string_view folder) {
  return TwoLines(kAlreadyServed, "Another Snaplore serves " + std::string(folder) +
                                      " and watches the game; this one only runs it.");
}
// Start Morrowind's checks for the launch option, in their order.
inline std::string GameAlreadyRunningForLaunch(std::string_view folder) {
  return TwoLines(kGameAlreadyRunning, "A game of " + std::string(folder) +
                                           " runs already, so Snaplore does not watch the one "
                                           "now starting. " +
                                           kRunsUnwatched);
}
inline std::string GameMissingForLaunch(std::string_view folder) {
  return TwoLines(kGameMissing, "Looked in " + std::string(folder) +
                                    ". Name the game folder with --folder DIR in the launch "
                                    "option. " +
                                    kRunsUnwatched);
}
inline std::string PluginMissingForLaunch(std::string_view plugin, std::string_view dataFolder,
                                          bool tribunal) {
  return TwoLines(kPluginMissing, PluginNeeded(plugin, dataFolder, tribunal) +
                                      " Put it into that folder and start the game again. " +
                                      kRunsUnwatched);
}
inline std::string AlbumFullForLaunch(int album, std::string_view settingsFile) {
  return TwoLines(kAlbumFull, AlbumHoldsAll(album, settingsFile) +
                                  " Choose another album with --album in the launch option, or "
                                  "clear this one in Snaplore's window. " +
                                  kRunsUnwatched);
}
inline constexpr char kSettingsNotWrittenForLaunch[] =
    "Snaplore could not write its settings, so it does not watch this game.";
inline std::string SettingsNotWrittenForLaunch(std::string_view file, std::string_view reason) {
  return TwoLines(kSettingsNotWrittenForLaunch,
                  ChangesNotTaken(file, file, reason) + "start the game again. " + kRunsUnwatched);
}
inline std::string FolderNotWritableForLaunch(std::string_view folder) {
  return TwoLines(kSettingsNotWrittenForLaunch,
                  FolderRefusesSnaplore(folder) + " " + kRunsUnwatched);
}
// The command could not be run at all; reason is the system's sentence. The
// command is shown as given, its separators untouched.
inline std::string CommandNotStarted(std::string_view reason,
                                     const std::vector<std::string>& command) {
  std::string first = "The game's command could not be started";
  EndWithReason(first, reason);
  return first + "\nThe command was: " + CommandText(command) +
         ". Check the launch option: the game's command (Steam's %command%) goes after \"--\".";
}

// The window's caption during a session: "Snaplore - Album 2: 5 of 25".
inline std::string SessionCaption(int album, int count) {
  return std::string(kTitle) + " - Album " + std::to_string(album) + ": " + std::to_string(count) +
         " of 25";
}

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
// The same with what to do and the file.
inline std::string GameStartFailed(std::string_view reason, std::string_view program) {
  return ThreeLines(GameStartFailed(ForDisplay(reason)),
                    std::string(LastName(program)) +
                        " is there but would not run. Make sure it can be run (on Linux, that "
                        "wine is installed) and press Start Morrowind again. The file:",
                    program);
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

// Clear Album without the blank texture: nothing was changed. texture: its path.
inline std::string BlankTextureMissing(std::string_view texture) {
  return ThreeLines("The album was not cleared: the blank texture could not be found.",
                    std::string(LastName(texture)) +
                        " is missing. It comes with the Snaplore plugin; install the plugin "
                        "again and press Clear Album once more. The file:",
                    texture);
}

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
    text += ForDisplay(reason);
  }
  text += "\n\nClose any program that uses them and press Clear Album again.";
  return text;
}

// A screenshot that has stayed incomplete (or locked) for a while; it is still
// tried again, and made into its picture once the game has finished it.
inline std::string ScreenshotStillIncomplete(std::string_view path, std::string_view reason) {
  std::string text = "The screenshot\n";
  text += ForDisplay(path);
  text += "\nhas not been complete for some seconds, so it is not made into a picture yet.";
  // The reason names its file on a line of its own.
  if (!reason.empty()) text.append("\n").append(ForDisplay(reason));
  text +=
      "\nIt stays in the game folder; Snaplore makes the picture as soon as the file is "
      "complete.";
  return text;
}

// A screenshot whose picture could not be made; it stays and is tried again.
// why: as the status line tells it ("its screenshot is damaged"); problem:
// the system's sentence, which names its files on lines of their own;
// subject: the file or folder it is about, or empty. The subject ends the
// notice unless the sentence names it already.
inline std::string PictureNotMade(int number, std::string_view why, std::string_view problem,
                                  std::string_view subject) {
  std::string text =
      "Picture " + std::to_string(number) + " was not made: " + std::string(why) + ".\n";
  if (!problem.empty()) {
    text += ForDisplay(problem);
    if (text.back() != '.') text += '.';
    text += ' ';
  }
  text += "Snaplore tries again from time to time.";
  const std::string path = ForDisplay(subject);
  if (!path.empty() && text.find(path) == std::string::npos) text.append("\n").append(path);
  return text;
}

}  // namespace snaplore::app::messages
