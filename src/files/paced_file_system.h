#pragma once
// A file system that hands every read and write on to another in pieces: for
// file work that is to stop often, such as a conversion beside a game, whose
// thread gives way to the game's threads between two pieces. A single system
// call that copies megabytes holds its processor for milliseconds, and a
// thread that waits for that processor waits for all of them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "files/file_io.h"

namespace snaplore::files {

class PacedFileSystem final : public FileSystem {
 public:
  // Reads and writes go to inner at most `piece` (> 0) bytes a call; between()
  // runs after every piece read and between two pieces written. Everything else
  // goes to inner as it is.
  PacedFileSystem(FileSystem& inner, std::size_t piece, std::function<void()> between);

  FileInfo Stat(const std::string& path) override { return inner_.Stat(path); }
  IoResult Read(const std::string& path, std::string& bytes) override;
  IoResult Open(const std::string& path, std::unique_ptr<ReadableFile>& file) override;
  // The buffer grows by pieces too (ReadOpenFile).
  IoResult ReadPart(const std::string& path, std::string& bytes, std::uint64_t limit,
                    std::uint64_t& size) override;
  IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) override;
  IoResult CreateExclusive(const std::string& path, std::unique_ptr<WritableFile>& file) override;
  IoResult MoveNoReplace(const std::string& from, const std::string& to) override {
    return inner_.MoveNoReplace(from, to);
  }
  IoResult Link(const std::string& existing, const std::string& name) override {
    return inner_.Link(existing, name);
  }
  FileIdentity Identify(const std::string& path) override { return inner_.Identify(path); }
  IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    return inner_.CopyAttributes(from, to);
  }
  IoResult Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  IoResult Remove(const std::string& path) override { return inner_.Remove(path); }
  IoResult MakeFolder(const std::string& path) override { return inner_.MakeFolder(path); }
  std::string ReplacedPath(const std::string& path) override { return inner_.ReplacedPath(path); }
  std::chrono::steady_clock::time_point Now() override { return inner_.Now(); }
  void Sleep(std::chrono::milliseconds pause) override { inner_.Sleep(pause); }

 private:
  FileSystem& inner_;
  std::size_t piece_;
  std::function<void()> between_;
};

}  // namespace snaplore::files
