// The crash-safe write of the settings file: a failure or a crash at every step
// of a write leaves the old or the new file whole and no temporary file behind;
// a locked file is waited for on the file system's own clock.
#ifdef _WIN32
#include <windows.h>
#endif

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/file_io.h"
#include "files/path_sentence.h"
#include "settings/settings_file.h"
#include "test_support.h"

namespace {

using namespace snaplore::files;
using namespace snaplore::game;
using namespace snaplore::settings;
using namespace snaplore::settings::testing;

// The real file system with a virtual clock, a log of the steps of every write,
// and one step that fails or where the program "dies".
class FaultyFileSystem final : public FileSystem {
 public:
  // Fail makes one step return the chosen error and lets later steps run, so the cleanup after it
  // really happens. Crash refuses that step and every step and read after it, so no cleanup can
  // happen, as when the process is gone.
  enum class Fault { None, Fail, Crash };

  Fault fault = Fault::None;
  // Counted from 0 in the order of steps, so -1 matches none. With the steps create, write, flush
  // a value of 2 hits the flush.
  int faultAt = -1;  // the number of the step that fails or crashes
  // Returned by Fault::Fail only; a crash reports IoError::Other whatever is set here.
  IoError failure = IoError::Other;
  // Counted down by one for each rename that is refused, so 3 means that the fourth attempt
  // reaches the real file system.
  int lockedRenames = 0;  // so many renames find the file locked first
  int lockedReads = 0;    // and so many reads
  std::vector<std::string> steps;
  // The sum of all pauses asked for. It is also the clock, since Now() is built from it, so a test
  // can check a wait to the millisecond without waiting.
  std::chrono::milliseconds slept{0};
  std::function<void()> onFlush;  // another program's doing while the new file is written
  std::function<void(const std::string&)> onCreate;  // and just before a temporary file is made
  std::function<void()> onRead;                      // and just before a read
  std::function<void()> onSleep;                     // and while this program pauses

  bool dead() const { return dead_; }

  // Neither logged nor refused after a crash: looking at a file changes nothing on the disk, and
  // counting it would shift the numbers that faultAt refers to.
  FileInfo Stat(const std::string& path) override { return real_.Stat(path); }

  // Reads are no steps either, so a write that gives up while reading leaves the log empty. A read
  // refused as locked returns before onRead, so that hook runs just ahead of reads that reach the
  // real file.
  IoResult Read(const std::string& path, std::string& bytes) override {
    if (dead_) return IoResult::Fail(IoError::Other, "dead");
    if (lockedReads > 0) {
      --lockedReads;
      return IoResult::Fail(IoError::Locked);
    }
    if (onRead) onRead();
    return real_.Read(path, bytes);
  }

  // The step is judged before the disk is touched, so a failed or crashed create leaves no file.
  // The caller's pointer is set only on success, and to the wrapper, so that write, flush and
  // close become steps as well.
  IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    if (auto r = Step("create"); !r.ok()) return r;
    std::unique_ptr<WritableFile> inner;
    IoResult r = real_.Create(path, inner);
    if (r.ok()) file = std::make_unique<File>(*this, std::move(inner));
    return r;
  }

  // Logged under the same name as Create, so the list of steps does not tell the two apart. The
  // hook runs after the step has passed and before the real call, which is the moment to plant
  // something under the chosen name.
  IoResult CreateExclusive(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    if (auto r = Step("create"); !r.ok()) return r;
    if (onCreate) onCreate(path);
    std::unique_ptr<WritableFile> inner;
    IoResult r = real_.CreateExclusive(path, inner);
    if (r.ok()) file = std::make_unique<File>(*this, std::move(inner));
    return r;
  }

  FileIdentity Identify(const std::string& path) override { return real_.Identify(path); }

  IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    if (auto r = Step("attributes"); !r.ok()) return r;
    return real_.CopyAttributes(from, to);
  }

  // The step is logged before the lock is looked at, so every refused attempt adds another
  // "rename" and uses up a number.
  IoResult Rename(const std::string& from, const std::string& to) override {
    if (auto r = Step("rename"); !r.ok()) return r;
    if (lockedRenames > 0) {
      --lockedRenames;
      return IoResult::Fail(IoError::Locked);
    }
    return real_.Rename(from, to);
  }

  // Being a step, it is refused once the program is dead, which is why a crash can leave a
  // temporary file. After an injected failure its number is past faultAt, so the real removal goes
  // ahead.
  IoResult Remove(const std::string& path) override {
    if (auto r = Step("remove"); !r.ok()) return r;
    return real_.Remove(path);
  }

  IoResult MakeFolder(const std::string& path) override {
    if (auto r = Step("mkdir"); !r.ok()) return r;
    return real_.MakeFolder(path);
  }

  // Time starts at the clock's zero point and moves only through Sleep(). A retry loop that
  // measured its budget on the real clock would not see these pauses.
  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point{} + slept;
  }
  // Returns at once. The clock moves before the hook runs, so whatever the hook does happens at
  // the end of the pause.
  void Sleep(std::chrono::milliseconds pause) override {
    slept += pause;
    if (onSleep) onSleep();
  }

 private:
  // Wraps the real file and reports its operations to the file system's log. It keeps a reference
  // to that file system, which must therefore outlive it.
  class File final : public WritableFile {
   public:
    File(FaultyFileSystem& fs, std::unique_ptr<WritableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    // The look ahead has to come before Step(), which logs the step and so moves the number on.
    // For 10 bytes a crash here puts 5 on the disk; the full write below is then never reached.
    IoResult Write(std::string_view bytes) override {
      // A crash in the middle of writing leaves half of the bytes on the disk.
      if (fs_.NextStepCrashes()) {
        (void)inner_->Write(bytes.substr(0, bytes.size() / 2));
      }
      if (auto r = fs_.Step("write"); !r.ok()) return r;
      return inner_->Write(bytes);
    }
    // The hook runs before the step is judged, so it is called for a flush that is about to fail
    // too. By then the new bytes are written but not yet renamed, which is the gap where another
    // program's change would get lost.
    IoResult Flush() override {
      if (fs_.onFlush) fs_.onFlush();
      if (auto r = fs_.Step("flush"); !r.ok()) return r;
      return inner_->Flush();
    }
    IoResult Close() override {
      // The handle is released in every case, as the system would on a crash.
      IoResult closed = inner_->Close();
      // A handle left open would keep Windows from removing or renaming the file, so the real
      // close comes first and only its result is held back when the step fails.
      if (auto r = fs_.Step("close"); !r.ok()) return r;
      return closed;
    }

   private:
    FaultyFileSystem& fs_;
    std::unique_ptr<WritableFile> inner_;
  };

  // Asks whether the step not yet logged is the one to crash: the size of the log is the number
  // that Step() will give it. It changes nothing, so asking does not use up a number.
  bool NextStepCrashes() const {
    return !dead_ && fault == Fault::Crash && static_cast<int>(steps.size()) == faultAt;
  }

  // Gives the step its number, logs it and decides its fate. The number is the log's size before
  // the entry is added, so the first step is 0. The step that fails or crashes is logged as well;
  // those after a crash are not, so the log then ends with the step that crashed.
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

// The names of everything in the folder, folders and links included. They are sorted because
// directory_iterator promises no order, and comparing the whole list shows a leftover of any name.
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
  // Does one undisturbed write first, to learn both the bytes it should give and the steps it
  // takes, then puts the old bytes back. Each test thus starts from the original file with a known
  // good result at hand.
  void SetUp() override {
    original_ = FixtureBytes();
    // A short or empty fixture would make a file cut in half hard to tell from a whole one.
    ASSERT_GT(original_.size(), 20000u);
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
    // The file that a successful write gives.
    ASSERT_TRUE(WriteProfileString(clean_, file_, "General", "Screen Shot Index", "28").ok);
    updated_ = ReadBytes(folder_.path() / "Morrowind.ini");
    // If both were equal, no later check could tell the old file from the new one.
    ASSERT_NE(updated_, original_);
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
  }

  TempFolder folder_;
  // Declared after folder_ because members are initialised in this order and the path is built
  // from the folder.
  std::string file_ = folder_.Path("\\Morrowind.ini");
  // Used for the write in SetUp and for nothing else: the tests take its log as the list of steps
  // to break, and a second write would lengthen it.
  FaultyFileSystem clean_;
  std::string original_, updated_;
};

TEST_F(CrashSafeWrite, AWriteTakesTheseSteps) {
  // The order carries the safety: the bytes are flushed and the file closed before the rename
  // gives it the settings file's name, and the attributes are copied while the old file is still
  // there to copy from. No "remove" appears, since the rename uses up the temporary file.
  EXPECT_EQ(clean_.steps, (std::vector<std::string>{"create", "write", "flush", "close",
                                                    "attributes", "rename"}));
}

// Breaks every recorded step once with each of three errors: six steps make 18 writes. The file
// need not be restored in between, because each round must leave it as it was.
TEST_F(CrashSafeWrite, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  // Taken from the log and not written as a number, so a step added to the write is covered
  // without a change here.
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
      // Compared inside EXPECT_TRUE so that a mismatch does not print two files of more than 20000
      // bytes.
      EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == original_);
      // Only the one step fails, so the removal of the temporary file can succeed and has to be
      // tried.
      EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
    }
  }
}

// The temporary files in the folder, by the form of their names.
std::size_t TemporaryFiles(const TempFolder& folder) {
  // Counts names that begin with the settings file's name plus ".snaplore-" and end in ".tmp". The
  // search with rfind from position 0 is a test for a prefix, and the length is checked first
  // because substr would throw on a start beyond the end.
  std::size_t n = 0;
  for (const auto& name : Listing(folder)) {
    if (name.rfind("Morrowind.ini.snaplore-", 0) == 0 && name.size() > 4 &&
        name.substr(name.size() - 4) == ".tmp")
      ++n;
  }
  return n;
}

