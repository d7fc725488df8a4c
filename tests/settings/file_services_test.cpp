// File services under the game folder: existence tests, folders, copies that
// replace, deletion; names matched without regard to letter case.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/file_services.h"
#include "settings/profile_encoding.h"
#include "test_support.h"

#ifndef _WIN32
#include "files/path_resolution.h"
#endif

namespace {

using namespace snaplore::files;
using namespace snaplore::game;
using namespace snaplore::settings;
using namespace snaplore::settings::testing;

// Lists one level of a folder, files and subfolders alike, so a leftover temporary file or a
// second spelling of a name shows up in the comparison. The directory iterator gives no fixed
// order, hence the sort; it goes by bytes, which puts capitals before small letters.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(Utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

class FileServices : public ::testing::Test {
 protected:
  // Must stay declared before game: members are initialized in declaration order, and game takes
  // its root from game_.str().
  TempFolder game_{"snaplore-files"};
  const Game game{game_.str(), SystemFileSystem()};
};

TEST_F(FileServices, FileExistsIsTrueForFilesOnly) {
  std::filesystem::create_directories(game_.path() / "Data Files");
  WriteBytes(game_.path() / "Morrowind.exe", "MZ");
  EXPECT_TRUE(FileExists(game, "\\Morrowind.exe"));
  EXPECT_FALSE(FileExists(game, "\\Data Files"));
  EXPECT_FALSE(FileExists(game, "\\Missing.exe"));
  // The file name exists in the root, but the folder in front of it does not; the answer is a
  // plain false.
  EXPECT_FALSE(FileExists(game, "\\Missing\\Morrowind.exe"));
  EXPECT_TRUE(FolderExists(game, "\\Data Files"));
  EXPECT_FALSE(FolderExists(game, "\\Morrowind.exe"));
  EXPECT_FALSE(FolderExists(game, "\\Missing"));
}

TEST_F(FileServices, NamesMatchWithoutRegardToCase) {
  std::filesystem::create_directories(game_.path() / "Screenshots");
  std::filesystem::create_directories(game_.path() / "Data Files" / "Textures");
  WriteBytes(game_.path() / "Data Files" / "Tribunal.esm", "TES3");
  EXPECT_TRUE(FolderExists(game, "\\ScreenShots"));
  EXPECT_TRUE(FolderExists(game, "\\Screenshots"));
  EXPECT_TRUE(FolderExists(game, "\\SCREENSHOTS"));
  // Both parts differ in case from the disk, so the folder has to be matched as well as the file
  // name.
  EXPECT_TRUE(FileExists(game, "\\data files\\TRIBUNAL.ESM"));
  EXPECT_TRUE(FolderExists(game, "\\DATA FILES\\textures"));
  // Making a folder that exists under another spelling makes no second one.
  ASSERT_TRUE(MakeFolder(game, "\\ScreenShots").ok);
  EXPECT_EQ(Names(game_.path()), (std::vector<std::string>{"Data Files", "Screenshots"}));
}

// Parts of a path that exist keep their spelling on disk; the last part, when it is new, is
// created just as the caller wrote it.
TEST_F(FileServices, NewNamesTakeTheSpellingAskedFor) {
  std::filesystem::create_directories(game_.path() / "data files");
  ASSERT_TRUE(MakeFolder(game, "\\Screenshots").ok);
  // The existing "data files" is found for "Data Files", so BookArt is made inside it and no
  // second parent appears.
  ASSERT_TRUE(MakeFolder(game, "\\Data Files\\BookArt").ok);
  ASSERT_TRUE(WriteFileReplacing(game, "\\DATA FILES\\BookArt\\Photo 1.bmp", "BM").ok);
  // 'S' (0x53) sorts before 'd' (0x64), so Screenshots comes first here.
  EXPECT_EQ(Names(game_.path()), (std::vector<std::string>{"Screenshots", "data files"}));
  EXPECT_EQ(Names(game_.path() / "data files"), std::vector<std::string>{"BookArt"});
  EXPECT_EQ(Names(game_.path() / "data files" / "BookArt"),
            std::vector<std::string>{"Photo 1.bmp"});
}

TEST_F(FileServices, MakeFolder) {
  ASSERT_TRUE(MakeFolder(game, "\\Screenshots").ok);
  EXPECT_TRUE(FolderExists(game, "\\Screenshots"));
  EXPECT_TRUE(MakeFolder(game, "\\Screenshots").ok) << "an existing folder is fine";
  WriteBytes(game_.path() / "Plain", "x");
  EXPECT_FALSE(MakeFolder(game, "\\Plain").ok) << "a file stands in the way";
  // MakeFolder makes a single level: with Missing absent, Child is refused, and the check below
  // shows that Missing was not created on the way.
  const auto orphan = MakeFolder(game, "\\Missing\\Child");
  EXPECT_FALSE(orphan.ok) << "the parent must exist";
  EXPECT_NE(orphan.message.find("parent folder does not exist"), std::string::npos)
      << orphan.message;
  EXPECT_FALSE(FolderExists(game, "\\Missing"));
}

TEST_F(FileServices, CopyReplacesTheDestination) {
  std::filesystem::create_directories(game_.path() / "Data Files" / "Textures");
  const auto blank = game_.path() / "Data Files" / "Textures" / "kel_tx_photo_orig.bmp";
  const auto picture = game_.path() / "Data Files" / "Textures" / "kel_tx_photo_7.bmp";
  std::string blankBytes(70000, '\0');
  // The pattern runs through all 256 byte values, since 7 is odd, so zero bytes and line ends are
  // copied too. A copy that stopped at a zero or translated line ends would differ.
  for (std::size_t i = 0; i < blankBytes.size(); ++i) blankBytes[i] = static_cast<char>(i * 7);
  WriteBytes(blank, blankBytes);
  // Longer than the 70000 bytes of the source: overwriting without cutting the file would leave
  // 130000 bytes of 'p' at the end.
  WriteBytes(picture, std::string(200000, 'p'));
  ASSERT_TRUE(CopyFileReplacing(game, "\\Data Files\\Textures\\kel_tx_photo_orig.bmp",
                                "\\Data Files\\Textures\\kel_tx_photo_7.bmp")
                  .ok);
  // Compared inside EXPECT_TRUE so that a failure does not print both contents.
  EXPECT_TRUE(ReadBytes(picture) == blankBytes) << "the old, longer content is gone";
  // A missing destination is created.
  ASSERT_TRUE(CopyFileReplacing(game, "\\Data Files\\Textures\\kel_tx_photo_orig.bmp",
                                "\\Data Files\\Textures\\kel_tx_photo_8.bmp")
                  .ok);
  EXPECT_TRUE(ReadBytes(game_.path() / "Data Files" / "Textures" / "kel_tx_photo_8.bmp") ==
              blankBytes);
  // The destination found under another spelling is the one replaced.
  ASSERT_TRUE(CopyFileReplacing(game, "\\Data Files\\Textures\\kel_tx_photo_orig.bmp",
                                "\\DATA FILES\\textures\\KEL_TX_PHOTO_7.BMP")
                  .ok);
  // No KEL_TX_PHOTO_7.BMP stands beside the old file, and no temporary file is left from the three
  // copies.
  EXPECT_EQ(Names(game_.path() / "Data Files" / "Textures"),
            (std::vector<std::string>{"kel_tx_photo_7.bmp", "kel_tx_photo_8.bmp",
                                      "kel_tx_photo_orig.bmp"}));
}

TEST_F(FileServices, AFailedCopyLeavesTheDestinationAsItWas) {
  WriteBytes(game_.path() / "old.bmp", "old");
  EXPECT_FALSE(CopyFileReplacing(game, "\\missing.bmp", "\\old.bmp").ok);
  EXPECT_EQ(ReadBytes(game_.path() / "old.bmp"), "old");
  std::filesystem::create_directories(game_.path() / "folder");
  EXPECT_FALSE(CopyFileReplacing(game, "\\folder", "\\old.bmp").ok);
  EXPECT_EQ(ReadBytes(game_.path() / "old.bmp"), "old");
  WriteBytes(game_.path() / "new.bmp", "new");
  const auto nowhere = CopyFileReplacing(game, "\\new.bmp", "\\missing folder\\old.bmp");
  EXPECT_FALSE(nowhere.ok);
  EXPECT_NE(nowhere.message.find("Its folder does not exist"), std::string::npos)
      << nowhere.message;
  EXPECT_EQ(Names(game_.path()), (std::vector<std::string>{"folder", "new.bmp", "old.bmp"}));
}

TEST_F(FileServices, RemoveFile) {
  WriteBytes(game_.path() / "ScreenShot 3.bmp", "BM");
  ASSERT_TRUE(RemoveFile(game, "\\screenshot 3.BMP").ok);
  EXPECT_FALSE(FileExists(game, "\\ScreenShot 3.bmp"));
  // The first call removed the file, so a second one is an error rather than a silent success, and
  // its message must name the file.
  const auto missing = RemoveFile(game, "\\ScreenShot 3.bmp");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("ScreenShot 3.bmp"), std::string::npos) << missing.message;
  std::filesystem::create_directories(game_.path() / "Screenshots");
  // The folder is empty, so a general remove call would delete it; RemoveFile must refuse folders
  // all the same.
  EXPECT_FALSE(RemoveFile(game, "\\Screenshots").ok);
  EXPECT_TRUE(FolderExists(game, "\\Screenshots"));
}

