#include "command_line.h"

#include <cstdio>

#include "files/path_sentence.h"
#include "game/game.h"
#include "settings/code_page.h"

namespace snaplore::tool {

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

bool ParsePositive(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1) return false;
  out = v;
  return true;
}

bool ParseAlbum(const std::string& text, int& album) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '4') return false;
  album = text[0] - '0';
  return true;
}

std::string NoSuchAlbum(const std::string& text) {
  return "there is no album \"" + text + "\": the albums are numbered 1 to 4";
}

std::string FileArgument(const game::Game& game, const std::string& arg) {
#ifdef _WIN32
  const std::string name = settings::CodePageToUtf8(arg);
  const bool absolute = (name.size() >= 2 && name[1] == ':') ||
                        (!name.empty() && (name[0] == '\\' || name[0] == '/'));
  const char separator = '\\';
#else
  const std::string& name = arg;
  const bool absolute = !name.empty() && name[0] == '/';
  const char separator = '/';
#endif
  if (absolute || name.empty()) return name;
  return game.folder + separator + name;
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

int Failure(const std::string& message) {
  // One line: a sentence that puts its paths on lines of their own is joined.
  std::fprintf(stderr, "snaplore-tool: %s\n", files::OnOneLine(message).c_str());
  return kFailed;
}

int WrongArguments(const std::string& message, const char* usage) {
  std::fprintf(stderr, "snaplore-tool: %s\n", message.c_str());
  std::fputs(usage, stderr);
  return kWrongArguments;
}

int Usage(const char* usage) {
  std::fputs(usage, stderr);
  return kWrongArguments;
}

int Help(const char* usage) {
  std::fputs(usage, stdout);
  return kDone;
}

}  // namespace snaplore::tool
