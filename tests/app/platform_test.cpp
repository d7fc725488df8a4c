// The real process list and program start of this system, with a small helper
// program copied under a name of each test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "app/platform/process_list.h"
#include "app/platform/program_start.h"
#include "app/open_handles.h"
#include "app/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace snaplore::platform {
namespace {

namespace fs = std::filesystem;
using testing::OpenHandles;
using testing::TempGameFolder;

// Polls until done() holds, for at most 20 seconds; the program under test is
// started by the system, whose timing is its own.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string UniqueDigits() {
  std::random_device random;
  return std::to_string(100000 + random() % 900000);
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, value);
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

// The helper copied into folder as name, runnable.
fs::path CopyHelper(const fs::path& folder, const std::string& name) {
  const fs::path copy = folder / name;
  fs::copy_file(fs::u8path(SNAPLORE_NAP_HELPER), copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
  return copy;
}

bool Listed(const std::string& name) {
  auto processes = MakeSystemProcessList();
  const std::optional<bool> running = IsRunning(*processes, name);
  EXPECT_TRUE(running.has_value()) << "the process list could not be taken";
  return running.value_or(false);
}

#ifdef _WIN32
constexpr char kExe[] = ".exe";
#else
constexpr char kExe[] = "";
#endif

TEST(SystemProcessList, ListsTheRunningProcesses) {
  auto processes = MakeSystemProcessList();
  int count = 0;
  bool emptyName = false;
  ASSERT_TRUE(processes->ForEachName([&](std::string_view name) {
    ++count;
    emptyName = emptyName || name.empty();
    return true;
  }));
  EXPECT_GT(count, 0);
  EXPECT_FALSE(emptyName);
  // The walk stops when the visitor says so.
  int visited = 0;
  ASSERT_TRUE(processes->ForEachName([&](std::string_view) { return ++visited < 1; }));
  EXPECT_EQ(visited, 1);
}

TEST(SystemProcessList, EveryScanReleasesWhatItTook) {
  auto processes = MakeSystemProcessList();
  ASSERT_TRUE(IsRunning(*processes, "Morrowind.exe").has_value());
  const long before = OpenHandles();
  for (int scan = 0; scan < 300; ++scan) {
    // Whole walks and walks that stop early.
    ASSERT_TRUE(processes->ForEachName([&](std::string_view) { return scan % 2 == 0; }));
  }
  EXPECT_EQ(OpenHandles(), before);
}

TEST(SystemProgramStart, AStartedProgramIsListedUnderItsNameUntilItEnds) {
  TempGameFolder game;
  const std::string name = "nap" + UniqueDigits() + kExe;
  CopyHelper(game.path(), name);
  SetEnvironment("SNAPLORE_NAP_MS", "2500");
  auto starter = MakeSystemProgramStarter();
  // The path as the program builds it: the game folder, "\" and the name.
  const Status started = starter->Start(Utf8(game.path()) + "\\" + name, Utf8(game.path()));
  ASSERT_TRUE(started) << started.message;

  EXPECT_TRUE(WaitFor([&] { return Listed(name); })) << name << " never showed";
  EXPECT_FALSE(Listed(name.substr(0, 5))) << "names are compared in full";
  EXPECT_TRUE(WaitFor([&] { return !Listed(name); })) << name << " never ended";
#ifndef _WIN32
  // The ended child has been reaped: no zombie of it remains.
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      if (line.find("(" + name + ")") == std::string::npos) continue;
      return false;
    }
    return true;
  })) << "a zombie of " << name << " stayed behind";
#endif
}

TEST(SystemProgramStart, AMissingProgramIsRefusedWithAReason) {
  TempGameFolder game;
  auto starter = MakeSystemProgramStarter();
  const Status started = starter->Start(Utf8(game.path()) + "\\Morrowind.exe", Utf8(game.path()));
  EXPECT_FALSE(started);
  EXPECT_FALSE(started.message.empty());
}

#ifndef _WIN32

TEST(SystemProgramStart, TheFileIsFoundWhateverTheLetterCaseOfItsPath) {
  TempGameFolder game;
  game.MakeFolder("Game Dir");
  const std::string name = "cas" + UniqueDigits();
  CopyHelper(game.path() / "Game Dir", name);
  SetEnvironment("SNAPLORE_NAP_MS", "1500");
  auto starter = MakeSystemProgramStarter();
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Status started = starter->Start(Utf8(game.path()) + "\\game dir\\" + upper, Utf8(game.path()));
  ASSERT_TRUE(started) << started.message;
  EXPECT_TRUE(WaitFor([&] { return Listed(name); }));
}

