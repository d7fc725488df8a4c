// The running processes from /proc.
//
// A process's name is its comm, the name that the kernel keeps for it: the file
// name of the program it runs, or the image name that Wine and Proton give a
// Windows program ("Morrowind.exe"). The kernel cuts comm to 15 characters, so a
// name of 15 characters may be the start of a longer one; the full name is then
// taken from the program path in cmdline (either separator, "/" or "\") or from
// /proc/PID/exe, whichever begins with the cut name. A process whose full name
// cannot be found is left out rather than reported under a cut name.
//
// Zombies (state Z) and dead processes (state X) have ended and are left out.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "app/platform/process_list.h"

namespace snaplore::platform {

namespace {

constexpr std::size_t kCommLimit = 15;  // TASK_COMM_LEN - 1

// Reads up to size bytes of a small /proc file; -1 when it cannot be opened or read.
ssize_t ReadSmallFile(const char* path, char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t total = 0;
  while (static_cast<std::size_t>(total) < size) {
    const ssize_t got = ::read(fd, buffer + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      total = -1;
      break;
    }
    if (got == 0) break;
    total += got;
  }
  ::close(fd);
  return total;
}

std::string_view BaseName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The full name of a process whose comm is exactly kCommLimit characters, or an
// empty view when none of the longer names begins with comm.
std::string_view FullName(const std::string& dir, std::string_view comm, std::string& storage) {
  char buffer[4096];
  const std::string cmdline = dir + "/cmdline";
  const ssize_t got = ReadSmallFile(cmdline.c_str(), buffer, sizeof buffer);
  if (got > 0) {
    const std::string_view all(buffer, static_cast<std::size_t>(got));
    const std::string_view program = BaseName(all.substr(0, all.find('\0')));
    if (program.size() >= comm.size() && program.substr(0, comm.size()) == comm) {
      storage.assign(program);
      return storage;
    }
  }
  const std::string exe = dir + "/exe";
  const ssize_t length = ::readlink(exe.c_str(), buffer, sizeof buffer);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    const std::string_view program = BaseName(std::string_view(buffer, length));
    if (program.size() >= comm.size() && program.substr(0, comm.size()) == comm) {
      storage.assign(program);
      return storage;
    }
  }
  return {};
}

bool IsProcessDirectory(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

class ProcProcessList final : public ProcessList {
 public:
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    std::string dir;
    std::string storage;
    while (const dirent* entry = ::readdir(proc)) {
      if (!IsProcessDirectory(entry->d_name)) continue;
      dir.assign("/proc/").append(entry->d_name);
      const std::string stat = dir + "/stat";
      char buffer[512];
      const ssize_t got = ReadSmallFile(stat.c_str(), buffer, sizeof buffer);
      if (got <= 0) continue;  // the process ended meanwhile
      // "pid (comm) S ...": comm may itself hold ") ", so the last ")" ends it.
      const std::string_view line(buffer, static_cast<std::size_t>(got));
      const std::size_t open = line.find('(');
      const std::size_t close = line.rfind(')');
      if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
          close + 2 >= line.size()) {
        continue;
      }
      const char state = line[close + 2];
      if (state == 'Z' || state == 'X' || state == 'x') continue;
      std::string_view name = line.substr(open + 1, close - open - 1);
      if (name.size() >= kCommLimit) {
        name = FullName(dir, name, storage);
        if (name.empty()) continue;
      }
      if (!visit(name)) break;
    }
    ::closedir(proc);
    return true;
  }
};

}  // namespace

std::unique_ptr<ProcessList> MakeSystemProcessList() {
  return std::make_unique<ProcProcessList>();
}

}  // namespace snaplore::platform
