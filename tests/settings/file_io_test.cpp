// The crash-safe write of the settings file: a failure or a crash at every step
// of a write leaves the old or the new file whole and no temporary file behind;
// a locked file is waited for on the file system's own clock.
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "settings/settings_file.h"
#include "test_support.h"

namespace {

using namespace snaplore::settings;
using namespace snaplore::settings::testing;

// The real file system with a virtual clock, a log of the steps of every write,
// and one step that fails or where the program "dies".
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Fault { None, Fail, Crash };

  Fault fault = Fault::None;
  int faultAt = -1;             // the number of the step that fails or crashes
  IoError failure = IoError::Other;
  int lockedRenames = 0;        // so many renames find the file locked first
  int lockedReads = 0;          // and so many reads
  std::vector<std::string> steps;
  std::chrono::milliseconds slept{0};
  std::function<void()> onFlush;  // another program's doing while the new file is written

  bool dead() const { return dead_; }

  FileInfo Stat(const std::string& path) override { return real_.Stat(path); }

  IoResult Read(const std::string& path, std::string& bytes) override {
    if (dead_) return IoResult::Fail(IoError::Other, "dead");
    if (lockedReads > 0) {
      --lockedReads;
      return IoResult::Fail(IoError::Locked);
    }
    return real_.Read(path, bytes);
  }

  IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    if (auto r = Step("create"); !r.ok()) return r;
    std::unique_ptr<WritableFile> inner;
    IoResult r = real_.Create(path, inner);
    if (r.ok()) file = std::make_unique<File>(*this, std::move(inner));
    return r;
  }

  IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    if (auto r = Step("attributes"); !r.ok()) return r;
    return real_.CopyAttributes(from, to);
  }

  IoResult Rename(const std::string& from, const std::string& to) override {
    if (auto r = Step("rename"); !r.ok()) return r;
    if (lockedRenames > 0) {
      --lockedRenames;
      return IoResult::Fail(IoError::Locked);
    }
    return real_.Rename(from, to);
  }

  IoResult Remove(const std::string& path) override {
    if (auto r = Step("remove"); !r.ok()) return r;
    return real_.Remove(path);
  }

  IoResult MakeFolder(const std::string& path) override {
    if (auto r = Step("mkdir"); !r.ok()) return r;
    return real_.MakeFolder(path);
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::time_point{} + slept; }
  void Sleep(std::chrono::milliseconds pause) override { slept += pause; }

 private:
  class File final : public WritableFile {
   public:
    File(FaultyFileSystem& fs, std::unique_ptr<WritableFile> inner) : fs_(fs), inner_(std::move(inner)) {}
    IoResult Write(std::string_view bytes) override {
      // A crash in the middle of writing leaves half of the bytes on the disk.
      if (fs_.NextStepCrashes()) {
        (void)inner_->Write(bytes.substr(0, bytes.size() / 2));
      }
      if (auto r = fs_.Step("write"); !r.ok()) return r;
      return inner_->Write(bytes);
    }
    IoResult Flush() override {
      if (fs_.onFlush) fs_.onFlush();
      if (auto r = fs_.Step("flush"); !r.ok()) return r;
      return inner_->Flush();
    }
    IoResult Close() override {
      // The handle is released in every case, as the system would on a crash.
      IoResult closed = inner_->Close();
      if (auto r = fs_.Step("close"); !r.ok()) return r;
      return closed;
    }

   private:
    FaultyFileSystem& fs_;
    std::unique_ptr<WritableFile> inner_;
  };

  bool NextStepCrashes() const {
    return !dead_ && fault == Fault::Crash && static_cast<int>(steps.size()) == faultAt;
  }

  IoResult Step(const std::string& name) {
    if (dead_) return IoResult::Fail(IoError::Other, "dead");
    const int number = static_cast<int>(steps.size());
    steps.push_back(name);
    if (number == faultAt && fault == Fault::Fail) return IoResult::Fail(failure, "injected");
    if (number == faultAt && fault == Fault::Crash) {
      dead_ = true;  // from here on nothing of the program runs
      return IoResult::Fail(IoError::Other, "dead");
    }
    return IoResult::Ok();
  }

  FileSystem& real_ = SystemFileSystem();
  bool dead_ = false;
};

