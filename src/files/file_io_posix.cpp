#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "files/file_io.h"
#include "files/path_resolution.h"

namespace snaplore::files {
namespace {

IoResult FromErrno(int err) {
  IoError e = IoError::Other;
  switch (err) {
    case ENOENT:
    case ENOTDIR: e = IoError::NotFound; break;
    case EROFS: e = IoError::ReadOnly; break;
    case ENOSPC:
    case EDQUOT: e = IoError::NoSpace; break;
    case EISDIR: e = IoError::IsFolder; break;
    case EEXIST:
    case ELOOP: e = IoError::Exists; break;  // ELOOP: O_NOFOLLOW met a link
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: e = IoError::Locked; break;
    default: break;
  }
  return IoResult::Fail(e, std::strerror(err));
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a new name in the folder of path itself durable.
void SyncFolderOf(const std::string& path) {
  const int dir = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

class PosixFile final : public WritableFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  IoResult Write(std::string_view bytes) override {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return IoResult::Ok();
  }
  IoResult Flush() override {
    if (::fsync(fd_) != 0) return FromErrno(errno);
    return IoResult::Ok();
  }
  IoResult Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
    return IoResult::Ok();
  }

 private:
  int fd_;
};

class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixReadableFile() override { ::close(fd_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;
  std::uint64_t Size() const override { return size_; }
  IoResult Read(char* to, std::size_t room, std::size_t& got) override {
    for (;;) {
      const ssize_t n = ::read(fd_, to, room);
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return IoResult::Ok();
      }
      if (errno != EINTR) return FromErrno(errno);
    }
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class PosixFileSystem final : public FileSystem {
 public:
  FileInfo Stat(const std::string& path) override {
    FileInfo info;
    struct stat st;
    const std::string real = ResolveCasePath(path);
    // The name itself first: for anything but a link, the same answer as stat.
    if (::lstat(real.c_str(), &st) != 0) return info;
    if (S_ISLNK(st.st_mode)) {
      info.link = true;
      if (::stat(real.c_str(), &st) != 0) return info;  // a link that leads nowhere
    }
    info.exists = S_ISREG(st.st_mode);
    info.folder = S_ISDIR(st.st_mode);
    info.readOnly = info.exists && ((st.st_mode & 0222) == 0 || ::access(real.c_str(), W_OK) != 0);
    info.size = static_cast<std::uint64_t>(st.st_size);
    // The later of the content's and the inode's change: a chmod counts too.
    const auto ns = [](const struct timespec& t) {
      return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    info.changed = std::max(ns(st.st_mtim), ns(st.st_ctim));
    return info;
  }

  IoResult Read(const std::string& path, std::string& bytes) override {
    std::uint64_t size = 0;
    return ReadPart(path, bytes, UINT64_MAX, size);
  }

  IoResult Open(const std::string& path, std::unique_ptr<ReadableFile>& file) override {
    const std::string real = ResolveCasePath(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for good.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return FromErrno(err);
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      return IoResult::Fail(IoError::IsFolder);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return IoResult::Fail(IoError::NotRegular);
    }
    // A regular file never blocks; the flag is dropped for clarity all the same.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = std::make_unique<PosixReadableFile>(fd, static_cast<std::uint64_t>(st.st_size));
    return IoResult::Ok();
  }

  IoResult CreateExclusive(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    const std::string real = ResolveCasePath(path);
    const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return FromErrno(errno);
    file = std::make_unique<PosixFile>(fd);
    return IoResult::Ok();
  }

  IoResult MoveNoReplace(const std::string& from, const std::string& to) override {
    const std::string realFrom = ResolveCasePath(from);
    const std::string realTo = ResolveCasePath(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, realFrom.c_str(), AT_FDCWD, realTo.c_str(), RENAME_NOREPLACE) == 0) {
      SyncFolderOf(realTo);
      return IoResult::Ok();
    }
    if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
#endif
    // A second name that fails when taken, then the first name gone.
    if (::link(realFrom.c_str(), realTo.c_str()) != 0) return FromErrno(errno);
    (void)::unlink(realFrom.c_str());
    SyncFolderOf(realTo);
    return IoResult::Ok();
  }

  IoResult Link(const std::string& existing, const std::string& name) override {
    const std::string realExisting = ResolveCasePath(existing);
    const std::string realName = ResolveCasePath(name);
    if (::link(realExisting.c_str(), realName.c_str()) != 0) return FromErrno(errno);
    return IoResult::Ok();
  }

  FileIdentity Identify(const std::string& path) override {
    FileIdentity id;
    id.known = true;
    struct stat st;
    const std::string real = ResolveCasePath(path);
    if (::stat(real.c_str(), &st) != 0) return id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
  }

  IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    const std::string real = ResolveCasePath(path);
    const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FromErrno(errno);
    file = std::make_unique<PosixFile>(fd);
    return IoResult::Ok();
  }

  IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    struct stat st;
    const std::string realFrom = ResolveCasePath(from);
    if (::stat(realFrom.c_str(), &st) != 0) return FromErrno(errno);
    const std::string realTo = ResolveCasePath(to);
    if (::chmod(realTo.c_str(), st.st_mode & 07777) != 0) return FromErrno(errno);
    return IoResult::Ok();
  }

  IoResult Rename(const std::string& from, const std::string& to) override {
    const std::string realFrom = ResolveCasePath(from);
    const std::string realTo = ResolveCasePath(to);
    if (::rename(realFrom.c_str(), realTo.c_str()) != 0) return FromErrno(errno);
    SyncFolderOf(realTo);
    return IoResult::Ok();
  }

  IoResult Remove(const std::string& path) override {
    const std::string real = ResolveCasePath(path);
    if (::unlink(real.c_str()) != 0) return FromErrno(errno);
    return IoResult::Ok();
  }

  IoResult MakeFolder(const std::string& path) override {
    const std::string real = ResolveCasePath(path);
    if (::mkdir(real.c_str(), 0777) != 0) return FromErrno(errno);
    return IoResult::Ok();
  }

  std::string ReplacedPath(const std::string& path) override {
    const std::string real = ResolveCasePath(path);
    struct stat st;
    if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* target = ::realpath(real.c_str(), nullptr);
    if (!target) return path;  // a dangling link: replaced like a file
    std::string out(target);
    std::free(target);
    return out;
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  void Sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace snaplore::files
