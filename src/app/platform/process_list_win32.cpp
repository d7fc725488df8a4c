// The running processes from a Toolhelp snapshot, released after every walk.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "app/platform/process_list.h"

namespace snaplore::platform {

namespace {

// UTF-8 of a NUL-ended wide name, into out.
void ToUtf8(const wchar_t* wide, std::string& out) {
  const int length = static_cast<int>(wcsnlen(wide, MAX_PATH));
  out.clear();
  if (length == 0) return;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  out.resize(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), bytes, nullptr, nullptr);
}

class ToolhelpProcessList final : public ProcessList {
 public:
  bool ForEachName(const std::function<bool(std::string_view)>& visit) override {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::string name;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      ToUtf8(entry.szExeFile, name);
      if (!visit(name)) break;
      entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return true;
  }
};

}  // namespace

std::unique_ptr<ProcessList> MakeSystemProcessList() {
  return std::make_unique<ToolhelpProcessList>();
}

}  // namespace snaplore::platform
