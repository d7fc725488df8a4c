#include "files/path_sentence.h"

namespace snaplore::files {

std::string PathSentence(std::string_view before, std::string_view path, std::string_view after) {
  std::string text(before);
  if (!text.empty()) text += '\n';
  text.append(path);
  if (!after.empty()) text.append("\n").append(after);
  return text;
}

std::string AsSentence(std::string_view reason) {
  std::string text(reason);
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string CannotSentence(std::string_view what, std::string_view path, std::string_view reason) {
  return PathSentence(std::string("Cannot ").append(what), path, AsSentence(reason));
}

std::string ReasonAbout(std::string_view sentence, std::string_view path) {
  // "Cannot <what>", the path, the reason: each on a line of its own.
  const std::size_t firstBreak = sentence.find('\n');
  if (!sentence.starts_with("Cannot ") || firstBreak == std::string_view::npos) return {};
  const std::string_view rest = sentence.substr(firstBreak + 1);
  if (!rest.starts_with(path) || rest.size() <= path.size() || rest[path.size()] != '\n') return {};
  std::string reason(rest.substr(path.size() + 1));
  if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z')
    reason.front() = static_cast<char>(reason.front() - 'A' + 'a');
  return reason;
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
