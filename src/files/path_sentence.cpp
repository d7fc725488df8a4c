#include "files/path_sentence.h"

namespace snaplore::files {

std::string PathSentence(std::string_view before, std::string_view path, std::string_view after) {
  std::string text(before);
  if (!text.empty()) text += '\n';
  text.append(path);
  if (!after.empty()) text.append("\n").append(after);
  return text;
}

std::string CannotSentence(std::string_view what, std::string_view path, std::string_view reason) {
  std::string after(reason);
  if (!after.empty() && after.front() >= 'a' && after.front() <= 'z')
    after.front() = static_cast<char>(after.front() - 'a' + 'A');
  if (!after.empty() && after.back() != '.') after += '.';
  return PathSentence(std::string("Cannot ").append(what), path, after);
}

std::string OnOneLine(std::string_view text) {
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (!piece.empty()) line.append(line.empty() ? "" : " ").append(piece);
    start = end + 1;
  }
  return line;
}

}  // namespace snaplore::files