TEST_F(FileServices, WholeFilesRoundTripByteForByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // The length is given because the string holds a zero byte; without it the constructor would
  // stop after "\r\n". With the loop above this makes 260 bytes, which any text-mode translation
  // would change.
  bytes += std::string("\r\n\0\r", 4);
  ASSERT_TRUE(WriteFileReplacing(game, "\\bytes.bin", bytes).ok);
  // Filled beforehand to show that reading replaces the string instead of appending to it.
  std::string back = "junk";
  ASSERT_TRUE(ReadWholeFile(game, "\\BYTES.BIN", back).ok);
  EXPECT_TRUE(back == bytes);
  ASSERT_TRUE(WriteFileReplacing(game, "\\bytes.bin", "").ok);
  // back still holds the 260 bytes of the first read, so an empty file has to clear it.
  ASSERT_TRUE(ReadWholeFile(game, "\\bytes.bin", back).ok);
  EXPECT_EQ(back, "");
  EXPECT_FALSE(ReadWholeFile(game, "\\missing.bin", back).ok);
  EXPECT_EQ(Names(game_.path()), std::vector<std::string>{"bytes.bin"});
}

#ifndef _WIN32
// Each case pairs a path as asked with the one expected on disk. Backslashes become slashes,
// existing parts take their disk spelling, parts from the first missing one on stay as asked, and
// doubled or trailing separators drop out.
TEST(PathResolution, MatchesTheWayWineDoes) {
  TempFolder root{"snaplore-paths"};
  std::filesystem::create_directories(root.path() / "Data Files" / "Textures");
  std::filesystem::create_directories(root.path() / "Screenshots");
  WriteBytes(root.path() / "Data Files" / "Textures" / "kel_tx_photo_orig.bmp", "BM");
  const std::string r = root.str();
  struct Case {
    std::string asked, resolved;
  };
  const std::vector<Case> cases = {
      {r + "\\Data Files\\Textures\\kel_tx_photo_orig.bmp",
       r + "/Data Files/Textures/kel_tx_photo_orig.bmp"},
      {r + "\\data files\\TEXTURES\\KEL_TX_PHOTO_ORIG.BMP",
       r + "/Data Files/Textures/kel_tx_photo_orig.bmp"},
      {r + "/data files/textures", r + "/Data Files/Textures"},
      {r + "\\ScreenShots", r + "/Screenshots"},
      {r + "\\ScreenShots\\New Shot.bmp", r + "/Screenshots/New Shot.bmp"},
      {r + "\\Missing\\Sub\\x.bmp", r + "/Missing/Sub/x.bmp"},
      {r + "\\\\Screenshots\\\\", r + "/Screenshots"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveCasePath(c.asked), c.resolved) << c.asked;
  // The exact name wins over another spelling; of several others, the first in
  // byte order.
  std::filesystem::create_directories(root.path() / "screenshots");
  EXPECT_EQ(ResolveCasePath(r + "\\screenshots"), r + "/screenshots");
  EXPECT_EQ(ResolveCasePath(r + "\\Screenshots"), r + "/Screenshots");
  // Neither folder has this exact name. 'S' (0x53) comes before 's' (0x73), so Screenshots is
  // chosen over screenshots.
  EXPECT_EQ(ResolveCasePath(r + "\\SCREENSHOTS"), r + "/Screenshots");
}

TEST(PathResolution, LettersBeyondAsciiMatchToo) {
  // In UTF-8 the two cases of this letter are C3 89 and C3 A9. Folding only A to Z would leave
  // them different, so whole characters must be compared.
  EXPECT_TRUE(FileNamesMatch("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));  // Été / éTÉ
  EXPECT_TRUE(FileNamesMatch("\xD0\x96\xD0\xB8\xD0\xBB", "\xD0\xB6\xD0\x98\xD0\x9B"));  // Жил / жИЛ
  EXPECT_FALSE(FileNamesMatch("abc", "abd"));
  // A name that is only the beginning of the other does not match.
  EXPECT_FALSE(FileNamesMatch("abc", "ab"));
  // A lone C3 is an incomplete UTF-8 sequence; it must not match the full character that starts
  // with the same byte.
  EXPECT_FALSE(FileNamesMatch("\xC3", "\xC3\xA9"));
}
#endif

TEST(Encoding, Windows1252AndUnicode) {
  for (int b = 0; b < 256; ++b) {
    // Every byte must map to a character of its own that leads back to it, including the few that
    // Windows-1252 leaves undefined, such as 0x81; otherwise text would change on a round trip.
    const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(UnicodeToCp1252(u), b) << b;
  }
  // U+0416 is Cyrillic and has no byte in this code page; -1 lies outside 0 to 255 and so cannot
  // be taken for one.
  EXPECT_EQ(UnicodeToCp1252(0x0416), -1);
  // 80 is U+20AC, three bytes in UTF-8; 9F is U+0178 and FF is U+00FF, two bytes each.
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xFF"), "\xE2\x82\xAC\xC5\xB8\xC3\xBF");
}

}  // namespace
