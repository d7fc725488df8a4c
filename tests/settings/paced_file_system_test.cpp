// The paced file system: reads and writes reach the file system under it in
// pieces, with the call between them, and arrive whole.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/file_io.h"
#include "files/paced_file_system.h"
#include "test_support.h"

namespace {

using namespace snaplore::files;
using snaplore::settings::testing::ReadBytes;
using snaplore::settings::testing::TempFolder;
using snaplore::settings::testing::Utf8;
using snaplore::settings::testing::WriteBytes;

// The system's file system, noting every read and write that reaches it
// ("read", "write 1000") and every call between pieces ("between") in one log,
// and the most bytes that a read asked for; the write numbered failWrite fails.
class LoggingFileSystem final : public FileSystem {
 public:
  std::vector<std::string> log;
  std::size_t largestRead = 0;
  int failWrite = -1;

  FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  IoResult Read(const std::string& p, std::string& b) override { return real_.Read(p, b); }
  IoResult Open(const std::string& p, std::unique_ptr<ReadableFile>& file) override {
    std::unique_ptr<ReadableFile> inner;
    IoResult r = real_.Open(p, inner);
    if (r.ok()) file = std::make_unique<LoggedRead>(*this, std::move(inner));
    return r;
  }
  IoResult Create(const std::string& p, std::unique_ptr<WritableFile>& file) override {
    std::unique_ptr<WritableFile> inner;
    IoResult r = real_.Create(p, inner);
    if (r.ok()) file = std::make_unique<LoggedWrite>(*this, std::move(inner));
    return r;
  }
  IoResult CreateExclusive(const std::string& p, std::unique_ptr<WritableFile>& file) override {
    std::unique_ptr<WritableFile> inner;
    IoResult r = real_.CreateExclusive(p, inner);
    if (r.ok()) file = std::make_unique<LoggedWrite>(*this, std::move(inner));
    return r;
  }
  IoResult CopyAttributes(const std::string& a, const std::string& b) override {
    return real_.CopyAttributes(a, b);
  }
  IoResult Rename(const std::string& a, const std::string& b) override {
    return real_.Rename(a, b);
  }
  IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::chrono::steady_clock::time_point Now() override { return real_.Now(); }
  void Sleep(std::chrono::milliseconds pause) override { real_.Sleep(pause); }

 private:
  class LoggedRead final : public ReadableFile {
   public:
    LoggedRead(LoggingFileSystem& fs, std::unique_ptr<ReadableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    std::uint64_t Size() const override { return inner_->Size(); }
    IoResult Read(char* to, std::size_t room, std::size_t& got) override {
      fs_.log.push_back("read");
      fs_.largestRead = std::max(fs_.largestRead, room);
      return inner_->Read(to, room, got);
    }

   private:
    LoggingFileSystem& fs_;
    std::unique_ptr<ReadableFile> inner_;
  };
  class LoggedWrite final : public WritableFile {
   public:
    LoggedWrite(LoggingFileSystem& fs, std::unique_ptr<WritableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    IoResult Write(std::string_view bytes) override {
      const int number = fs_.writes_++;
      fs_.log.push_back("write " + std::to_string(bytes.size()));
      if (number == fs_.failWrite) return IoResult::Fail(IoError::NoSpace);
      return inner_->Write(bytes);
    }
    IoResult Flush() override { return inner_->Flush(); }
    IoResult Close() override { return inner_->Close(); }

   private:
    LoggingFileSystem& fs_;
    std::unique_ptr<WritableFile> inner_;
  };

  FileSystem& real_ = SystemFileSystem();
  int writes_ = 0;
};

std::string Content(std::size_t length) {
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s.push_back(static_cast<char>(i * 31 + 7));
  return s;
}

// What the log holds for a transfer of `length` bytes in pieces of 1000: each
// write but the first preceded by the call between pieces; each read that
// found bytes followed by it, and a last read that finds the file's end.
std::vector<std::string> Expected(const char* what, std::size_t length) {
  std::vector<std::string> log;
  const bool write = std::string(what) == "write";
  for (std::size_t at = 0; at < length; at += 1000) {
    if (write) {
      if (at > 0) log.push_back("between");
      log.push_back("write " + std::to_string(std::min<std::size_t>(1000, length - at)));
    } else {
      log.push_back("read");
      log.push_back("between");
    }
  }
  if (!write) log.push_back("read");
  return log;
}

TEST(PacedFileSystem, ReadsAndWritesGoInPiecesWithTheCallBetween) {
  for (const std::size_t length : {0, 1, 999, 1000, 1001, 3005}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    LoggingFileSystem logged;
    PacedFileSystem paced(logged, 1000, [&] { logged.log.push_back("between"); });
    const std::string content = Content(length);
    const std::string path = folder.Path("\\shot.bmp");

    ASSERT_TRUE(ReplaceFileSafely(paced, path, content).ok);
    EXPECT_EQ(ReadBytes(folder.path() / "shot.bmp"), content);
    EXPECT_EQ(logged.log, Expected("write", length));

    logged.log.clear();
    std::string bytes;
    ASSERT_TRUE(paced.Read(path, bytes).ok());
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(logged.log, Expected("read", length));
    EXPECT_LE(logged.largestRead, 1000u);
  }
}

TEST(PacedFileSystem, AFailedPieceEndsTheWrite) {
  TempFolder folder;
  LoggingFileSystem logged;
  logged.failWrite = 1;
  PacedFileSystem paced(logged, 1000, [&] { logged.log.push_back("between"); });
  WriteBytes(folder.path() / "shot.bmp", "before");
  const std::string path = folder.Path("\\shot.bmp");
  const snaplore::Status s = ReplaceFileSafely(paced, path, Content(5000));
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.message, DescribeFailure("write", path, IoResult::Fail(IoError::NoSpace)));
  EXPECT_EQ(logged.log, (std::vector<std::string>{"write 1000", "between", "write 1000"}));
  EXPECT_EQ(ReadBytes(folder.path() / "shot.bmp"), "before");
}

// The calls that carry no bytes reach the file system under it as they are,
// not the plain forms that FileSystem gives.
TEST(PacedFileSystem, TheOtherCallsAreTheFileSystemsOwn) {
  TempFolder folder;
  WriteBytes(folder.path() / "shot.bmp", "shot");
  FileSystem& real = SystemFileSystem();
  PacedFileSystem paced(real, 1000, [] {});
  const std::string path = folder.Path("\\shot.bmp");
  const FileIdentity id = paced.Identify(path);
  EXPECT_TRUE(id.known);
  EXPECT_EQ(id, real.Identify(path));
  ASSERT_TRUE(paced.Link(path, folder.Path("\\second.bmp")).ok());
  EXPECT_TRUE(real.Identify(folder.Path("\\second.bmp")).SameFile(id));
#ifndef _WIN32
  std::filesystem::create_symlink(folder.path() / "shot.bmp", folder.path() / "link.bmp");
  EXPECT_EQ(paced.ReplacedPath(folder.Path("\\link.bmp")),
            real.ReplacedPath(folder.Path("\\link.bmp")));
  EXPECT_NE(paced.ReplacedPath(folder.Path("\\link.bmp")), folder.Path("\\link.bmp"));
#endif
}

}  // namespace