TEST_F(CrashSafeWrite, ACrashAtAnyStepLeavesTheOldOrTheNewFile) {
  const std::size_t count = clean_.steps.size();
  for (std::size_t step = 0; step < count; ++step) {
    SCOPED_TRACE("crash at step " + clean_.steps[step]);
    // Needed in every round, as the restarted write at the end of the round before has left the
    // new content.
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
    FaultyFileSystem fs;
    fs.fault = FaultyFileSystem::Fault::Crash;
    fs.faultAt = static_cast<int>(step);
    EXPECT_FALSE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    // Shows that the crash was really reached; a write that failed earlier for another reason
    // would prove nothing about this step.
    ASSERT_TRUE(fs.dead());
    const std::string now = ReadBytes(folder_.path() / "Morrowind.ini");
    EXPECT_TRUE(now == original_ || now == updated_) << "a partial file after a crash";
    // The program starts again and writes. The dead write's temporary file, with
    // a name of its own, stays untouched: it might as well be another writer's.
    const std::size_t left = TemporaryFiles(folder_);
    // A crash at "create" leaves none, for the file was never made. A later one can leave one,
    // since the dead program cannot remove it.
    EXPECT_LE(left, 1u);
    ASSERT_TRUE(
        WriteProfileString(SystemFileSystem(), file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == updated_);
    EXPECT_EQ(TemporaryFiles(folder_), left);
    // The settings file and the old leftover, if any: the second write must neither add a file nor
    // take one away.
    EXPECT_EQ(Listing(folder_).size(), 1 + left);
    // Clears the leftover, or the next round would count it as its own and go over the limit of
    // one.
    for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
      if (e.path().filename() != "Morrowind.ini") std::filesystem::remove(e.path());
    }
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
    EXPECT_NE(status.message.find("Another program is using it."), std::string::npos)
        << status.message;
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
  // Stands in for the game's own save. If the fixture lacked this line, find would give npos and
  // replace would throw, so the test cannot go on with an unchanged text.
  games.replace(games.find(index), index.size(), "Screen Shot Index=29\r\n");
  FaultyFileSystem fs;
  int writes = 0;
  // Changes the file during the first attempt only, yet counts every flush, so the count at the
  // end is the number of attempts.
  fs.onFlush = [&] {
    if (writes++ == 0) WriteBytes(path, games);
  };
  ASSERT_TRUE(WriteProfileString(fs, file_, "Snaplore", "Album2Index", "4").ok);
  // Holds both changes, the game's 29 and the new section. That is possible only if the second
  // attempt started from the file as the game left it, not from the bytes read at first.
  EXPECT_TRUE(ReadBytes(path) == games + "[Snaplore]\r\nAlbum2Index=4\r\n");
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});

  // A file that changes under every attempt is left to the other program.
  FaultyFileSystem busy;
  // Counts the attempts and makes each content differ from the one before, so that no attempt
  // finds the file as it had read it.
  int n = 0;
  busy.onFlush = [&] { WriteBytes(path, games + ";" + std::to_string(n++) + "\r\n"); };
  const auto status = WriteProfileString(busy, file_, "Snaplore", "Album3Index", "1");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("changed it meanwhile"), std::string::npos) << status.message;
  // The last content written by the other program stands. After three attempts, say, n is 3 and
  // the file ends in ";2".
  EXPECT_TRUE(ReadBytes(path) == games + ";" + std::to_string(n - 1) + "\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

// The fixture already holds 0 for this key. Leaving the file alone spares it a needless
// replacement and a race with the game.
TEST_F(CrashSafeWrite, TheStoredValueWritesNothing) {
  FaultyFileSystem fs;
  ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "0").ok);
  EXPECT_TRUE(fs.steps.empty());
}

TEST_F(CrashSafeWrite, AReadOnlyFileIsNotReplaced) {
  const auto path = folder_.path() / "Morrowind.ini";
  // Write permission is taken from owner, group and others. On POSIX systems a rename asks for
  // rights on the folder and not on the file replaced, so without a check of its own the write
  // would go through.
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const auto status =
      WriteProfileString(SystemFileSystem(), file_, "General", "Screen Shot Index", "28");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("read-only"), std::string::npos) << status.message;
  EXPECT_TRUE(ReadBytes(path) == original_);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
  // Reads go on as before.
  EXPECT_EQ(ReadProfileString(SystemFileSystem(), file_, "General", "Screen Shot Base Name"),
            "ScreenShot");
}

// The rename puts a newly made file in place of the old one, with whatever permissions it was
// created with. The old ones survive only because they are copied before the rename.
TEST(FileLayer, AWriteKeepsTheFilesPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permissions";
#else
  TempFolder folder;
  const auto path = folder.path() / "Morrowind.ini";
  WriteBytes(path, "[s]\r\nk=1\r\n");
  // Narrower than the usual permissions of a new file, so a copy that was left out would show.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(
      WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "2").ok);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

