#include "settings/profile.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "settings/profile_encoding.h"

namespace snaplore::settings::profile {
namespace {

// The white space of the platform's profile functions: tab, line feed, vertical
// tab, form feed, carriage return, DOS end-of-file (^Z) and space. The
// no-break space 0xA0 is not among them.
constexpr std::array<bool, 256> MakeBlankTable() {
  std::array<bool, 256> t{};
  for (int c = 0x09; c <= 0x0D; ++c) t[c] = true;
  t[0x1A] = true;
  t[0x20] = true;
  return t;
}

// Names match without regard to the case of the ASCII letters; other letters
// must be equal (as Wine's profile functions compare them).
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  return t;
}

constexpr std::array<bool, 256> kBlank = MakeBlankTable();
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// One line of the text: [begin, contentEnd) is its text, [contentEnd, end) its
// line ending (empty for a last line without one).
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
};

// Splits the text into lines in one pass. The next CR and the next LF are found
// with memchr and kept until the scan passes them, so every byte is looked at
// about twice, at memchr's speed, whatever the line endings.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : text_(text) {
    nextLf_ = Find('\n');
    nextCr_ = Find('\r');
  }

  bool Next(Line& line) {
    const std::size_t n = text_.size();
    if (pos_ >= n) return false;
    if (nextLf_ < pos_) nextLf_ = Find('\n');
    if (nextCr_ < pos_) nextCr_ = Find('\r');
    const std::size_t i = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
    line.begin = pos_;
    line.contentEnd = i;
    std::size_t end = i;
    if (i < n) end += (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? 2 : 1;
    line.end = end;
    pos_ = end;
    return true;
  }

 private:
  std::size_t Find(char c) const {
    const void* p = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text_.data()) : text_.size();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // The next LF and CR at or after pos_ once searched again (the text's size
  // when there is none).
  std::size_t nextLf_ = 0, nextCr_ = 0;
};

// Text up to its first NUL: the platform's names and values end there.
std::string_view CutAtNul(std::string_view s) {
  const void* nul = std::memchr(s.data(), '\0', s.size());
  if (!nul) return s;
  return s.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - s.data()));
}

// A key line, parsed. Offsets are into the whole text.
struct KeyLine {
  std::size_t nameBegin = 0, nameEnd = 0;  // name without blanks at its ends
  bool hasEquals = false;
  std::size_t valueBegin = 0, valueEnd = 0;  // value without blanks at its ends
};

enum class LineKind { Blank, Section, Key };

// Classifies one line. For a section, [nameBegin, nameEnd) of `key` holds the
// section name.
LineKind ParseLine(std::string_view text, const Line& line, KeyLine& out) {
  std::size_t b = line.begin, e = line.contentEnd;
  const auto* d = reinterpret_cast<const unsigned char*>(text.data());
  while (b < e && kBlank[d[b]]) ++b;
  while (e > b && kBlank[d[e - 1]]) --e;
  if (b == e) return LineKind::Blank;
  if (d[b] == '[') {
    std::size_t close = e - 1;
    while (close > b && d[close] != ']') --close;
    if (close > b) {
      std::size_t nb = b + 1, ne = close;
      while (nb < ne && kBlank[d[nb]]) ++nb;
      while (ne > nb && kBlank[d[ne - 1]]) --ne;
      out.nameBegin = nb;
      out.nameEnd = ne;
      return LineKind::Section;
    }
  }
  const void* eq = std::memchr(d + b, '=', e - b);
  if (eq) {
    std::size_t eqPos = static_cast<std::size_t>(static_cast<const unsigned char*>(eq) - d);
    std::size_t nameEnd = eqPos;
    while (nameEnd > b && kBlank[d[nameEnd - 1]]) --nameEnd;
    std::size_t valueBegin = eqPos + 1;
    while (valueBegin < e && kBlank[d[valueBegin]]) ++valueBegin;
    out.nameBegin = b;
    out.nameEnd = nameEnd;
    out.hasEquals = true;
    out.valueBegin = valueBegin;
    out.valueEnd = e;
  } else {
    out.nameBegin = b;
    out.nameEnd = e;
    out.hasEquals = false;
    out.valueBegin = out.valueEnd = e;
  }
  return LineKind::Key;
}

