// The window's notices that name a folder or file: the path alone on their last
// line, so that no box breaks it inside a name, and nowhere else whole.
#include "app/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace snaplore::app {
namespace {

// A game installed under a folder of several words, as under Program Files.
const std::string kFolder = "C:\\Program Files (x86)\\Bethesda Softworks\\Morrowind";
const std::string kSettings = kFolder + "\\Morrowind.ini";
const std::string kData = kFolder + "\\Data Files";
const std::string kReadOnly = "Cannot write " + kSettings + ": it is read-only.";

struct Case {
  const char* what;
  std::function<std::string()> text;
  std::string path;  // the one it names
  std::string says;  // a part of the text before the path, as the player reads it
};

std::vector<Case> Cases() {
  using namespace messages;
  const std::string shot = kFolder + "\\ScreenShot 7.bmp";
  return {
      {"game missing", [] { return GameMissing(kFolder); }, kFolder, "Snaplore looked in:"},
      {"plugin missing", [] { return PluginMissing("Snaplore_TB.esp", kData, true); }, kData,
       "Snaplore_TB.esp is needed in the Data Files folder, since Tribunal.esm is there."},
      {"album full", [] { return AlbumFull(3, kSettings); }, kSettings,
       "Album 3 holds 25 of 25 pictures."},
      {"game running", [] { return GameAlreadyRunning(kFolder); }, kFolder, "quit the game first"},
      {"settings not written", [] { return SettingsNotWritten(kSettings, kReadOnly); }, kSettings,
       "Morrowind.ini did not take Snaplore's changes: Cannot write Morrowind.ini: it is "
       "read-only."},
      {"settings unread", [] { return SettingsNotWritten(kSettings, "it reads empty"); }, kSettings,
       "Morrowind.ini did not take Snaplore's changes: it reads empty."},
      {"folder not writable", [] { return FolderNotWritable(kFolder); }, kFolder,
       "The game folder cannot be written by Snaplore."},
      {"game without plugin", [] { return GameWithoutPlugin("Snaplore.esp", kData); }, kData,
       "Put Snaplore.esp into the Data Files folder"},
      {"count not stored at the end",
       [] { return CountNotStoredAtEnd(2, 7, kSettings, kReadOnly); }, kSettings,
       "Album 2's count, 7 of 25, could not be stored: Cannot write Morrowind.ini: it is "
       "read-only."},
      {"restart not held", [] { return RestartNotHeld(2, kSettings); }, kSettings,
       "could not be started over"},
      {"album filled", [] { return AlbumFilled(4, kFolder); }, kFolder, "Album 4 is full"},
      {"album not cleared", [] { return AlbumNotCleared(1, kSettings, "it is read-only."); },
       kSettings,
       "Album 1 was not cleared: Morrowind.ini, which holds its count, cannot be written: it is "
       "read-only."},
      {"settings not written during the game",
       [] { return SettingsNotWrittenDuringGame(kSettings, kReadOnly); }, kSettings,
       "Snaplore could not write Morrowind's settings: Cannot write Morrowind.ini: it is "
       "read-only."},
      {"screenshots switched on", [] { return ScreenshotsSwitchedOn(kSettings); }, kSettings,
       "Screen Shot Enable"},
      {"screenshots not switched on", [] { return ScreenshotsNotSwitchedOn(kReadOnly, kSettings); },
       kSettings, "Cannot write Morrowind.ini: it is read-only."},
      {"screenshots kept",
       [] {
         return ScreenshotsKept({3, 4}, kFolder + "\\Screenshots");
       },
       kFolder + "\\Screenshots", "Pictures 3, 4 were not made"},
      {"old screenshots kept", [] { return OldScreenshotsKept({3}, kFolder + "\\Screenshots"); },
       kFolder + "\\Screenshots", "number 3"},
      {"a second Snaplore", [] { return AlreadyServed(kFolder); }, kFolder,
       "Another Snaplore serves this game folder."},
      {"game not started",
       [] { return GameStartFailed("Access denied.", kFolder + "\\Morrowind.exe"); },
       kFolder + "\\Morrowind.exe", "Morrowind.exe is there but would not run."},
      {"blank texture missing",
       [] { return BlankTextureMissing(kData + "\\Textures\\kel_tx_photo_orig.bmp"); },
       kData + "\\Textures\\kel_tx_photo_orig.bmp", "kel_tx_photo_orig.bmp is missing."},
      {"screenshot incomplete",
       [shot] {
         return ScreenshotStillIncomplete(shot, "Cannot read " + shot + ": it is locked.");
       },
       shot, "The screenshot ScreenShot 7.bmp has not been complete"},
      {"picture not made",
       [shot] {
         return PictureNotMade(7, "its screenshot is damaged",
                               "Cannot read \"" + shot + "\": it is not a BMP file.", shot);
       },
       shot, "Cannot read \"ScreenShot 7.bmp\": it is not a BMP file."},
  };
}

TEST(Messages, ANoticeNamesItsPathAloneOnItsLastLine) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::string text = c.text();
    const std::string path = ForDisplay(c.path);
    const std::size_t last = text.rfind('\n');
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_EQ(text.substr(last + 1), path);
    EXPECT_TRUE(IsPathAlone(text.substr(last + 1)));
    // Before it, the path is named by its last name only, if at all.
    const std::string before = text.substr(0, last);
    EXPECT_EQ(before.find(path), std::string::npos) << before;
    EXPECT_NE(before.find(ForDisplay(c.says)), std::string::npos) << before;
    // No other line is taken for a path.
    std::size_t start = 0;
    for (std::size_t end = before.find('\n'); start <= before.size();
         start = end + 1, end = before.find('\n', start)) {
      EXPECT_FALSE(IsPathAlone(before.substr(start, end - start))) << before;
      if (end == std::string::npos) break;
    }
  }
}

TEST(Messages, ASentenceAboutAPathNamesItByItsLastName) {
  struct Naming {
    std::string sentence, path, named;
  };
  const Naming kNamings[] = {
      {kReadOnly, kSettings, "Cannot write Morrowind.ini: it is read-only."},
      // Written with either separator, and more than once.
      {"Cannot move /games/Morrowind/a.bmp to /games/Morrowind/a.bmp.", "/games/Morrowind/a.bmp",
       "Cannot move a.bmp to a.bmp."},
      {"Cannot read C:/Games/x\\ScreenShot 3.bmp: gone.", "C:\\Games\\x\\ScreenShot 3.bmp",
       "Cannot read ScreenShot 3.bmp: gone."},
      // Another file than the one named stays whole; nothing is asked for nothing.
      {"Cannot read C:\\Games\\other.ini: gone.", kSettings,
       "Cannot read C:\\Games\\other.ini: gone."},
      {"it is read-only.", kSettings, "it is read-only."},
      {"Cannot read C:\\a: gone.", "", "Cannot read C:\\a: gone."},
  };
  for (const Naming& n : kNamings) {
    EXPECT_EQ(messages::WithItsName(n.sentence, n.path), ForDisplay(n.named)) << n.sentence;
  }
}

}  // namespace
}  // namespace snaplore::app