// A rename onto the link would replace the link itself and leave the linked file with its old
// value. The write has to find the link's target and replace that.
TEST(FileLayer, ASettingsFileThatIsALinkStaysALink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links of POSIX systems";
#else
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "profiles");
  std::filesystem::create_directories(folder.path() / "game");
  WriteBytes(folder.path() / "profiles" / "Morrowind.ini", "[s]\r\nk=1\r\n");
  // A relative target is resolved from the folder of the link, so ".." leads from game up to the
  // common folder and down into profiles.
  std::filesystem::create_symlink("../profiles/Morrowind.ini",
                                  folder.path() / "game" / "Morrowind.ini");
  ASSERT_TRUE(
      WriteProfileString(SystemFileSystem(), folder.Path("\\game\\Morrowind.ini"), "s", "k", "2")
          .ok);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "game" / "Morrowind.ini"));
  EXPECT_EQ(ReadBytes(folder.path() / "profiles" / "Morrowind.ini"), "[s]\r\nk=2\r\n");
  // One entry means that no temporary file stayed beside the target, which is not the folder the
  // caller named.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "profiles"),
                          std::filesystem::directory_iterator()),
            1);
#endif
}

// A folder under the file's name exists but cannot be read. Taking that for a missing file would
// start a new one from nothing, so the write must fail, while a read falls back to its default of
// 5.
TEST(FileLayer, AFileThatCannotBeReadIsNotReplaced) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "Morrowind.ini");
  const auto status =
      WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "1");
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Morrowind.ini"));
  EXPECT_EQ(ReadProfileInt(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", 5), 5);
}

// The path on a line of its own, so that a notice never wraps inside a name.
TEST(FileLayer, MessagesNameTheFileAndTheReason) {
  EXPECT_EQ(DescribeFailure("write", "C:\\Games\\Morrowind.ini", IoResult::Fail(IoError::NoSpace)),
            "Cannot write\nC:\\Games\\Morrowind.ini\nThe disk is full.");
  EXPECT_EQ(DescribeFailure("read", "x", IoResult::Fail(IoError::Other, "Input/output error")),
            "Cannot read\nx\nThe system refused (Input/output error).");
}

#ifdef _WIN32
// The real file system, with a handle that holds the file the way the game holds
// it while writing (no sharing), released after a given time on a virtual clock.
class HeldFileSystem final : public FileSystem {
 public:
  HeldFileSystem(HANDLE held, std::chrono::milliseconds releaseAfter)
      : held_(held), releaseAfter_(releaseAfter) {}
  ~HeldFileSystem() override { Release(); }
  FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  IoResult Read(const std::string& p, std::string& b) override { return real_.Read(p, b); }
  IoResult Create(const std::string& p, std::unique_ptr<WritableFile>& f) override {
    return real_.Create(p, f);
  }
  IoResult CopyAttributes(const std::string& a, const std::string& b) override {
    return real_.CopyAttributes(a, b);
  }
  IoResult Rename(const std::string& a, const std::string& b) override {
    return real_.Rename(a, b);
  }
  IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point{} + slept;
  }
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

// The share mode 0 makes other attempts to open the file fail until the handle is closed.
// OPEN_EXISTING creates nothing, so a missing file gives INVALID_HANDLE_VALUE.
HANDLE Hold(const std::filesystem::path& p) {
  return ::CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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
    // The fallback of -1 tells a read that gave up from one that got the stored 3.
    EXPECT_EQ(ReadProfileInt(fs, file_, "General", "Screen Shot Index", -1), 3);
    EXPECT_GE(fs.slept, std::chrono::milliseconds(100));
  }
  {
    HeldFileSystem fs(Hold(path_), std::chrono::milliseconds(150));
    ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_GE(fs.slept, std::chrono::milliseconds(150));
  }
  // Read after the block has ended, so that no handle can still be in the way.
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=28\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

TEST_F(WindowsLocks, AFileHeldTooLongIsLeftAsItWas) {
  {
    HeldFileSystem fs(Hold(path_), std::chrono::hours(1));
    EXPECT_EQ(ReadProfileInt(fs, file_, "General", "Screen Shot Index", -1), -1);
    const auto status = WriteProfileString(fs, file_, "General", "Screen Shot Index", "28");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Another program is using it."), std::string::npos)
        << status.message;
  }
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=3\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}

// The replacement is a new file with attributes of its own, so without the copy the settings file
// would turn visible at its first write.
TEST(WindowsAttributes, AHiddenSettingsFileStaysHidden) {
  TempFolder folder;
  const auto path = folder.path() / "Morrowind.ini";
  WriteBytes(path, "[s]\r\nk=1\r\n");
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(
      WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "2").ok);
  const DWORD a = ::GetFileAttributesW(path.c_str());
  EXPECT_TRUE(a & FILE_ATTRIBUTE_HIDDEN);
  // The copy must not add a bit either. A failed query returns a value with all bits set, so this
  // line would catch that too.
  EXPECT_FALSE(a & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadBytes(path), "[s]\r\nk=2\r\n");
}

