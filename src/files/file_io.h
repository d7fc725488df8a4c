#pragma once
// The file layer under the settings file and the file services: a small set of
// file-system operations behind one interface, so that a test can fail or stop
// any single step, and the procedures built on it (crash-safe replace, reads and
// removals that wait out a short lock).
//
// Paths are UTF-8, with "\" or "/" as separators. The system implementation uses
// the wide-character calls on Windows; elsewhere it matches every component the
// way Wine does (the exact name if it exists, else one that differs only in
// letter case) and creates new names with the spelling asked for.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"

namespace snaplore::files {

enum class IoError {
  NoError,
  NotFound,    // the file or a folder on its way is missing
  Locked,      // another program holds the file just now: worth a retry
  ReadOnly,    // the file or the disk is write-protected
  NoSpace,     // the disk is full
  IsFolder,    // a folder stands where a file was expected
  NotRegular,  // a device, pipe, socket or the like stands where a file was expected
  Exists,      // an exclusive create or move found the name taken
  TooLarge,    // longer than the reader's bound
  Other,
};

struct IoResult {
  IoError error = IoError::NoError;
  std::string detail;  // the system's own words, for messages
  bool ok() const { return error == IoError::NoError; }
  static IoResult Ok() { return {}; }
  static IoResult Fail(IoError e, std::string why = {}) { return {e, std::move(why)}; }
};

struct FileInfo {
  bool exists = false;
  bool folder = false;
  bool readOnly =
      false;  // a file that may not be written (read-only attribute, no write permission)
  // The name is a symbolic link (on Windows, any reparse point), which the
  // other fields looked through: they describe the file it leads to (on
  // Windows, the link itself). Moving or removing the name moves or removes
  // the link, not its file.
  bool link = false;
  // The size in bytes and a stamp of the last change (content, and where the
  // system keeps one, attributes), in the system's own units: two looks at one
  // file that give the same pair saw it unchanged, as far as a cheap look can tell.
  std::uint64_t size = 0;
  std::int64_t changed = 0;
};

// What tells one file from another, and one state of a file from the next: the
// device and file number (volume serial and file index on Windows), the size and
// the modification time. known is false where the system gives no such answer.
struct FileIdentity {
  bool known = false;
  bool exists = false;
  std::uint64_t device = 0, index = 0, size = 0;
  std::int64_t modified = 0;  // nanoseconds, or 100-nanosecond units on Windows
  bool SameFile(const FileIdentity& o) const {
    return exists && o.exists && device == o.device && index == o.index;
  }
  bool operator==(const FileIdentity& o) const = default;
};

// A new file being written.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual IoResult Write(std::string_view bytes) = 0;
  virtual IoResult Flush() = 0;  // to the disk (fsync, FlushFileBuffers)
  virtual IoResult Close() = 0;
};

// A file open for reading, read on from its start.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's size on the handle when it was opened, 0 where the system gives
  // none. The file may have grown or shrunk since.
  virtual std::uint64_t Size() const = 0;
  // Reads at most room (> 0) bytes into to; got is 0 at the end of the file.
  virtual IoResult Read(char* to, std::size_t room, std::size_t& got) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual FileInfo Stat(const std::string& path) = 0;
  // Reads a regular file whole: anything else (a pipe, a device) is refused
  // without waiting for it (NotRegular).
  virtual IoResult Read(const std::string& path, std::string& bytes) = 0;
  // Opens a regular file for reading, refusing what Read refuses. Unless a
  // file system opens files itself, the file is read whole and read on from
  // memory.
  virtual IoResult Open(const std::string& path, std::unique_ptr<ReadableFile>& file);
  // Reads at most limit bytes of a file, as ReadOpenFile reads the opened file;
  // size gets the file's size on the opened handle, which may be larger than
  // what was read.
  virtual IoResult ReadPart(const std::string& path, std::string& bytes, std::uint64_t limit,
                            std::uint64_t& size);
  // Creates the file, or empties it when it exists, for writing.
  virtual IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) = 0;
  // Creates a new file for writing; a name that exists already, as a file, a
  // folder or a link (which is not followed), gives Exists.
  virtual IoResult CreateExclusive(const std::string& path, std::unique_ptr<WritableFile>& file) {
    if (Stat(path).exists || Stat(path).folder) return IoResult::Fail(IoError::Exists);
    return Create(path, file);
  }
  // Moves `from` to `to` only when `to` is free (Exists otherwise), in one step.
  virtual IoResult MoveNoReplace(const std::string& from, const std::string& to) {
    if (Stat(to).exists || Stat(to).folder) return IoResult::Fail(IoError::Exists);
    return Rename(from, to);
  }
  // Gives the file at existing a second name (a hard link), which must be
  // free. Where the file system has no such names, it fails.
  virtual IoResult Link(const std::string&, const std::string&) {
    return IoResult::Fail(IoError::Other, "no second names on this file system");
  }
  // The identity of the file at path as it is now (a link is followed).
  virtual FileIdentity Identify(const std::string&) { return {}; }
  // Gives `to` the permissions or attributes of `from` (read-only excepted).
  virtual IoResult CopyAttributes(const std::string& from, const std::string& to) = 0;
  // Renames `from` to `to` in one step, replacing a file at `to`.
  virtual IoResult Rename(const std::string& from, const std::string& to) = 0;
  virtual IoResult Remove(const std::string& path) = 0;
  virtual IoResult MakeFolder(const std::string& path) = 0;
  // The file that a write of path replaces: the path itself, or where a
  // symbolic link at path leads, so that the link stays a link.
  virtual std::string ReplacedPath(const std::string& path) { return path; }
  // The clock and the pause of the retries.
  virtual std::chrono::steady_clock::time_point Now() = 0;
  virtual void Sleep(std::chrono::milliseconds pause) = 0;
};

