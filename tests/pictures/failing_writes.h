#pragma once
// The real file system with one step of one file's replacement failing: the
// writing or the flushing of its temporary file (as on a full disk), or the
// rename of that file into place. Safe on the conversion's writing threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_io.h"

namespace snaplore::pictures::testing {

class FailingWrites final : public files::FileSystem {
 public:
  enum class At { Write, Flush, Rename };

  // target: the full path of the file whose replacement fails, as the program
  // builds it.
  FailingWrites(std::string target, At at) : target_(std::move(target)), at_(at) {}

  // Whether the step failed: a case whose step never came tests nothing.
  bool Failed() const { return failed_; }

  files::FileInfo Stat(const std::string& path) override { return real_.Stat(path); }
  files::IoResult Read(const std::string& path, std::string& bytes) override {
    return real_.Read(path, bytes);
  }
  files::IoResult ReadPart(const std::string& path, std::string& bytes, std::uint64_t limit,
                           std::uint64_t& size) override {
    return real_.ReadPart(path, bytes, limit, size);
  }
  files::IoResult Create(const std::string& path,
                         std::unique_ptr<files::WritableFile>& file) override {
    return Wrapped(path, real_.Create(path, file), file);
  }
  files::IoResult CreateExclusive(const std::string& path,
                                  std::unique_ptr<files::WritableFile>& file) override {
    return Wrapped(path, real_.CreateExclusive(path, file), file);
  }
  files::IoResult MoveNoReplace(const std::string& from, const std::string& to) override {
    return real_.MoveNoReplace(from, to);
  }
  files::IoResult Link(const std::string& existing, const std::string& name) override {
    return real_.Link(existing, name);
  }
  files::FileIdentity Identify(const std::string& path) override { return real_.Identify(path); }
  files::IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    return real_.CopyAttributes(from, to);
  }
  files::IoResult Rename(const std::string& from, const std::string& to) override {
    // The first rename of a temporary file over the target.
    if (at_ == At::Rename && to == target_ && IsTemporary(from) && !failed_.exchange(true))
      return files::IoResult::Fail(files::IoError::Other, "injected");
    return real_.Rename(from, to);
  }
  files::IoResult Remove(const std::string& path) override { return real_.Remove(path); }
  files::IoResult MakeFolder(const std::string& path) override { return real_.MakeFolder(path); }
  std::string ReplacedPath(const std::string& path) override { return real_.ReplacedPath(path); }
  std::chrono::steady_clock::time_point Now() override { return real_.Now(); }
  void Sleep(std::chrono::milliseconds pause) override { real_.Sleep(pause); }

 private:
  class File final : public files::WritableFile {
   public:
    File(FailingWrites& fs, std::unique_ptr<files::WritableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    files::IoResult Write(std::string_view bytes) override {
      if (fs_.at_ == At::Write) return fs_.Full();
      return inner_->Write(bytes);
    }
    files::IoResult Flush() override {
      if (fs_.at_ == At::Flush) return fs_.Full();
      return inner_->Flush();
    }
    files::IoResult Close() override { return inner_->Close(); }

   private:
    FailingWrites& fs_;
    std::unique_ptr<files::WritableFile> inner_;
  };

  bool IsTemporary(const std::string& path) const {
    return path.rfind(target_ + ".snaplore-", 0) == 0;
  }
  files::IoResult Full() {
    failed_ = true;
    return files::IoResult::Fail(files::IoError::NoSpace);
  }
  // A temporary file of the target's fails at its step.
  files::IoResult Wrapped(const std::string& path, files::IoResult made,
                          std::unique_ptr<files::WritableFile>& file) {
    if (made.ok() && at_ != At::Rename && IsTemporary(path))
      file = std::make_unique<File>(*this, std::move(file));
    return made;
  }

  files::FileSystem& real_ = files::SystemFileSystem();
  const std::string target_;
  const At at_;
  std::atomic<bool> failed_{false};
};

}  // namespace snaplore::pictures::testing