TEST_F(WindowsLocks, AFileHeldWhileItIsReplacedIsWaitedFor) {
  // The game opens the file between Snaplore's read and its rename.
  FaultyFileSystem probe;
  ASSERT_TRUE(ReplaceFileSafely(probe, file_, "x").ok);
  // The trial write left "x" behind, so the content goes back before the file is held.
  WriteBytes(path_, "[General]\r\nScreen Shot Index=3\r\n");
  HANDLE held = Hold(path_);
  // Without a valid handle nothing would hold the file, and the wait would not be tested.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HeldFileSystem fs(held, std::chrono::milliseconds(200));
  ASSERT_TRUE(ReplaceFileSafely(fs, file_, "[General]\r\nScreen Shot Index=4\r\n").ok);
  EXPECT_GE(fs.slept, std::chrono::milliseconds(200));
  EXPECT_EQ(ReadBytes(path_), "[General]\r\nScreen Shot Index=4\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
}
#endif

// --- Files that other programs use at the same moment -----------------------

TEST(TemporaryNames, EveryWriteTakesANameOfItsOwn) {
  // Two writers of one file must not share a temporary file, so the same path gives another name
  // on each call. The name begins with the full path, which keeps the file in the same folder and
  // the rename within one volume.
  const std::string a = TemporaryPathFor("C:\\Games\\Morrowind.ini");
  const std::string b = TemporaryPathFor("C:\\Games\\Morrowind.ini");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind("C:\\Games\\Morrowind.ini.snaplore-", 0), 0u) << a;
  EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
}

// Something planted under the very name that a write picks for its temporary
// file: the write passes the name over, and leaves what was there alone.
TEST_F(CrashSafeWrite, ANameTakenUnderTheWriteIsPassedOver) {
  struct Case {
    const char* what;
    bool link;  // a symbolic link to a file outside the folder, else a file
  };
  const Case cases[] = {{"a file planted under the name", false},
                        {"a link planted under the name", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (c.link) continue;  // links need rights that tests do not have on Windows
#endif
    WriteBytes(folder_.path() / "Morrowind.ini", original_);
    // Outside the game folder, so a write that followed the planted link would change the victim
    // there and be noticed.
    TempFolder elsewhere;
    const auto victim = elsewhere.path() / "victim";
    WriteBytes(victim, "victim's own bytes");
    std::vector<std::string> planted;
    FaultyFileSystem fs;
    fs.onCreate = [&](const std::string& temp) {
      // The second name is left free. Planting under each new name would let no attempt succeed.
      if (!planted.empty()) return;  // the first name only
      planted.push_back(temp);
      const auto at = FromUtf8(temp);
      if (c.link) std::filesystem::create_symlink(victim, at);
      else WriteBytes(at, "someone else's temporary file");
    };
    ASSERT_TRUE(WriteProfileString(fs, file_, "General", "Screen Shot Index", "28").ok);
    EXPECT_TRUE(ReadBytes(folder_.path() / "Morrowind.ini") == updated_);
    // If the planted link had been renamed into place, the settings file would now be a link to
    // the victim.
    EXPECT_FALSE(std::filesystem::is_symlink(folder_.path() / "Morrowind.ini"));
    EXPECT_EQ(ReadBytes(victim), "victim's own bytes");
    ASSERT_EQ(planted.size(), 1u);
    const auto at = FromUtf8(planted[0]);
    // is_symlink looks at the link itself, whereas exists follows it to its target, so either kind
    // of planted entry is found.
    EXPECT_TRUE(std::filesystem::is_symlink(at) || std::filesystem::exists(at))
        << "another's file was removed";
    if (!c.link) {
      EXPECT_EQ(ReadBytes(at), "someone else's temporary file");
    }
    // Removes the link and not its target, and leaves the folder as the next round expects it.
    std::filesystem::remove(at);
  }
}

// The game rewrites Morrowind.ini in place: it empties the file, then writes it.
// A rewriter here does so at a chosen step of a Snaplore write.
TEST_F(CrashSafeWrite, AFileRewrittenInPlaceIsNeverTakenEmpty) {
  const auto path = folder_.path() / "Morrowind.ini";
  std::string games = original_;
  const std::string index = "Screen Shot Index=0\r\n";
  games.replace(games.find(index), index.size(), "Screen Shot Index=29\r\n");
  // What a good write must end with: the game's new index and Snaplore's section together. The old
  // index would mean that the game's save was lost, a missing section that ours was.
  const std::string ours = games + "[Snaplore]\r\nAlbum2Index=4\r\n";
  // When the game finishes its save, seen from the write: while it pauses, as it makes its
  // temporary file, or as it flushes it. The last two leave the save cut short or not done at all.
  enum class Written { OnPause, OnCreate, OnFlush, HalfOnFlush, Never };
  struct Case {
    const char* what;
    bool emptyBeforeFirstRead;  // else emptied when the temporary file is made
    Written written;            // when the game's new content lands
    bool ok;
  };
  const Case cases[] = {
      {"emptied before the read, written during the pause", true, Written::OnPause, true},
      {"emptied before the read, written as the new file is made", true, Written::OnCreate, true},
      {"emptied before the read, written as the new file is flushed", true, Written::OnFlush, true},
      {"emptied as the new file is made, written as it is flushed", false, Written::OnFlush, true},
      {"emptied as the new file is made and left empty", false, Written::Never, false},
      {"emptied as the new file is made, left cut short", false, Written::HalfOnFlush, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, original_);
    FaultyFileSystem fs;
    bool emptied = false, written = false;
    // The hooks run again on each attempt, so the flag lets the file be emptied once only;
    // otherwise a later attempt would wipe the game's finished save.
    auto empty = [&] {
      if (!emptied) WriteBytes(path, ""), emptied = true;
    };
    // Waits until the file has been emptied, to keep the game's order of emptying first and
    // writing second, and then writes once.
    auto write = [&] {
      if (emptied && !written) WriteBytes(path, games), written = true;
    };
    auto writeHalf = [&] {
      // Of 21000 bytes the first 7000 would land. Such a file is not empty, so a check for zero
      // length alone would take it for whole.
      if (emptied && !written) WriteBytes(path, games.substr(0, games.size() / 3)), written = true;
    };
    // Runs ahead of the real read, so already the first read finds nothing in the file.
    if (c.emptyBeforeFirstRead) fs.onRead = empty;
    fs.onCreate = [&](const std::string&) {
      if (!c.emptyBeforeFirstRead) empty();
      if (c.written == Written::OnCreate) write();
    };
    // This hook fires only if the write pauses over the empty file. A write that took the
    // emptiness at its word would never let the game finish.
    if (c.written == Written::OnPause) fs.onSleep = write;
    if (c.written == Written::OnFlush) fs.onFlush = write;
    if (c.written == Written::HalfOnFlush) fs.onFlush = writeHalf;
    const auto status = WriteProfileString(fs, file_, "Snaplore", "Album2Index", "4");
    EXPECT_EQ(status.ok, c.ok) << status.message;
    const std::string now = ReadBytes(path);
    if (c.ok) {
      EXPECT_TRUE(now == ours) << now.size();
    } else {
      // Snaplore must leave the unfinished file as it stands, empty or cut short. Putting a new
      // file made from it in its place would turn a passing state into a lasting loss of settings.
      EXPECT_TRUE(now.size() < games.size() && now.find("[Snaplore]") == std::string::npos)
          << "the game's unfinished file was replaced by one made from it";
      EXPECT_NE(status.message.find("held settings a moment ago"), std::string::npos)
          << status.message;
    }
    EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Morrowind.ini"});
  }
}

// Here the write never saw any settings in the file, so it cannot tell an empty file from one
// caught in the middle of a save. It waits out the whole budget and then takes the file as empty.
TEST(FileLayer, AnEmptyFileThatStaysEmptyIsWrittenAfterAPause) {
  TempFolder folder;
  WriteBytes(folder.path() / "Morrowind.ini", "");
  FaultyFileSystem fs;
  ASSERT_TRUE(WriteProfileString(fs, folder.Path("\\Morrowind.ini"), "s", "k", "1").ok);
  EXPECT_EQ(ReadBytes(folder.path() / "Morrowind.ini"), "[s]\r\nk=1\r\n");
  EXPECT_GE(fs.slept, RetryPolicy{}.budget);
}

TEST(FileLayer, IdentityTellsOneStateOfAFileFromTheNext) {
  TempFolder folder;
  const auto path = folder.path() / "a";
  WriteBytes(path, "one");
  FileSystem& fs = SystemFileSystem();
  const std::string name = Utf8(path);
  const FileIdentity first = fs.Identify(name);
  ASSERT_TRUE(first.known && first.exists);
  EXPECT_EQ(first.size, 3u);
  // Asking twice without a change must give equal answers, or every write would believe that
  // another program had been at the file.
  EXPECT_EQ(fs.Identify(name), first);
  WriteBytes(path, "three");  // in place: the same file, another state
  const FileIdentity second = fs.Identify(name);
  EXPECT_TRUE(second.SameFile(first));
  // The content grows from 3 to 5 bytes, so the two states differ in size and the test does not
  // hang on how finely the file system keeps time.
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs.Identify(Utf8(folder.path() / "missing")).exists);
}

