// snaplore-tool ini: the settings-file operations on any file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "settings/game.h"
#include "settings/settings_file.h"

namespace snaplore::tool {
namespace {

constexpr const char* kIniUsage =
    "usage: snaplore-tool ini get FILE SECTION KEY\n"
    "       snaplore-tool ini get-int FILE SECTION KEY DEFAULT\n"
    "       snaplore-tool ini set FILE SECTION KEY VALUE\n";

int Usage() {
  std::fputs(kIniUsage, stderr);
  return 2;
}

// A whole decimal integer of 32 bits, sign allowed.
bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool minus = false;
  if (text[0] == '-' || text[0] == '+') {
    minus = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (minus) v = -v;
  if (v < -2147483648LL || v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

// The file's path as the settings layer takes it (UTF-8). A Windows program's
// arguments come in the system code page; elsewhere they are UTF-8 already.
std::string FileArgument(const std::string& arg) {
#ifdef _WIN32
  return settings::CodePageToUtf8(arg);
#else
  return arg;
#endif
}

}  // namespace

int IniCommand(const settings::Game& game, const Args& given) {
  if (given.empty()) return Usage();
  Args args = given;
  if (args.size() > 1) args[1] = FileArgument(args[1]);
  const std::string& op = args[0];
  if (op == "get" && args.size() == 4) {
    const std::string value = settings::ReadProfileString(game.files, args[1], args[2], args[3]);
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  if (op == "get-int" && args.size() == 5) {
    int def = 0;
    if (!ParseInt(args[4], def)) return Usage();
    std::printf("%d\n", settings::ReadProfileInt(game.files, args[1], args[2], args[3], def));
    return 0;
  }
  if (op == "set" && args.size() == 5) {
    const Status s = settings::WriteProfileString(game.files, args[1], args[2], args[3], args[4]);
    if (!s) {
      std::fprintf(stderr, "snaplore-tool: %s\n", s.message.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}

}  // namespace snaplore::tool
