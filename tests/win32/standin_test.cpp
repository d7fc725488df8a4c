// The Windows game stand-in on its own, under Wine: "Screen Shot Enable" as read
// at start, and its rewrites of Morrowind.ini in place (the raised index, and
// the file held empty by "blank MS" and --blank-ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {
namespace {

constexpr int kLong = 60000;  // ms; generous, every wait ends as soon as its condition holds

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Ini(const std::string& enableLine) {
  return "[General]\r\n" + enableLine +
         "Screen Shot Base Name=ScreenShot\r\nScreen Shot Index=5\r\n";
}

// The log's lines without their line ends.
std::vector<std::string> LogLines(const GameFolder& folder) {
  std::vector<std::string> lines;
  std::istringstream in(folder.GameLog());
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + " | ";
  return out;
}

// The file's number on its volume (under Wine, its inode); 0 when it cannot be opened.
unsigned long long FileIndex(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

// The names of the files in the folder, sorted.
std::vector<std::string> FilesIn(const GameFolder& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW(folder.At("\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

Process StartStandin(const GameFolder& folder, const std::string& extra) {
  return Process(folder.At("\\Morrowind.exe"),
                 Widen("--size 8x8 --control \"" + Narrow(folder.ControlFile()) + "\" --log \"" +
                       Narrow(folder.LogFile()) + "\" " + extra),
                 folder.Path());
}

// --- Screen Shot Enable ---------------------------------------------------------

// Like the game, the stand-in takes screenshots only when "Screen Shot Enable"
// is 1; any other value, or none, refuses each one: no file, the counter unchanged.
TEST(StandinSettings, ScreenShotEnableDecidesWhetherScreenshotsAreTaken) {
  const char* const byCommand = "";
  const char* const automatic = "--shots 2 --interval-ms 10 --quit";
  const struct {
    const char* what;
    const char* enableLine;  // the key's line in [General], or none
    bool taken;
    const char* options;  // how the screenshots are asked for
  } cases[] = {
      {"0, shot command", "Screen Shot Enable=0\r\n", false, byCommand},
      {"missing, shot command", "", false, byCommand},
      {"2, shot command", "Screen Shot Enable=2\r\n", false, byCommand},
      {"1, shot command", "Screen Shot Enable=1\r\n", true, byCommand},
      {"0, automatic", "Screen Shot Enable=0\r\n", false, automatic},
      {"missing, automatic", "", false, automatic},
      {"2, automatic", "Screen Shot Enable=2\r\n", false, automatic},
      {"1, automatic", "Screen Shot Enable=1\r\n", true, automatic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("standin-enable");
    folder.InstallGame();
    const std::string ini = Ini(c.enableLine);
    folder.WriteFile("\\Morrowind.ini", ini);
    folder.WriteFile("\\standin-control.txt", "shot\nshot\nquit\n");
    Process game = StartStandin(folder, c.options);
    ASSERT_TRUE(game.WaitForExit(kLong));
    const std::vector<std::string> log = LogLines(folder);
    ASSERT_EQ(log.size(), 5u) << Joined(log);
    EXPECT_EQ(log[0], "started");
    EXPECT_EQ(log[1], "ready");
    EXPECT_EQ(log[4], "quit");
    if (c.taken) {
      EXPECT_EQ(log[2], "shot 5 ScreenShot 5.bmp");
      EXPECT_EQ(log[3], "shot 6 ScreenShot 6.bmp");
      EXPECT_TRUE(folder.FileExists("\\ScreenShot 5.bmp") &&
                  folder.FileExists("\\ScreenShot 6.bmp"));
      EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 7);
    } else {
      EXPECT_EQ(log[2], "noshot");
      EXPECT_EQ(log[3], "noshot");
      EXPECT_EQ(FilesIn(folder),
                (std::vector<std::string>{"Morrowind.exe", "Morrowind.ini", "standin-control.txt",
                                          "standin-log.txt"}));
      EXPECT_EQ(folder.Ini(), ini);
    }
  }
}

// "Screen Shot Enable" is read once, at start: a later change waits for the next start.
TEST(StandinSettings, ScreenShotEnableIsReadAtStart) {
  const struct {
    const char* what;
    const char* atStart;
    const char* later;
    bool taken;
  } cases[] = {
      {"switched on while running", "Screen Shot Enable=0\r\n", "Screen Shot Enable=1\r\n", false},
      {"switched off while running", "Screen Shot Enable=1\r\n", "Screen Shot Enable=0\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("standin-enable-later");
    folder.InstallGame();
    folder.WriteFile("\\Morrowind.ini", Ini(c.atStart));
    folder.WriteFile("\\standin-control.txt", "");
    Process game = StartStandin(folder, "");
    ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
    folder.WriteFile("\\Morrowind.ini", Ini(c.later));
    folder.Command("shot");
    folder.Command("quit");
    ASSERT_TRUE(game.WaitForExit(kLong));
    const std::vector<std::string> log = LogLines(folder);
    ASSERT_EQ(log.size(), 4u) << Joined(log);
    if (c.taken) {
      EXPECT_EQ(log[2], "shot 5 ScreenShot 5.bmp");
      EXPECT_EQ(folder.IniInt("General", "Screen Shot Index"), 6);
    } else {
      EXPECT_EQ(log[2], "noshot");
      EXPECT_EQ(folder.Ini(), Ini(c.later));
    }
  }
}

// --- rewrites in place ------------------------------------------------------------

// The game rewrites Morrowind.ini in place: the same file is emptied and written
// whole, with only the raised index changed and no other file made. "blank MS"
// and --blank-ms hold it empty for a while, which a reader sees.
//
// Wine's profile functions write a file anew without its blank lines, as they do
// for the game under Wine; the file starts as they write it, so that every byte
// but the index's is expected back.
TEST(StandinSettings, RewritesMorrowindIniInPlace) {
  const struct {
    const char* what;
    const char* command;
    const char* options;
    bool heldEmpty;
    bool raised;
  } cases[] = {
      {"index raised", "shot", "", false, true},
      {"index raised, held empty", "shot", "--blank-ms 3000", true, true},
      {"blank", "blank 3000", "", true, false},
  };
  std::ifstream in(SNAPLORE_TEST_DATA "/stock/Morrowind.ini", std::ios::binary);
  const std::string stock{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_NE(stock.find("\r\nScreen Shot Enable=0\r\n"), std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("standin-in-place");
    folder.InstallGame();
    folder.WriteFile("\\Morrowind.ini", Replaced(stock, "\r\nScreen Shot Enable=0\r\n",
                                                 "\r\nScreen Shot Enable=1\r\n"));
    const std::string ini = Narrow(folder.At("\\Morrowind.ini"));
    // A value that changes makes the profile function write the file.
    ASSERT_TRUE(WritePrivateProfileStringA("General", "Screen Shot Index", "1", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("General", "Screen Shot Index", "0", ini.c_str()));
    const std::string before = folder.Ini();
    ASSERT_NE(before.find("\r\nScreen Shot Enable=1\r\n"), std::string::npos);
    const std::string expected =
        c.raised ? Replaced(before, "\r\nScreen Shot Index=0\r\n", "\r\nScreen Shot Index=1\r\n")
                 : before;
    ASSERT_TRUE(!c.raised || expected != before);
    folder.WriteFile("\\standin-control.txt", "");
    const unsigned long long index = FileIndex(folder.At("\\Morrowind.ini"));
    ASSERT_NE(index, 0u);

    Process game = StartStandin(folder, c.options);
    ASSERT_TRUE(WaitUntil([&] { return folder.GameLogHas("ready"); }, kLong));
    folder.Command(c.command);
    if (c.heldEmpty) {
      EXPECT_TRUE(WaitUntil(
          [&] { return folder.FileExists("\\Morrowind.ini") && folder.Ini().empty(); }, kLong))
          << "held empty";
      EXPECT_EQ(FileIndex(folder.At("\\Morrowind.ini")), index);
    }
    EXPECT_TRUE(WaitUntil([&] { return folder.Ini() == expected; }, kLong)) << folder.Ini().size();
    EXPECT_EQ(FileIndex(folder.At("\\Morrowind.ini")), index) << "the same file";
    std::vector<std::string> files{"Morrowind.exe", "Morrowind.ini", "standin-control.txt",
                                   "standin-log.txt"};
    if (c.raised) files.push_back("ScreenShot 0.bmp");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(folder), files);
    folder.Command("quit");
    EXPECT_TRUE(game.WaitForExit(kLong));
  }
}

}  // namespace
}  // namespace e2e