std::vector<std::string> Listing(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(snaplore::settings::testing::Utf8(e.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CrashSafeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = FixtureBytes();
    ASSERT_GT(original_.size(), 20000u);
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
    // The file that a successful write gives.
    ASSERT_TRUE(WriteProfileString(clean_, file_, "General", "Screen Shot Index", "28").ok);
    updated_ = ReadBytes(folder_.path() / "Morrowind.ini");
    ASSERT_NE(updated_, original_);
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
  }

  TempFolder folder_;
  std::string file_ = folder_.Path("\\Morrowind.ini");
  FaultyFileSystem clean_;
  std::string original_, updated_;
};

TEST_F(CrashSafeWrite, AWriteTakesTheseSteps) {
  EXPECT_EQ(clean_.steps,
            (std::vector<std::string>{"create", "write", "flush", "close", "attributes", "rename"}));
}

TEST_F(CrashSafeWrite, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  const std::size_t count = clean_.steps.size();
  for (IoError failure : {IoError::Other, IoError::NoSpace, IoError::ReadOnly}) {
    for (std::size_t step = 0; step < count; ++step) {
      SCOPED_TRACE("failing step " + clean_.steps[step]);
      FaultyFileSystem fs;
      fs.fault = FaultyFileSystem::Fault::Fail;
      fs.faultAt = static_cast<int>(step);
      fs.failure = failure;
      const auto status = WriteProfileString(fs, file_, "General", "Screen Shot Index", "28");
      EXPECT_FALSE(status.ok);
      EXPECT_NE(status.message.find(file_), std::string::npos) << status.message;
      EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == original_);
      EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
    }
  }
}

TEST_F(CrashSafeWrite, ACrashAtAnyStepLeavesTheOldOrTheNewFileAndTheNextWriteCleansUp) {
  const std::size_t count = clean_.steps.size();
  for (std::size_t step = 0; step < count; ++step) {
    SCOPED_TRACE("crash at step " + clean_.steps[step]);
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
    FaultyFileSystem fs;
    fs.fault = FaultyFileSystem::Fault::Crash;
    fs.faultAt = static_cast<int>(step);
    EXPECT_FALSE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    ASSERT_TRUE(fs.dead());
    const std::string now = ReadBytes(folder_.path() / "Morrowind.ini");
    EXPECT_TRUE(now == original_ || now == updated_) << "a partial file after a crash";
    // The program starts again and writes: the leftover temporary file goes.
    ASSERT_TRUE(WriteProfileString(SystemFileSystem(), file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == updated_);
    EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
  }
}

TEST_F(CrashSafeWrite, ALockedFileIsWaitedForABoundedTime) {
  {
    FaultyFileSystem fs;
    fs.lockedRenames = 3;
    ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == updated_);
    EXPECT_EQ(fs.slept, 3 * RetryPolicy{}.pause);
  }
  WriteBytes(folder_.path() / "Morrowind.ini", original_);
  {
    FaultyFileSystem fs;
    fs.lockedRenames = 1000000;
    const auto status = WriteProfileString(fs, file_, "General", "Screen Shot Index", "28");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("another program"), std::string::npos) << status.message;
    EXPECT_GE(fs.slept, RetryPolicy{}.budget);
    EXPECT_LE(fs.slept, RetryPolicy{}.budget + RetryPolicy{}.pause);
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == original_);
    EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
  }
  {
    // A read that finds the file locked waits too; one that never gets it
    // writes nothing rather than a file without the game's settings.
    FaultyFileSystem fs;
    fs.lockedReads = 2;
    EXPECT_EQ(ReadProfileInt(fs, file_, "General", "Screen Shot Index", 0), 0);
    EXPECT_EQ(fs.slept, 2 * RetryPolicy{}.pause);
    FaultyFileSystem never;
    never.lockedReads = 1000000;
    EXPECT_FALSE(WriteProfileString(never, file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_TRUE(never.steps.empty());
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == original_);
  }
}

