#include "files/file_io.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "files/path_sentence.h"

namespace snaplore::files {
namespace {

const char* Reason(IoError e) {
  switch (e) {
    case IoError::NoError: return "no error";
    case IoError::NotFound: return "it does not exist";
    case IoError::Locked: return "another program is using it";
    case IoError::ReadOnly: return "it is read-only";
    case IoError::NoSpace: return "the disk is full";
    case IoError::IsFolder: return "it is a folder";
    case IoError::NotRegular: return "it is not a regular file";
    case IoError::Exists: return "a file of that name exists";
    case IoError::TooLarge: return "it is too large";
    case IoError::Other: return "the system refused";
  }
  return "the system refused";
}

// Runs step until it succeeds, fails for another reason than a lock, or the
// policy's budget is spent.
template <class Step>
IoResult WaitingOutLocks(FileSystem& fs, const RetryPolicy& policy, Step step) {
  const auto deadline = fs.Now() + policy.budget;
  for (;;) {
    IoResult r = step();
    if (r.error != IoError::Locked || fs.Now() >= deadline) return r;
    fs.Sleep(policy.pause);
  }
}

}  // namespace

std::string DescribeFailure(std::string_view what, const std::string& path, const IoResult& r) {
  std::string reason = Reason(r.error);
  if (!r.detail.empty() && r.error == IoError::Other)
    reason.append(" (").append(r.detail).append(")");
  return CannotSentence(what, path, reason);
}

namespace {

// A file's bytes, read whole, read on from memory.
class BytesFile final : public ReadableFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  IoResult Read(char* to, std::size_t room, std::size_t& got) override {
    got = std::min(room, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, got, to);
    at_ += got;
    return IoResult::Ok();
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

IoResult FileSystem::Open(const std::string& path, std::unique_ptr<ReadableFile>& file) {
  std::string bytes;
  IoResult r = Read(path, bytes);
  if (r.ok()) file = std::make_unique<BytesFile>(std::move(bytes));
  return r;
}

IoResult FileSystem::ReadPart(const std::string& path, std::string& bytes, std::uint64_t limit,
                              std::uint64_t& size) {
  std::unique_ptr<ReadableFile> file;
  IoResult r = Open(path, file);
  if (!r.ok()) return r;
  size = file->Size();
  return ReadOpenFile(*file, bytes, limit);
}

IoResult ReadOpenFile(ReadableFile& file, std::string& bytes, std::uint64_t limit,
                      std::size_t piece) {
  const std::uint64_t size = file.Size();
  const std::uint64_t room =
      size > 0 ? std::min(limit, size + 1) : std::min<std::uint64_t>(limit, 4096);
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(room));  // nothing where bytes has that much
  std::size_t got = 0;
  while (got < limit) {
    if (got == bytes.size()) {
      // The next piece, inside the storage that bytes has where it has any
      // left; past it (the file grew), bytes grows as strings do.
      std::size_t next = static_cast<std::size_t>(std::min<std::uint64_t>(piece, limit - got));
      if (bytes.capacity() > got) next = std::min(next, bytes.capacity() - got);
      bytes.resize(got + next);
    }
    std::size_t n = 0;
    IoResult r = file.Read(bytes.data() + got, std::min(piece, bytes.size() - got), n);
    if (!r.ok()) {
      bytes.clear();
      return r;
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return IoResult::Ok();
}

std::string TemporaryPathFor(const std::string& path) {
  std::random_device entropy;
  const std::uint64_t tag = (std::uint64_t{entropy()} << 32) ^ entropy();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(tag));
  return path + ".snaplore-" + text + ".tmp";
}

namespace {

// A temporary file beside path, created exclusively under a fresh name (a name
// that is taken, by another writer or by a planted link, is passed over).
IoResult CreateTemporary(FileSystem& fs, const std::string& path, const RetryPolicy& policy,
                         std::string& temp, std::unique_ptr<WritableFile>& file) {
  constexpr int kNames = 8;
  IoResult r;
  for (int attempt = 0; attempt < kNames; ++attempt) {
    temp = TemporaryPathFor(path);
    r = WaitingOutLocks(fs, policy, [&] { return fs.CreateExclusive(temp, file); });
    if (r.error != IoError::Exists) break;
  }
  if (!r.ok()) temp.clear();  // nothing of ours to clean up
  return r;
}

IoResult WriteAll(WritableFile& file, std::string_view bytes) {
  IoResult r = file.Write(bytes);
  if (r.ok()) r = file.Flush();
  const IoResult closed = file.Close();
  return r.ok() ? closed : r;
}

Status Replace(FileSystem& fs, const std::string& asked, std::string_view bytes,
               const std::function<bool()>& stillCurrent, bool& superseded,
               const RetryPolicy& policy, bool followLink) {
  superseded = false;
  StagedReplacement staged(fs, followLink ? fs.ReplacedPath(asked) : asked, policy);
  if (Status s = staged.Write(bytes); !s) return s;
  if (stillCurrent && !stillCurrent()) {
    superseded = true;
    return Status::Fail(
        CannotSentence("write", staged.path(), "another program changed it meanwhile"));
  }
  return staged.PutInPlace();
}

}  // namespace

StagedReplacement::StagedReplacement(FileSystem& fs, std::string path, const RetryPolicy& policy)
    : fs_(fs), path_(std::move(path)), policy_(policy) {}

StagedReplacement::~StagedReplacement() { Discard(); }

void StagedReplacement::Discard() {
  if (!temp_.empty()) (void)fs_.Remove(temp_);  // only the temporary file this write made
  temp_.clear();
  written_ = false;
}

Status StagedReplacement::Write(std::string_view bytes) {
  Discard();
  const FileInfo target = fs_.Stat(path_);
  if (target.folder)
    return Status::Fail(DescribeFailure("write", path_, IoResult::Fail(IoError::IsFolder)));
  if (target.exists && target.readOnly) {
    return Status::Fail(DescribeFailure("write", path_, IoResult::Fail(IoError::ReadOnly)));
  }
  std::unique_ptr<WritableFile> file;
  IoResult r = CreateTemporary(fs_, path_, policy_, temp_, file);
  if (!r.ok()) {
    if (r.error == IoError::NotFound)
      return Status::Fail(CannotSentence("write", path_, "its folder does not exist"));
    return Status::Fail(DescribeFailure("write", path_, r));
  }
  r = WriteAll(*file, bytes);
  file.reset();
  if (r.ok() && target.exists) r = fs_.CopyAttributes(path_, temp_);
  if (!r.ok()) {
    Discard();
    return Status::Fail(DescribeFailure("write", path_, r));
  }
  written_ = true;
  return Status::Ok();
}

Status StagedReplacement::PutInPlace() {
  if (!written_) {
    return Status::Fail(CannotSentence("write", path_, "its new content has not been written"));
  }
  const IoResult r = WaitingOutLocks(fs_, policy_, [&] { return fs_.Rename(temp_, path_); });
  if (!r.ok()) {
    Discard();
    return Status::Fail(DescribeFailure("write", path_, r));
  }
  temp_.clear();
  written_ = false;
  return Status::Ok();
}

Status PutInPlaceTogether(StagedReplacement& first, StagedReplacement& second,
                          std::string& failed) {
  if (!first.written_ || !second.written_) {
    // Neither goes in place without the other.
    StagedReplacement& unwritten = first.written_ ? second : first;
    failed = unwritten.path_;
    Status s = unwritten.PutInPlace();
    first.Discard();
    second.Discard();
    return s;
  }
  FileSystem& fs = first.fs_;
  std::string kept;  // the first's old file under a second name, while there is one
  const auto dropKept = [&] {
    if (!kept.empty()) (void)fs.Remove(kept);
  };
  if (fs.Stat(first.path_).exists) {
    kept = TemporaryPathFor(first.path_);
    if (!fs.Link(first.path_, kept).ok()) kept.clear();
  }
  failed = first.path_;
  if (Status s = first.PutInPlace(); !s) {
    second.Discard();
    dropKept();
    return s;
  }
  failed = second.path_;
  if (Status s = second.PutInPlace(); !s) {
    // The first's old file back in its place, over its new one.
    if (!kept.empty() &&
        WaitingOutLocks(fs, first.policy_, [&] { return fs.Rename(kept, first.path_); }).ok()) {
      kept.clear();
    }
    dropKept();
    return s;
  }
  dropKept();
  return Status::Ok();
}

IoResult WriteNewFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
  if (fs.Stat(path).exists || fs.Stat(path).folder) return IoResult::Fail(IoError::Exists);
  std::string temp;
  std::unique_ptr<WritableFile> file;
  IoResult r = CreateTemporary(fs, path, {}, temp, file);
  if (!r.ok()) return r;
  r = WriteAll(*file, bytes);
  file.reset();
  if (r.ok()) r = fs.MoveNoReplace(temp, path);
  if (!r.ok()) (void)fs.Remove(temp);
  return r;
}

Status ReadFileWaiting(FileSystem& fs, const std::string& path, std::string& bytes,
                       const RetryPolicy& policy) {
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Read(path, bytes); });
  if (!r.ok()) {
    bytes.clear();
    return Status::Fail(DescribeFailure("read", path, r));
  }
  return Status::Ok();
}