// Where a key is, or where it would go.
struct Location {
  bool sectionFound = false;
  bool keyFound = false;
  Line keyLine;
  KeyLine key;
  // End of the last non-blank line of the section (its header included), where a
  // new key line goes; and whether that line has a line ending.
  std::size_t insertAt = 0;
  bool insertAfterBreak = true;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
  Location loc;
  section = Trim(section);
  key = Trim(key);
  // The text before the first section header is the section with the empty name.
  bool inSection = section.empty();
  loc.sectionFound = inSection;
  LineScanner lines(text);
  Line line;
  KeyLine parsed;
  const auto* d = reinterpret_cast<const unsigned char*>(text.data());
  while (lines.Next(line)) {
    if (!inSection) {
      // Outside the section only headers matter.
      std::size_t b = line.begin;
      while (b < line.contentEnd && kBlank[d[b]]) ++b;
      if (b == line.contentEnd || d[b] != '[') continue;
    }
    const LineKind kind = ParseLine(text, line, parsed);
    if (kind == LineKind::Blank) continue;
    if (kind == LineKind::Section) {
      if (inSection) return loc;  // only the first section of the name counts
      std::string_view name =
          CutAtNul(text.substr(parsed.nameBegin, parsed.nameEnd - parsed.nameBegin));
      if (NamesEqual(name, section)) {
        inSection = true;
        loc.sectionFound = true;
        loc.insertAt = line.end;
        loc.insertAfterBreak = line.end > line.contentEnd;
      }
      continue;
    }
    if (!inSection) continue;
    loc.insertAt = line.end;
    loc.insertAfterBreak = line.end > line.contentEnd;
    if (loc.keyFound) continue;
    std::string_view name =
        CutAtNul(text.substr(parsed.nameBegin, parsed.nameEnd - parsed.nameBegin));
    if (NamesEqual(name, key)) {
      loc.keyFound = true;
      loc.keyLine = line;
      loc.key = parsed;
    }
  }
  return loc;
}

// The value as the platform's string read copies it into a buffer of
// bufferSize characters: enclosing quotes dropped, cut to bufferSize - 1.
std::string CopyEntry(std::string_view value, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  bool quoted = false;
  if (!value.empty() && (value.front() == '"' || value.front() == '\'') && value.size() > 1 &&
      value.back() == value.front()) {
    quoted = true;
    value.remove_prefix(1);
  }
  const std::size_t copied = value.size() < bufferSize - 1 ? value.size() : bufferSize - 1;
  std::string out(value.substr(0, copied));
  // The closing quote is dropped only when the whole value fitted the buffer.
  if (quoted && bufferSize >= value.size() && !out.empty()) out.pop_back();
  return out;
}

std::string_view LineEndingOf(std::string_view text) {
  const std::size_t i = text.find_first_of("\r\n");
  if (i == std::string_view::npos) return "\r\n";
  if (text[i] == '\n') return "\n";
  if (i + 1 < text.size() && text[i + 1] == '\n') return "\r\n";
  return "\r";
}

bool HoldsLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Status SetInText(std::string_view text, std::string_view section, std::string_view key,
                 std::string_view value, std::string& out) {
  const Location loc = Locate(text, section, key);
  if (loc.keyFound) {
    const KeyLine& k = loc.key;
    if (k.hasEquals && text.substr(k.valueBegin, k.valueEnd - k.valueBegin) == value) {
      out.assign(text);  // nothing to change
      return Status::Ok();
    }
    const std::size_t keep = k.hasEquals ? k.valueBegin : k.nameEnd;
    out.clear();
    out.reserve(text.size() + value.size() + 1);
    out.append(text.substr(0, keep));
    if (!k.hasEquals) out.push_back('=');
    out.append(value);
    // A key on a last line without a line ending gets one: such a line is what
    // a read of a file cut short finds, so a line that reads whole is a line
    // that was written whole.
    if (loc.keyLine.end == loc.keyLine.contentEnd && loc.keyLine.end == text.size()) {
      out.append(text.substr(loc.keyLine.contentEnd));
      out.append(LineEndingOf(text));
      return Status::Ok();
    }
    out.append(text.substr(loc.keyLine.contentEnd));
    return Status::Ok();
  }
  const std::string_view eol = LineEndingOf(text);
  out.clear();
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (loc.sectionFound) {
    out.append(text.substr(0, loc.insertAt));
    if (!loc.insertAfterBreak) out.append(eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(loc.insertAt));
    return Status::Ok();
  }
  out.append(text);
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(key).append("=").append(value).append(eol);
  return Status::Ok();
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && kBlank[static_cast<unsigned char>(s[b])]) ++b;
  return s.substr(b);
}

}  // namespace