TEST_F(CrashSafeWrite, TheGamesWriteMeanwhileIsKept) {
  // The game raises "Screen Shot Index" while Snaplore writes its own key.
  const auto path = folder_.path() / "Morrowind.ini";
  std::string games = original_;
  const std::string index = "Screen Shot Index=0\r\n";
  games.replace(games.find(index), index.size(), "Screen Shot Index=29\r\n");
  FaultyFileSystem fs;
  int writes = 0;
  fs.onFlush = [&] {
    if (writes++ == 0) WriteBytes(path, games);
  };
  ASSERT_TRUE(WriteProfileString(fs, file_, "Snaplore", "Album2Index", "4").ok);
  EXPECT_TRUE(ReadBytes(path) == games + "[Snaplore]\r\nAlbum2Index=4\r\n");
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});

  // A file that changes under every attempt is left to the other program.
  FaultyFileSystem busy;
  int n = 0;
  busy.onFlush = [&] { WriteBytes(path, games + ";" + std::to_string(n++) + "\r\n"); };
  const auto status = WriteProfileString(busy, file_, "Snaplore", "Album3Index", "1");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("changed it meanwhile"), std::string::npos) << status.message;
  EXPECT_TRUE(ReadBytes(path) == games + ";" + std::to_string(n - 1) + "\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

TEST_F(CrashSafeWrite, TheStoredValueWritesNothing) {
  FaultyFileSystem fs;
  ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "0").ok);
  EXPECT_TRUE(fs.steps.empty());
}

TEST_F(CrashSafeWrite, AReadOnlyFileIsNotReplaced) {
  const auto path = folder_.path() / "Morrowind.ini";
  std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const auto status = WriteProfileString(SystemFileSystem(), file_, "General", "Screen Shot Index", "28");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("read-only"), std::string::npos) << status.message;
  EXPECT_TRUE(ReadBytes(path) == original_);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
  // Reads go on as before.
  EXPECT_EQ(ReadProfileString(SystemFileSystem(), file_, "General", "Screen Shot Base Name"), "ScreenShot");
}

TEST(FileLayer, AWriteKeepsTheFilesPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permissions";
#else
  TempFolder folder;
  const auto path = folder.path() / "Morrowind.ini";
  WriteBytes(path, "[s]\r\nk=1\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "2").ok);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(FileLayer, ASettingsFileThatIsALinkStaysALink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links of POSIX systems";
#else
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "profiles");
  std::filesystem::create_directories(folder.path() / "game");
  WriteBytes(folder.path() / "profiles" / "Morrowind.ini", "[s]\r\nk=1\r\n");
  std::filesystem::create_symlink("../profiles/Morrowind.ini", folder.path() / "game" / "Morrowind.ini");
  ASSERT_TRUE(WriteProfileString(SystemFileSystem(), folder.Path("\\game\\Morrowind.ini"), "s", "k", "2").ok);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "game" / "Morrowind.ini"));
  EXPECT_EQ(ReadBytes(folder.path() / "profiles" / "Morrowind.ini"), "[s]\r\nk=2\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "profiles"),
                          std::filesystem::directory_iterator()), 1);
#endif
}

