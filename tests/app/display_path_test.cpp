// Paths in messages, written with the platform's own separator.
#include "app/display_path.h"

#include <gtest/gtest.h>

#include <string_view>

namespace snaplore::app {
namespace {

struct Case {
  std::string_view path;
  std::string_view onLinux;
  std::string_view onWindows;
};

constexpr Case kCases[] = {
    // The settings file and the plugin as the program builds them.
    {"C:\\Games\\Morrowind\\Morrowind.ini", "C:/Games/Morrowind/Morrowind.ini",
     "C:\\Games\\Morrowind\\Morrowind.ini"},
    {"/home/player/.steam/Morrowind\\Data Files\\Snaplore_TB.esp",
     "/home/player/.steam/Morrowind/Data Files/Snaplore_TB.esp",
     "\\home\\player\\.steam\\Morrowind\\Data Files\\Snaplore_TB.esp"},
    // A share, a trailing separator and doubled ones keep their count.
    {"\\\\server\\games\\", "//server/games/", "\\\\server\\games\\"},
    {"a//b\\\\c", "a//b//c", "a\\\\b\\\\c"},
    // No separator at all, and nothing.
    {"Morrowind.ini", "Morrowind.ini", "Morrowind.ini"},
    {"", "", ""},
    // Other bytes, UTF-8 included, are left as they are.
    {"D:\\Spiele\\M\xC3\xBCnchen\\Morrowind.exe", "D:/Spiele/M\xC3\xBCnchen/Morrowind.exe",
     "D:\\Spiele\\M\xC3\xBCnchen\\Morrowind.exe"},
};

TEST(DisplayPath, EachPlatformWritesItsOwnSeparator) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WithSeparator(c.path, '/'), c.onLinux);
    EXPECT_EQ(WithSeparator(c.path, '\\'), c.onWindows);
  }
}

TEST(DisplayPath, ForDisplayUsesThisPlatformsSeparator) {
#ifdef _WIN32
  EXPECT_EQ(PlatformSeparator(), '\\');
#else
  EXPECT_EQ(PlatformSeparator(), '/');
#endif
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
#ifdef _WIN32
    EXPECT_EQ(ForDisplay(c.path), c.onWindows);
#else
    EXPECT_EQ(ForDisplay(c.path), c.onLinux);
#endif
  }
}

// The notices' lines that hold a path alone, and those that are sentences.
TEST(DisplayPath, APathAloneBeginsAtARoot) {
  struct Line {
    std::string_view text;
    bool path;
  };
  constexpr Line kLines[] = {
      {"/home/player/.steam/steam/steamapps/common/Morrowind", true},
      {"C:\\Program Files (x86)\\Bethesda Softworks\\Morrowind\\Morrowind.ini", true},
      {"z:/games/Morrowind", true},
      {"\\\\server\\games\\Morrowind", true},
      {"The game folder:", false},
      {"Cannot write C:\\Games\\Morrowind.ini: it is read-only.", false},
      {"Morrowind.ini", false},
      {"C:", false},
      {"C:Morrowind", false},
      {"1:\\", false},
      {"\\Data Files", false},  // a path of the game's, not yet a full one
      {"", false},
  };
  for (const Line& line : kLines) EXPECT_EQ(IsPathAlone(line.text), line.path) << line.text;
}

}  // namespace
}  // namespace snaplore::app
