// Starting a program on Windows: CreateProcessW in a normal window with the focus,
// nothing waited for, both handles closed at once.
#include <windows.h>

#include <string>

#include "app/platform/program_start.h"

namespace snaplore::platform {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  }
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes - 1));
  return out;
}

// The system's own sentence for an error code, without the line break at its end.
std::string Reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text) reason = Utf8(text);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "the system gave error " + std::to_string(error);
  return reason;
}

class CreateProcessStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path, const std::string& folder) override {
    const std::wstring application = Wide(path);
    std::wstring workingFolder = Wide(folder);
    // The root of a drive comes as "C:"; alone that names the drive's current folder.
    if (!workingFolder.empty() && workingFolder.back() == L':') workingFolder += L'\\';
    // The command line names the program only, quoted, as a program started by
    // Explorer sees it; CreateProcessW may write into this buffer.
    std::wstring commandLine = L"\"" + application + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &started)) {
      return Status::Fail(Reason(GetLastError()));
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return Status::Ok();
  }
};

}  // namespace

std::unique_ptr<ProgramStarter> MakeSystemProgramStarter() {
  return std::make_unique<CreateProcessStarter>();
}

}  // namespace snaplore::platform
