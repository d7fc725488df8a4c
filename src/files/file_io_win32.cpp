#include <windows.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "files/file_io.h"
#include "files/file_io_wide.h"

namespace snaplore::files {
namespace {

IoResult FromError(DWORD err) {
  IoError e = IoError::Other;
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: e = IoError::NotFound; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:  // also what a file held open by another program gives
    case ERROR_USER_MAPPED_FILE: e = IoError::Locked; break;
    case ERROR_WRITE_PROTECT: e = IoError::ReadOnly; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: e = IoError::NoSpace; break;
    case ERROR_DIRECTORY: e = IoError::IsFolder; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: e = IoError::Exists; break;
    default: break;
  }
  return IoResult::Fail(e, "system error " + std::to_string(err));
}

IoResult LastError() { return FromError(::GetLastError()); }

class Win32File final : public WritableFile {
 public:
  explicit Win32File(HANDLE h) : h_(h) {}
  ~Win32File() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  IoResult Write(std::string_view bytes) override {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!::WriteFile(h_, p, chunk, &written, nullptr)) return LastError();
      if (written == 0) return IoResult::Fail(IoError::NoSpace);
      p += written;
      left -= written;
    }
    return IoResult::Ok();
  }
  IoResult Flush() override {
    if (!::FlushFileBuffers(h_)) return LastError();
    return IoResult::Ok();
  }
  IoResult Close() override {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE && !::CloseHandle(h)) return LastError();
    return IoResult::Ok();
  }

 private:
  HANDLE h_;
};

class Win32ReadableFile final : public ReadableFile {
 public:
  Win32ReadableFile(HANDLE h, std::uint64_t size) : h_(h), size_(size) {}
  ~Win32ReadableFile() override { ::CloseHandle(h_); }
  Win32ReadableFile(const Win32ReadableFile&) = delete;
  Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;
  std::uint64_t Size() const override { return size_; }
  IoResult Read(char* to, std::size_t room, std::size_t& got) override {
    DWORD n = 0;
    const DWORD ask = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    if (!::ReadFile(h_, to, ask, &n, nullptr)) return LastError();
    got = n;
    return IoResult::Ok();
  }

 private:
  HANDLE h_;
  std::uint64_t size_;
};

// The path with its last name spelled as the existing file spells it, so that
// replacing "KEL_TX_PHOTO_7.BMP" keeps the name "kel_tx_photo_7.bmp".
std::wstring ExistingSpelling(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return path;
  ::FindClose(h);
  const std::size_t slash = path.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) +
         found.cFileName;
}

class Win32FileSystem final : public FileSystem {
 public:
  FileInfo Stat(const std::string& path) override {
    FileInfo info;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return info;
    const DWORD a = data.dwFileAttributes;
    info.folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.exists = !info.folder;
    info.readOnly = info.exists && (a & FILE_ATTRIBUTE_READONLY) != 0;
    // A symbolic link, and any other reparse point (a junction, the stand-in of
    // a file kept in the cloud): one attribute tells them all, at no cost.
    info.link = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The attributes ride along in the low bits, so that clearing read-only counts as a change.
    info.changed = static_cast<std::int64_t>(
        ((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime) ^
        (static_cast<std::uint64_t>(a) << 48));
    return info;
  }

  IoResult Read(const std::string& path, std::string& bytes) override {
    std::uint64_t size = 0;
    return ReadPart(path, bytes, UINT64_MAX, size);
  }

  IoResult Open(const std::string& path, std::unique_ptr<ReadableFile>& file) override {
    HANDLE h = ::CreateFileW(
        Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      // Opening a folder gives "access denied": not a lock to wait out.
      if (err == ERROR_ACCESS_DENIED) {
        const DWORD a = ::GetFileAttributesW(Widen(path).c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
          return IoResult::Fail(IoError::IsFolder);
        }
      }
      return FromError(err);
    }
    // Only a file on a disk: not a pipe, a console or a device.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
      ::CloseHandle(h);
      return IoResult::Fail(IoError::NotRegular);
    }
    LARGE_INTEGER large{};
    if (!::GetFileSizeEx(h, &large)) large.QuadPart = 0;
    file = std::make_unique<Win32ReadableFile>(h, static_cast<std::uint64_t>(large.QuadPart));
    return IoResult::Ok();
  }

  IoResult CreateExclusive(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    // CREATE_NEW fails on any name that exists, a link included, and so never
    // follows one.
    HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    file = std::make_unique<Win32File>(h);
    return IoResult::Ok();
  }

  IoResult MoveNoReplace(const std::string& from, const std::string& to) override {
    if (!::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH))
      return LastError();
    return IoResult::Ok();
  }

  IoResult Link(const std::string& existing, const std::string& name) override {
    if (!::CreateHardLinkW(Widen(name).c_str(), Widen(existing).c_str(), nullptr))
      return LastError();
    return IoResult::Ok();
  }

  FileIdentity Identify(const std::string& path) override {
    FileIdentity id;
    id.known = true;
    HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info)) {
      id.exists = true;
      id.device = info.dwVolumeSerialNumber;
      id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
      id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
      id.modified =
          static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                    info.ftLastWriteTime.dwLowDateTime);
    }
    ::CloseHandle(h);
    return id;
  }

  IoResult Create(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    const std::wstring wide = Widen(path);
    // A stale temporary file may carry attributes that forbid opening it.
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    file = std::make_unique<Win32File>(h);
    return IoResult::Ok();
  }

  IoResult CopyAttributes(const std::string& from, const std::string& to) override {
    const DWORD a = ::GetFileAttributesW(Widen(from).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return LastError();
    const DWORD kept = a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!::SetFileAttributesW(Widen(to).c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL)) {
      return LastError();
    }
    return IoResult::Ok();
  }

  IoResult Rename(const std::string& from, const std::string& to) override {
    if (!::MoveFileExW(Widen(from).c_str(), ExistingSpelling(Widen(to)).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError();
    }
    return IoResult::Ok();
  }

  IoResult Remove(const std::string& path) override {
    if (!::DeleteFileW(Widen(path).c_str())) return LastError();
    return IoResult::Ok();
  }

  IoResult MakeFolder(const std::string& path) override {
    if (!::CreateDirectoryW(Widen(path).c_str(), nullptr)) return LastError();
    return IoResult::Ok();
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  void Sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace snaplore::files