TEST(FileLayer, AFileThatCannotBeReadIsNotReplaced) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "Morrowind.ini");
  const auto status = WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "1");
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Morrowind.ini"));
  EXPECT_EQ(ReadProfileInt(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", 5), 5);
}

TEST(FileLayer, MessagesNameTheFileAndTheReason) {
  EXPECT_EQ(DescribeFailure("write", "C:\\Games\\Morrowind.ini", IoResult::Fail(IoError::NoSpace)),
            "Cannot write C:\\Games\\Morrowind.ini: the disk is full.");
  EXPECT_EQ(DescribeFailure("read", "x", IoResult::Fail(IoError::Other, "Input/output error")),
            "Cannot read x: the system refused (Input/output error).");
}

#ifdef _WIN32
// The real file system, with a handle that holds the file the way the game holds
// it while writing (no sharing), released after a given time on a virtual clock.
class HeldFileSystem final : public FileSystem {
 public:
  HeldFileSystem(HANDLE held, std::chrono::milliseconds releaseAfter) : held_(held), releaseAfter_(releaseAfter) {}
  ~HeldFileSystem() override { Release(); }
  FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  IoResult Read(const std::string& p, std::string& b) override { return real_.Read(p, b); }
  IoResult Create(const std::string& p, std::unique_ptr<WritableFile>& f) override { return real_.Create(p, f); }
  IoResult CopyAttributes(const std::string& a, const std::string& b) override { return real_.CopyAttributes(a, b); }
  IoResult Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
  IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::time_point{} + slept; }
  void Sleep(std::chrono::milliseconds pause) override {
    slept += pause;
    if (slept >= releaseAfter_) Release();
  }
  std::chrono::milliseconds slept{0};

 private:
  void Release() {
    if (held_ != INVALID_HANDLE_VALUE) ::CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }
  FileSystem& real_ = SystemFileSystem();
  HANDLE held_;
  std::chrono::milliseconds releaseAfter_;
};

HANDLE Hold(const std::filesystem::path& p) {
  return ::CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A settings file of index 3, alone in a folder of its own.
class WindowsLocks : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(path_, "[General]\r\nScreen Shot Index=3\r\n"); }
  TempFolder folder_;
  const std::filesystem::path path_ = folder_.path() / "Morrowind.ini";
  const std::string file_ = folder_.Path("\\Morrowind.ini");
};

TEST_F(WindowsLocks, AFileHeldForAMomentIsWaitedFor) {
  {
    HeldFileSystem fs(Hold(path_), std::chrono::milliseconds(100));
    EXPECT_EQ(ReadProfileInt(fs, file_, "General", "Screen Shot Index", -1), 3);
    EXPECT_GE(fs.slept, std::chrono::milliseconds(100));
  }
  {
    HeldFileSystem fs(Hold(path_), std::chrono::milliseconds(150));
    ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_GE(fs.slept, std::chrono::milliseconds(150));
  }
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=28\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

TEST_F(WindowsLocks, AFileHeldTooLongIsLeftAsItWas) {
  {
    HeldFileSystem fs(Hold(path_), std::chrono::hours(1));
    EXPECT_EQ(ReadProfileInt(fs, file_, "General", "Screen Shot Index", -1), -1);
    const auto status = WriteProfileString(fs, file_, "General", "Screen Shot Index", "28");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("another program"), std::string::npos) << status.message;
  }
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=3\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

TEST(WindowsAttributes, AHiddenSettingsFileStaysHidden) {
  TempFolder folder;
  const auto path = folder.path() / "Morrowind.ini";
  WriteBytes(path, "[s]\r\nk=1\r\n");
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "2").ok);
  const DWORD a = ::GetFileAttributesW(path.c_str());
  EXPECT_TRUE(a & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(a & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadBytes(path), "[s]\r\nk=2\r\n");
}

TEST_F(WindowsLocks, AFileHeldWhileItIsReplacedIsWaitedFor) {
  // The game opens the file between Snaplore's read and its rename.
  FaultyFileSystem probe;
  ASSERT_TRUE(ReplaceFileSafely(probe, file_, "x").ok);
  WriteBytes(path_, "[General]\r\nScreen Shot Index=3\r\n");
  HANDLE held = Hold(path_);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HeldFileSystem fs(held, std::chrono::milliseconds(200));
  ASSERT_TRUE(ReplaceFileSafely(fs, file_, "[General]\r\nScreen Shot Index=4\r\n").ok);
  EXPECT_GE(fs.slept, std::chrono::milliseconds(200));
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=4\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}
#endif

}  // namespace