// A new file never replaces one that is there, whatever stands at its name.
TEST(FileLayer, ANewFileNeverReplacesAnything) {
  struct Case {
    const char* what;
    int taken;  // 0: the name is free, 1: a file holds it, 2: a link to a file, 3: a folder
  };
  const Case cases[] = {
      {"free name", 0}, {"a file there", 1}, {"a link there", 2}, {"a folder there", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (c.taken == 2) continue;
#endif
    TempFolder folder;
    const auto at = folder.path() / "copy.bmp";
    const auto other = folder.path() / "other";
    WriteBytes(other, "other");
    if (c.taken == 1) WriteBytes(at, "earlier copy");
    if (c.taken == 2) std::filesystem::create_symlink(other, at);
    if (c.taken == 3) std::filesystem::create_directory(at);
    const IoResult r = WriteNewFile(SystemFileSystem(), Utf8(at), "new bytes");
    EXPECT_EQ(r.ok(), c.taken == 0);
    if (c.taken != 0) {
      EXPECT_EQ(r.error, IoError::Exists);
    }
    if (c.taken == 0) {
      EXPECT_EQ(ReadBytes(at), "new bytes");
    }
    if (c.taken == 1) {
      EXPECT_EQ(ReadBytes(at), "earlier copy");
    }
    EXPECT_EQ(ReadBytes(other), "other");
    EXPECT_EQ(Listing(folder).size(), 2u);  // no temporary file left
    // A move onto a taken name fails the same way and keeps the file moved.
    if (c.taken != 0) {
      const auto from = folder.path() / "shot.bmp";
      WriteBytes(from, "shot");
      EXPECT_EQ(SystemFileSystem().MoveNoReplace(Utf8(from), Utf8(at)).error, IoError::Exists);
      EXPECT_EQ(ReadBytes(from), "shot");
    }
  }
}

// A file of `content` as a system layer reads it, at most `chunk` bytes a
// read; a read from byte `failAt` on fails. It checks that every read lands
// inside the buffer, and notes where the buffer was, the most bytes a read
// asked for and the most of the buffer that lay ahead of a read (cleared for
// it).
class ScriptedFile final : public ReadableFile {
 public:
  std::string content;
  std::uint64_t size = 0;  // as the system gives it
  std::size_t chunk = SIZE_MAX;
  std::size_t failAt = SIZE_MAX;
  const std::string* buffer = nullptr;
  std::size_t at = 0;
  std::size_t largestRoom = 0, largestAhead = 0;
  std::set<const char*> buffers;  // the buffer's place at every read

  std::uint64_t Size() const override { return size; }
  IoResult Read(char* to, std::size_t room, std::size_t& got) override {
    EXPECT_GT(room, 0u);
    EXPECT_GE(to, buffer->data());
    EXPECT_LE(to + room, buffer->data() + buffer->size());
    buffers.insert(buffer->data());
    largestRoom = std::max(largestRoom, room);
    largestAhead =
        std::max(largestAhead, static_cast<std::size_t>(buffer->data() + buffer->size() - to));
    if (at >= failAt) return IoResult::Fail(IoError::Other, "read failed");
    got = std::min({room, chunk, content.size() - at});
    std::copy_n(content.data() + at, got, to);
    at += got;
    return IoResult::Ok();
  }

  IoResult ReadAll(std::uint64_t limit, std::string& bytes, std::size_t piece) {
    buffer = &bytes;
    return ReadOpenFile(*this, bytes, limit, piece);
  }
};

// The read loop of every file layer: the whole file or the limit, whatever
// size the system gave, in as many reads as the system hands out, and a large
// file a piece at a time: no read asks for more than a piece, and no more than
// a piece of the buffer is cleared ahead of the bytes read.
TEST(ReadLoop, ReadsTheFileUpToTheLimitWhateverItsGivenSize) {
  struct Case {
    const char* what;
    std::size_t length;  // of the file
    std::uint64_t size;  // as the system gave it
    std::uint64_t limit;
    std::size_t chunk;  // bytes a read at most
    std::size_t piece;
    bool oneBuffer;  // read without growing the buffer once
  };
  const std::size_t whole = kReadPieceBytes;
  const Case cases[] = {
      {"the size as given, in one read", 100000, 100000, UINT64_MAX, SIZE_MAX, whole, true},
      {"the size as given, in short reads", 10000, 10000, UINT64_MAX, 7, whole, true},
      {"grown since its size was taken", 50000, 10, UINT64_MAX, SIZE_MAX, whole, false},
      {"shrunk since its size was taken", 10, 1000, UINT64_MAX, SIZE_MAX, whole, true},
      {"no size given", 9000, 0, UINT64_MAX, 1000, whole, false},
      {"empty", 0, 0, UINT64_MAX, SIZE_MAX, whole, true},
      {"cut at the limit", 5000, 5000, 100, SIZE_MAX, whole, true},
      {"cut at the limit, no size given", 5000, 0, 100, 30, whole, true},
      {"grown past the limit", 10000, 10, 3000, SIZE_MAX, whole, false},
      {"a limit of nothing", 5000, 5000, 0, SIZE_MAX, whole, true},
      {"in pieces", 100000, 100000, UINT64_MAX, SIZE_MAX, 4096, true},
      {"in pieces, short reads", 100000, 100000, UINT64_MAX, 1000, 4096, true},
      {"in pieces, no size given", 100000, 0, UINT64_MAX, SIZE_MAX, 4096, false},
      {"in pieces, grown since its size was taken", 100000, 5000, UINT64_MAX, SIZE_MAX, 4096,
       false},
      {"in pieces, cut at the limit", 100000, 100000, 50001, SIZE_MAX, 4096, true},
      {"in pieces of a byte", 300, 300, UINT64_MAX, SIZE_MAX, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFile file;
    for (std::size_t i = 0; i < c.length; ++i) file.content.push_back(static_cast<char>(i * 7));
    file.size = c.size;
    file.chunk = c.chunk;
    std::string bytes = "left from before";
    ASSERT_TRUE(file.ReadAll(c.limit, bytes, c.piece).ok());
    const std::size_t expected = std::min<std::uint64_t>(c.length, c.limit);
    EXPECT_EQ(bytes, file.content.substr(0, expected));
    if (c.oneBuffer) {
      EXPECT_EQ(file.buffers.size(), c.limit == 0 ? 0u : 1u);
    }
    EXPECT_EQ(file.at, expected);  // nothing read past the limit
    EXPECT_LE(file.largestRoom, c.piece);
    EXPECT_LE(file.largestAhead, c.piece);
  }
}

TEST(ReadLoop, AFailedReadGivesItsFailureAndNoBytes) {
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{6000}}) {
    SCOPED_TRACE(failAt);
    ScriptedFile file;
    file.content.assign(10000, 'x');
    file.size = 10000;
    file.chunk = 1000;
    file.failAt = failAt;
    std::string bytes = "left from before";
    const IoResult r = file.ReadAll(UINT64_MAX, bytes, kReadPieceBytes);
    EXPECT_EQ(r.error, IoError::Other);
    EXPECT_EQ(r.detail, "read failed");
    EXPECT_TRUE(bytes.empty());
  }
}

