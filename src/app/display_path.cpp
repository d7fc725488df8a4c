#include "app/display_path.h"

namespace snaplore::app {

std::string WithSeparator(std::string_view path, char separator) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\' || c == '/') c = separator;
  }
  return out;
}

std::string ForDisplay(std::string_view path) { return WithSeparator(path, PlatformSeparator()); }

bool IsPathAlone(std::string_view line) {
  if (line.starts_with('/') || line.starts_with("\\\\")) return true;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return line.size() >= 3 && letter(line[0]) && line[1] == ':' &&
         (line[2] == '\\' || line[2] == '/');
}

}  // namespace snaplore::app