// The real file system of this computer.
FileSystem& SystemFileSystem();

// The most that ReadOpenFile asks of the system in one read, unless told.
inline constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20;

// Reads an open file on into bytes (emptied first) until its end or until limit
// bytes are read, at most `piece` (> 0) bytes a read. The file's size is a hint:
// storage for it and one byte more (so that the read that finds the end needs
// no more) is reserved at once where bytes has less, and bytes grows into it a
// piece at a time, each piece cleared just before it is read into, so that a
// large file is neither cleared nor copied in one long step. On a failure bytes
// is emptied and the failure returned.
IoResult ReadOpenFile(ReadableFile& file, std::string& bytes, std::uint64_t limit,
                      std::size_t piece = kReadPieceBytes);

// How long an operation waits out a locked file.
struct RetryPolicy {
  std::chrono::milliseconds budget{500};
  std::chrono::milliseconds pause{25};
  // A settings file that exists and stays empty through the budget is refused
  // instead of written: where the game may run, an empty file is the game's
  // rewrite in place caught between its emptying and its writing, and a new
  // file put in place then would lose every setting that the game writes next.
  bool emptyIsUnfinished = false;
};

// A temporary name for a replace of `path`: beside it, "<name>.snaplore-<tag>.tmp",
// with a tag drawn at random for every write, so that two writers never share
// one. It is created exclusively; a name that is taken is never opened.
std::string TemporaryPathFor(const std::string& path);

// The procedures on a FileSystem. Each waits out a lock for at most the policy's
// budget, measured on the file system's own clock.
Status ReadFileWaiting(FileSystem& fs, const std::string& path, std::string& bytes,
                       const RetryPolicy& policy = {});
// Writes bytes into a temporary file, flushes it and renames it over path. On
// any failure the file at path is unchanged and the temporary file is removed.
// A read-only file is not replaced. A link at path is replaced by the file.
Status ReplaceFileSafely(FileSystem& fs, const std::string& path, std::string_view bytes,
                         const RetryPolicy& policy = {});
// The same, for a new content made from the file's old one (a link at path is
// followed, and the file it leads to replaced): just before the rename, stillCurrent() tells
// whether the file is still as it was read. When it is not (another program wrote it meanwhile),
// nothing is replaced, the temporary file is removed and `superseded` is set, so the caller can
// make the content again from the file as it is now.
Status ReplaceFileIfUnchanged(FileSystem& fs, const std::string& path, std::string_view bytes,
                              const std::function<bool()>& stillCurrent, bool& superseded,
                              const RetryPolicy& policy = {});
// The replace of one file in two steps, so that two files can be replaced
// together: Write puts the new bytes into a temporary file beside path,
// complete (written, flushed, closed, with the old file's attributes), and
// PutInPlace renames it over path. The temporary file is removed on every
// failure, and when the replacement goes without having been put in place.
// A read-only file or a folder at path is refused before anything is written;
// a link at path is replaced by the file.
class StagedReplacement {
 public:
  StagedReplacement(FileSystem& fs, std::string path, const RetryPolicy& policy = {});
  ~StagedReplacement();
  StagedReplacement(const StagedReplacement&) = delete;
  StagedReplacement& operator=(const StagedReplacement&) = delete;

  const std::string& path() const { return path_; }
  Status Write(std::string_view bytes);
  // Waits out a lock on path for the policy's budget.
  Status PutInPlace();
  // Removes the temporary file, when there is one.
  void Discard();

 private:
  friend Status PutInPlaceTogether(StagedReplacement& first, StagedReplacement& second,
                                   std::string& failed);
  FileSystem& fs_;
  std::string path_;
  RetryPolicy policy_;
  std::string temp_;  // the temporary file while it is there
  bool written_ = false;
};

// Puts two written replacements in place, first and then second, or neither:
// when either rename fails, both temporary files are removed and both old
// files stay. Until the second is in place, the first's old file keeps a
// second name (FileSystem::Link) to be put back with; where the file system
// gives none, a failing second rename leaves the first replaced. A crash
// between the two renames leaves the first new beside the second old.
// failed receives the path of the one that failed.
Status PutInPlaceTogether(StagedReplacement& first, StagedReplacement& second, std::string& failed);

// Writes bytes into a new file at path, never replacing anything there: the
// bytes go to a temporary file first, which is then moved to path only when the
// name is free (Exists: the name is taken, and nothing was written).
IoResult WriteNewFile(FileSystem& fs, const std::string& path, std::string_view bytes);
Status CopyFileSafely(FileSystem& fs, const std::string& source, const std::string& destination,
                      const RetryPolicy& policy = {});
Status RemoveFileWaiting(FileSystem& fs, const std::string& path, const RetryPolicy& policy = {});
Status MakeFolderOn(FileSystem& fs, const std::string& path);

// The message of a failure: "Cannot <what>", the path and the reason, each on a
// line of its own (see path_sentence.h).
std::string DescribeFailure(std::string_view what, const std::string& path, const IoResult& r);

}  // namespace snaplore::files