bool IsBlank(unsigned char c) { return kBlank[c]; }
unsigned char FoldCase(unsigned char c) { return kFold[c]; }

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && kBlank[static_cast<unsigned char>(text[b])]) ++b;
  while (e > b && kBlank[static_cast<unsigned char>(text[e - 1])]) --e;
  return text.substr(b, e - b);
}

std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                      std::size_t bufferSize) {
  std::string decoded;
  const std::string_view text = DecodeProfileText(file, decoded);
  section = CutAtNul(section);
  key = CutAtNul(key);
  const Location loc = Locate(text, section, key);
  if (!loc.keyFound || !loc.key.hasEquals) return CopyEntry({}, bufferSize);
  const std::string_view value =
      CutAtNul(text.substr(loc.key.valueBegin, loc.key.valueEnd - loc.key.valueBegin));
  return CopyEntry(value, bufferSize);
}

KeyLineState LocateKeyLine(std::string_view file, std::string_view section, std::string_view key) {
  std::string decoded;
  const std::string_view text = DecodeProfileText(file, decoded);
  const Location loc = Locate(text, CutAtNul(section), CutAtNul(key));
  if (!loc.keyFound || !loc.key.hasEquals) return KeyLineState::Missing;
  return loc.keyLine.end > loc.keyLine.contentEnd ? KeyLineState::Whole
                                                  : KeyLineState::Unterminated;
}

int GetInt(std::string_view file, std::string_view section, std::string_view key,
           int defaultValue) {
  // The platform reads the value into a buffer of 30 characters first.
  const std::string text = GetString(file, section, key, 30);
  if (text.empty()) return defaultValue;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool minus = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    minus = text[i] == '-';
    ++i;
  }
  std::uint32_t base = 10;
  if (i + 1 < n && text[i] == '0') {
    if (text[i + 1] == 'b') base = 2;
    else if (text[i + 1] == 'o') base = 8;
    else if (text[i + 1] == 'x') base = 16;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'Z') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'z') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else break;
    if (digit >= base) break;
    total = total * base + digit;
  }
  if (minus) total = 0u - total;
  return static_cast<int>(total);
}

Status SetString(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view value, std::string& out) {
  if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(value)) {
    return Status::Fail("a line break or NUL character cannot be written into a settings file");
  }
  section = Trim(section);
  key = Trim(key);
  value = TrimLeft(value);
  if (key.empty()) return Status::Fail("a settings key needs a name");
  if (key.find('=') != std::string_view::npos || key.front() == '[') {
    return Status::Fail("the key name \"" + std::string(key) +
                        "\" cannot be written: it would not read back");
  }
  if (!IsUnicodeProfileText(file)) {
    std::string edited;
    if (Status s = SetInText(file, section, key, value, edited); !s) return s;
    // Text at the very start that looks like a byte-order mark would make the
    // platform read the whole file as Unicode.
    if (IsUnicodeProfileText(edited)) {
      return Status::Fail("the key name \"" + std::string(key) +
                          "\" cannot be written at the start of the file");
    }
    out = std::move(edited);
    return Status::Ok();
  }

  // A Unicode file: edit its Windows-1252 form, then put only the characters
  // that the edit changed back into the file, in its own encoding; every other
  // byte (characters outside the code page, broken sequences) stays as it is.
  std::string text;
  std::vector<std::size_t> starts;
  const std::size_t mark = DecodeProfileTextWithStarts(file, text, starts);
  std::string edited;
  if (Status s = SetInText(text, section, key, value, edited); !s) return s;
  std::size_t head = 0;
  while (head < text.size() && head < edited.size() && text[head] == edited[head]) ++head;
  std::size_t tail = 0;
  while (tail < text.size() - head && tail < edited.size() - head &&
         text[text.size() - 1 - tail] == edited[edited.size() - 1 - tail]) {
    ++tail;
  }
  std::string changed;
  if (!EncodeProfileTextLike(
          file, std::string_view(edited).substr(head, edited.size() - head - tail), changed)) {
    return Status::Fail("the value cannot be written into a Unicode settings file");
  }
  std::string result(file.substr(0, starts[head]));
  result.append(std::string_view(changed).substr(mark));
  result.append(file.substr(starts[text.size() - tail]));
  // The new file must read as the edit says.
  std::string check;
  if (DecodeProfileText(result, check) != std::string_view(edited)) {
    return Status::Fail("the value cannot be written into this Unicode settings file");
  }
  out = std::move(result);
  return Status::Ok();
}

}  // namespace snaplore::settings::profile