// A file system that reads files whole (as FaultyFileSystem does) serves an
// opened file and a part of a file from what it read, and its failures too.
TEST(FileLayer, AFileSystemThatReadsWholeFilesOpensThemToo) {
  TempFolder folder;
  std::string content;
  for (int i = 0; i < 3000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  WriteBytes(folder.path() / "shot.bmp", content);
  FaultyFileSystem fs;
  std::unique_ptr<ReadableFile> file;
  ASSERT_TRUE(fs.Open(folder.Path("\\shot.bmp"), file).ok());
  EXPECT_EQ(file->Size(), content.size());
  std::string bytes;
  ASSERT_TRUE(ReadOpenFile(*file, bytes, UINT64_MAX, 1000).ok());
  EXPECT_EQ(bytes, content);
  std::uint64_t size = 0;
  ASSERT_TRUE(fs.ReadPart(folder.Path("\\shot.bmp"), bytes, 100, size).ok());
  EXPECT_EQ(bytes, content.substr(0, 100));
  EXPECT_EQ(size, content.size());
  fs.lockedReads = 1;
  EXPECT_EQ(fs.Open(folder.Path("\\shot.bmp"), file).error, IoError::Locked);
  EXPECT_EQ(fs.Open(folder.Path("\\missing.bmp"), file).error, IoError::NotFound);
}

#ifndef _WIN32
// A pipe or a device where a file belongs is refused at once, without blocking
// on it or reading it for good.
TEST(FileLayer, OnlyRegularFilesAreRead) {
  struct Case {
    const char* what;
    bool fifo;  // else a link to /dev/zero
  };
  for (const Case c : {Case{"FIFO", true}, Case{"link to /dev/zero", false}}) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const auto path = folder.path() / "Morrowind.ini";
    if (c.fifo) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else std::filesystem::create_symlink("/dev/zero", path);
    std::string bytes;
    const IoResult r = SystemFileSystem().Read(Utf8(path), bytes);
    EXPECT_EQ(r.error, IoError::NotRegular);
    EXPECT_EQ(DescribeFailure("read", "x", r), "Cannot read\nx\nIt is not a regular file.");
    EXPECT_EQ(ReadProfileInt(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", 5), 5);
    const auto status =
        WriteProfileString(SystemFileSystem(), folder.Path("\\Morrowind.ini"), "s", "k", "1");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("not a regular file"), std::string::npos) << status.message;
    EXPECT_TRUE(c.fifo ? std::filesystem::is_fifo(path) : std::filesystem::is_symlink(path));
  }
}

// Pictures are replaced as files: a picture texture that is a link (as a mod
// manager's link folders make them) becomes a file, its link target untouched.
TEST(FileLayer, APictureThatIsALinkIsReplacedAsAFile) {
  TempFolder folder;
  const auto target = folder.path() / "managed.bmp";
  const auto texture = folder.path() / "kel_tx_photo_3.bmp";
  WriteBytes(target, "mod's texture");
  std::filesystem::create_symlink(target, texture);
  // Unlike WriteProfileString, which keeps a linked settings file a link, this call puts the new
  // file in the place of the link itself. A caller that wants the target replaced has to pass the
  // target's path.
  ASSERT_TRUE(ReplaceFileSafely(SystemFileSystem(), Utf8(texture), "BM new").ok);
  EXPECT_FALSE(std::filesystem::is_symlink(texture));
  EXPECT_EQ(ReadBytes(texture), "BM new");
  EXPECT_EQ(ReadBytes(target), "mod's texture");
}
#endif

// The reason of a failure about one file, taken back out of its sentence for
// a notice that names the file itself: only a sentence about that very file
// gives one.
TEST(PathSentence, TheReasonAboutAFileIsFoundOnlyForThatFile) {
  const std::string file = "/games/Morrowind/Morrowind.ini";
  struct Case {
    const char* what;
    std::string sentence;
    std::string reason;
  };
  const Case cases[] = {
      {"about the file", CannotSentence("write", file, "it is read-only"), "it is read-only."},
      {"written to", CannotSentence("write to", file, "Access denied"), "access denied."},
      {"about a file whose name begins alike", CannotSentence("write", file + ".tmp", "full"), ""},
      {"about its folder", CannotSentence("write", "/games/Morrowind", "full"), ""},
      {"with no reason", CannotSentence("write", file, ""), ""},
      {"no failure sentence", PathSentence("Looked in", file, "Nothing there."), ""},
      {"one line", "Cannot write " + file + ": it is read-only.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReasonAbout(c.sentence, file), c.reason);
  }
  EXPECT_EQ(AsSentence("it is read-only"), "It is read-only.");
  EXPECT_EQ(AsSentence("Done."), "Done.");
}

}  // namespace