Status ReplaceFileSafely(FileSystem& fs, const std::string& path, std::string_view bytes,
                         const RetryPolicy& policy) {
  bool superseded = false;
  return Replace(fs, path, bytes, nullptr, superseded, policy, false);
}

Status ReplaceFileIfUnchanged(FileSystem& fs, const std::string& path, std::string_view bytes,
                              const std::function<bool()>& stillCurrent, bool& superseded,
                              const RetryPolicy& policy) {
  return Replace(fs, path, bytes, stillCurrent, superseded, policy, true);
}

Status CopyFileSafely(FileSystem& fs, const std::string& source, const std::string& destination,
                      const RetryPolicy& policy) {
  const FileInfo info = fs.Stat(source);
  if (info.folder)
    return Status::Fail(DescribeFailure("copy", source, IoResult::Fail(IoError::IsFolder)));
  std::string bytes;
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Read(source, bytes); });
  if (!r.ok()) return Status::Fail(DescribeFailure("copy", source, r));
  return ReplaceFileSafely(fs, destination, bytes, policy);
}

Status RemoveFileWaiting(FileSystem& fs, const std::string& path, const RetryPolicy& policy) {
  const FileInfo info = fs.Stat(path);
  if (!info.exists)
    return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::NotFound)));
  if (info.folder)
    return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::IsFolder)));
  // A link's name goes whatever the file it leads to allows.
  if (info.readOnly && !info.link)
    return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::ReadOnly)));
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Remove(path); });
  if (!r.ok()) return Status::Fail(DescribeFailure("delete", path, r));
  return Status::Ok();
}

Status MakeFolderOn(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.Stat(path);
  if (info.folder) return Status::Ok();
  if (info.exists) {
    return Status::Fail(CannotSentence("create the folder", path, "a file of that name exists"));
  }
  const IoResult r = fs.MakeFolder(path);
  if (!r.ok()) {
    // Another program may have made it in the meantime.
    if (fs.Stat(path).folder) return Status::Ok();
    if (r.error == IoError::NotFound) {
      return Status::Fail(
          CannotSentence("create the folder", path, "its parent folder does not exist"));
    }
    return Status::Fail(DescribeFailure("create the folder", path, r));
  }
  return Status::Ok();
}

}  // namespace snaplore::files