TEST(SystemProgramStart, TheChildGetsNoneOfOurFilesAndASessionOfItsOwn) {
  TempGameFolder game;
  const std::string name = "fds" + UniqueDigits();
  CopyHelper(game.path(), name);
  // A descriptor of ours that is not closed on exec, numbered well above any that
  // the helper opens itself.
  const int opened = ::open(Utf8(game.path() / name).c_str(), O_RDONLY);
  ASSERT_GE(opened, 0);
  const int ours = ::fcntl(opened, F_DUPFD, 60);
  ::close(opened);
  ASSERT_GE(ours, 60);
  const std::string report = Utf8(game.path() / "report.txt");
  SetEnvironment("SNAPLORE_NAP_MS", "0");
  SetEnvironment("SNAPLORE_NAP_REPORT", report.c_str());
  auto starter = MakeSystemProgramStarter();
  const Status started = starter->Start(Utf8(game.path() / name), Utf8(game.path()));
  unsetenv("SNAPLORE_NAP_REPORT");
  ::close(ours);
  ASSERT_TRUE(started) << started.message;
  ASSERT_TRUE(WaitFor([&] { return fs::exists(report); }));
  const std::string text = game.Read("report.txt");
  EXPECT_EQ(text.find(" " + std::to_string(ours) + " "), std::string::npos) << text;
  EXPECT_EQ(text.find(" " + std::to_string(ours) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session-leader: 1"), std::string::npos) << text;
}

TEST(SystemProcessList, ALongNameIsListedInFullAndNeverCut) {
  TempGameFolder game;
  const std::string name = "snaplore_nap_long_" + UniqueDigits();  // beyond comm's 15
  CopyHelper(game.path(), name);
  SetEnvironment("SNAPLORE_NAP_MS", "3000");
  auto starter = MakeSystemProgramStarter();
  ASSERT_TRUE(starter->Start(Utf8(game.path() / name), Utf8(game.path())));
  ASSERT_TRUE(WaitFor([&] { return Listed(name); }));
  EXPECT_FALSE(Listed(name.substr(0, 15))) << "the kernel's cut name is not the process's name";
}

TEST(SystemProcessList, AZombieIsNotARunningProcess) {
  TempGameFolder game;
  const std::string name = "zmb" + UniqueDigits();
  const fs::path helper = CopyHelper(game.path(), name);
  std::string path = Utf8(helper), nap = "0";
  char* argv[] = {path.data(), nap.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ), 0);
  // Not reaped: once it has ended it stays a zombie until waited for.
  const std::string statPath = "/proc/" + std::to_string(child) + "/stat";
  const bool zombie = WaitFor([&] {
    std::ifstream stat(statPath);
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  });
  EXPECT_TRUE(zombie);
  EXPECT_FALSE(Listed(name));
  int status = 0;
  waitpid(child, &status, 0);
}

class WineOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }
  std::string savedPath_;
};

TEST_F(WineOnPath, AWindowsProgramRunsThroughWine) {
  TempGameFolder game;
  game.Write("Morrowind.exe", std::string("MZ\x90\0\x03", 5));
  game.MakeFolder("bin");
  const std::string record = Utf8(game.path() / "wine-args.txt");
  game.Write("bin/wine", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp'\n/bin/mv '" +
                             record + ".tmp' '" + record + "'\n");
  fs::permissions(game.path() / "bin/wine", fs::perms::owner_all, fs::perm_options::add);
  setenv("PATH", Utf8(game.path() / "bin").c_str(), 1);

  auto starter = MakeSystemProgramStarter();
  const Status started = starter->Start(Utf8(game.path()) + "\\Morrowind.exe", Utf8(game.path()));
  ASSERT_TRUE(started) << started.message;
  ASSERT_TRUE(WaitFor([&] { return fs::exists(record); }));
  EXPECT_EQ(game.Read("wine-args.txt"), Utf8(game.path() / "Morrowind.exe") + "\n");
}

TEST_F(WineOnPath, AWindowsProgramWithoutWineIsRefused) {
  TempGameFolder game;
  game.Write("Morrowind.exe", "MZ");
  game.MakeFolder("empty");
  setenv("PATH", Utf8(game.path() / "empty").c_str(), 1);
  auto starter = MakeSystemProgramStarter();
  const Status started = starter->Start(Utf8(game.path()) + "\\Morrowind.exe", Utf8(game.path()));
  EXPECT_FALSE(started);
  EXPECT_NE(started.message.find("wine"), std::string::npos) << started.message;
}

TEST(SystemProgramStart, AFileThatCannotBeRunIsRefused) {
  TempGameFolder game;
  game.Write("Morrowind.exe", "not a program");
  fs::permissions(game.path() / "Morrowind.exe", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  auto starter = MakeSystemProgramStarter();
  const Status started = starter->Start(Utf8(game.path()) + "\\Morrowind.exe", Utf8(game.path()));
  EXPECT_FALSE(started);
  EXPECT_FALSE(started.message.empty());
}

#endif

}  // namespace
}  // namespace snaplore::platform
