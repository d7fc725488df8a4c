#include "settings/profile_encoding.h"

#include <cstdint>
#include <vector>

#include "text/utf16.h"

namespace snaplore::settings {
namespace {

using text::AppendUtf8;

// Bytes 0x80 to 0x9F of Windows-1252; the rest equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

Encoding Detect(std::string_view f) {
  if (f.size() >= 3 && static_cast<unsigned char>(f[0]) == 0xEF &&
      static_cast<unsigned char>(f[1]) == 0xBB && static_cast<unsigned char>(f[2]) == 0xBF) {
    return Encoding::Utf8;
  }
  if (f.size() >= 2 && static_cast<unsigned char>(f[0]) == 0xFF &&
      static_cast<unsigned char>(f[1]) == 0xFE) {
    return Encoding::Utf16Le;
  }
  if (f.size() >= 2 && static_cast<unsigned char>(f[0]) == 0xFE &&
      static_cast<unsigned char>(f[1]) == 0xFF) {
    return Encoding::Utf16Be;
  }
  return Encoding::Ansi;
}

char ToCp1252OrQuestion(char32_t c) {
  const int b = UnicodeToCp1252(c);
  return b < 0 ? '?' : static_cast<char>(b);
}

// Each decoder records in starts, when given, where the bytes of every
// character it gives begin (relative to s), and s.size() or the end of the last
// whole unit at the end.
void DecodeUtf8(std::string_view s, std::string& out, std::vector<std::size_t>* starts = nullptr) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (starts) starts->push_back(i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    int len = 0;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, c = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, c = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, c = b0 & 0x07;
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (b & 0x3F);
    }
    if (ok && ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
               (len == 4 && (c < 0x10000 || c > 0x10FFFF)))) {
      ok = false;
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(ToCp1252OrQuestion(c));
    i += static_cast<std::size_t>(len);
  }
  if (starts) starts->push_back(n);
}

void DecodeUtf16(std::string_view s, bool bigEndian, std::string& out,
                 std::vector<std::size_t>* starts = nullptr) {
  const std::size_t units = s.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(s[2 * k]);
    const auto b = static_cast<unsigned char>(s[2 * k + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t k = 0; k < units; ++k) {
    if (starts) starts->push_back(2 * k);
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        out.push_back('?');
        ++k;
        continue;
      }
    }
    out.push_back(ToCp1252OrQuestion(u));
  }
  if (starts) starts->push_back(2 * units);
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

int UnicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return 0x80 + i;
  }
  return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

bool IsUnicodeProfileText(std::string_view file) { return Detect(file) != Encoding::Ansi; }

std::string_view DecodeProfileText(std::string_view file, std::string& storage) {
  switch (Detect(file)) {
    case Encoding::Ansi: return file;
    case Encoding::Utf8:
      storage.clear();
      DecodeUtf8(file.substr(3), storage);
      return storage;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      storage.clear();
      DecodeUtf16(file.substr(2), Detect(file) == Encoding::Utf16Be, storage);
      return storage;
  }
  return file;
}

std::size_t DecodeProfileTextWithStarts(std::string_view file, std::string& text,
                                        std::vector<std::size_t>& starts) {
  text.clear();
  starts.clear();
  const Encoding e = Detect(file);
  switch (e) {
    case Encoding::Ansi: return 0;
    case Encoding::Utf8:
      DecodeUtf8(file.substr(3), text, &starts);
      for (auto& at : starts) at += 3;
      return 3;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      DecodeUtf16(file.substr(2), e == Encoding::Utf16Be, text, &starts);
      for (auto& at : starts) at += 2;
      return 2;
  }
  return 0;
}

bool EncodeProfileTextLike(std::string_view original, std::string_view text, std::string& out) {
  const Encoding e = Detect(original);
  out.clear();
  switch (e) {
    case Encoding::Ansi: return false;
    case Encoding::Utf8:
      out.append("\xEF\xBB\xBF");
      for (const char ch : text) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(ch)));
      return true;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      out.append(e == Encoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF");
      for (const char ch : text) {
        const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(ch));
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
        if (e == Encoding::Utf16Le) out.push_back(lo), out.push_back(hi);
        else out.push_back(hi), out.push_back(lo);
      }
      return true;
  }
  return false;
}

}  // namespace snaplore::settings
