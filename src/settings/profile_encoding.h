#pragma once
// Text encodings of initialization files: Windows-1252 bytes (the game's own
// files), and the Unicode files that begin with a byte-order mark (UTF-8, UTF-16
// little or big endian), which the platform's profile functions read as Unicode.
#include <string>
#include <string_view>
#include <vector>

namespace snaplore::settings {

// The Unicode character of a Windows-1252 byte. The five bytes that the code
// page leaves undefined map to the control characters of the same number.
char32_t Cp1252ToUnicode(unsigned char c);
// The Windows-1252 byte of a character, or -1 when the code page has none.
int UnicodeToCp1252(char32_t c);
// Windows-1252 text as UTF-8.
std::string Cp1252ToUtf8(std::string_view text);

// True when the file text begins with a UTF-8 or UTF-16 byte-order mark.
bool IsUnicodeProfileText(std::string_view file);
// The text as Windows-1252 bytes, without its byte-order mark: the file itself
// when it has none, otherwise its characters decoded into storage (characters
// outside the code page and broken sequences become "?").
std::string_view DecodeProfileText(std::string_view file, std::string& storage);
// The same for a Unicode file, with where each character's bytes begin in
// file: starts has one entry per character of text and one more, the end of the
// last whole character. Gives the length of the byte-order mark (0: not a
// Unicode file, text and starts empty).
std::size_t DecodeProfileTextWithStarts(std::string_view file, std::string& text,
                                        std::vector<std::size_t>& starts);
// Encodes Windows-1252 text in the encoding of original, byte-order mark
// included. False when original is not a Unicode file.
bool EncodeProfileTextLike(std::string_view original, std::string_view text, std::string& out);

}  // namespace snaplore::settings
