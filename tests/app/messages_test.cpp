// The window's notices that name a folder or file: the path alone on their last
// line, and on a line of its own wherever else it stands, so that no box
// breaks it inside a name.
#include "app/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/path_sentence.h"

namespace snaplore::app {
namespace {

// A game installed under a folder of several words, as under Program Files.
const std::string kFolder = "C:\\Program Files (x86)\\Bethesda Softworks\\Morrowind";
const std::string kSettings = kFolder + "\\Morrowind.ini";
const std::string kData = kFolder + "\\Data Files";
const std::string kShot = kFolder + "\\ScreenShot 7.bmp";
// A reason of the file layer, which names its file on a line of its own.
const std::string kReadOnly = files::CannotSentence("write", kSettings, "it is read-only");

struct Case {
  const char* what;
  std::function<std::string()> text;
  std::string path;  // the one it is about
  std::string says;  // a part of its text, as the player reads it
};

std::vector<Case> Cases() {
  using namespace messages;
  return {
      {"game missing", [] { return GameMissing(kFolder); }, kFolder, "Snaplore looked in:"},
      {"plugin missing", [] { return PluginMissing("Snaplore_TB.esp", kData, true); }, kData,
       "Snaplore_TB.esp is needed in the Data Files folder, since Tribunal.esm is there."},
      {"album full", [] { return AlbumFull(3, kSettings); }, kSettings,
       "Album 3 holds 25 of 25 pictures."},
      {"game running", [] { return GameAlreadyRunning(kFolder); }, kFolder, "quit the game first"},
      {"settings not written", [] { return SettingsNotWritten(kSettings, kReadOnly); }, kSettings,
       "Morrowind.ini did not take Snaplore's changes: it is read-only."},
      {"settings unread", [] { return SettingsNotWritten(kSettings, "it reads empty"); }, kSettings,
       "Morrowind.ini did not take Snaplore's changes: it reads empty."},
      {"folder not writable", [] { return FolderNotWritable(kFolder); }, kFolder,
       "The game folder cannot be written by Snaplore."},
      {"game without plugin", [] { return GameWithoutPlugin("Snaplore.esp", kData); }, kData,
       "Put Snaplore.esp into the Data Files folder"},
      {"count not stored at the end",
       [] { return CountNotStoredAtEnd(2, 7, kSettings, kReadOnly); }, kSettings,
       "Album 2's count, 7 of 25, could not be stored: it is read-only."},
      {"restart not held", [] { return RestartNotHeld(2, kSettings); }, kSettings,
       "could not be started over"},
      {"album filled", [] { return AlbumFilled(4, kFolder); }, kFolder, "Album 4 is full"},
      {"album not cleared", [] { return AlbumNotCleared(1, kSettings, "it is read-only."); },
       kSettings,
       "Album 1 was not cleared: Morrowind.ini, which holds its count, cannot be written: it is "
       "read-only."},
      {"settings not written during the game",
       [] { return SettingsNotWrittenDuringGame(kSettings, kReadOnly); }, kSettings,
       "Snaplore could not write Morrowind's settings: it is read-only."},
      {"screenshots switched on", [] { return ScreenshotsSwitchedOn(kSettings); }, kSettings,
       "Screen Shot Enable"},
      {"screenshots not switched on", [] { return ScreenshotsNotSwitchedOn(kReadOnly, kSettings); },
       kSettings, "It is read-only. Clear the file's read-only mark"},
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
      {"picture not made",
       [] {
         return PictureNotMade(7, "its screenshot is damaged",
                               files::CannotSentence("read", kShot, "it is not a BMP file"),
                               kData + "\\Textures\\kel_tx_photo_7.bmp");
       },
       kData + "\\Textures\\kel_tx_photo_7.bmp",
       "Picture 7 was not made: its screenshot is damaged."},
  };
}

TEST(Messages, ANoticeNamesItsPathAloneOnItsLastLine) {
  const std::string folder = ForDisplay(kFolder);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::string text = c.text();
    const std::size_t last = text.rfind('\n');
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_EQ(text.substr(last + 1), ForDisplay(c.path));
    EXPECT_NE(text.find(ForDisplay(c.says)), std::string::npos) << text;
    // Every line that names a path is a path alone, and no other line is taken for one.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const bool names = line.find(folder) != std::string::npos;
      EXPECT_EQ(names, line.starts_with(folder)) << "a path inside a line of\n" << text;
      EXPECT_EQ(IsPathAlone(line), names) << line;
    }
  }
}

// A notice that ends with the settings file tells the file layer's reason
// without naming the file again; a reason about another file stays whole.
TEST(Messages, ANoticeAboutTheSettingsFileNamesItOnce) {
  const std::string other = kFolder + "\\Morrowind.ini.snaplore-1a2b.tmp";
  const std::string aboutOther = files::CannotSentence("write", other, "the disk is full");
  const std::vector<std::function<std::string(const std::string&)>> notices = {
      [](const std::string& r) { return messages::SettingsNotWritten(kSettings, r); },
      [](const std::string& r) { return messages::CountNotStoredAtEnd(1, 6, kSettings, r); },
      [](const std::string& r) { return messages::AlbumNotCleared(1, kSettings, r); },
      [](const std::string& r) { return messages::SettingsNotWrittenDuringGame(kSettings, r); },
      [](const std::string& r) { return messages::ScreenshotsNotSwitchedOn(r, kSettings); },
  };
  for (std::size_t i = 0; i < notices.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string told = notices[i](kReadOnly);
    const std::string file = ForDisplay(kSettings);
    EXPECT_EQ(told.find(file), told.rfind(file)) << told;
    EXPECT_NE(told.find("t is read-only."), std::string::npos) << told;
    EXPECT_EQ(told.find("Cannot write"), std::string::npos) << told;
    const std::string another = notices[i](aboutOther);
    EXPECT_NE(another.find(ForDisplay(aboutOther)), std::string::npos) << another;
  }
  // The launch option's one line names the file once too.
  const std::string launch =
      files::OnOneLine(messages::SettingsNotWrittenForLaunch(kSettings, kReadOnly));
  EXPECT_EQ(launch.find(ForDisplay(kSettings)), launch.rfind(ForDisplay(kSettings))) << launch;
}

// A conversion's failure names its subject once: after the sentence, unless
// the sentence names it on a line of its own already.
TEST(Messages, APictureNotMadeNamesItsSubjectOnce) {
  EXPECT_EQ(
      messages::PictureNotMade(7, "its screenshot is damaged",
                               files::CannotSentence("read", kShot, "it is not a BMP file"), kShot),
      ForDisplay("Picture 7 was not made: its screenshot is damaged.\nCannot read\n" + kShot +
                 "\nIt is not a BMP file. Snaplore tries again from time to time."));
  EXPECT_EQ(messages::PictureNotMade(7, "there is not enough memory", "Out of memory", kShot),
            ForDisplay("Picture 7 was not made: there is not enough memory.\nOut of memory. "
                       "Snaplore tries again from time to time.\n" +
                       kShot));
  EXPECT_EQ(messages::PictureNotMade(7, "it failed", "", ""),
            "Picture 7 was not made: it failed.\nSnaplore tries again from time to time.");
}

}  // namespace
}  // namespace snaplore::app
