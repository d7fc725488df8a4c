#pragma once
// UTF-8 to UTF-16 and back, for the Windows calls and their wide strings.
//
// Text that is not well formed is never refused and never cut: each ill-formed
// part becomes U+FFFD REPLACEMENT CHARACTER, so that a name or a message always
// shows, with a mark where its bytes were wrong.
//   UTF-8 to UTF-16: one U+FFFD for each maximal subpart of an ill-formed
//   sequence (the longest start of a valid sequence, or else one byte), as
//   Unicode recommends; overlong forms, surrogates (ED A0..ED BF) and values
//   above U+10FFFF are ill-formed. The byte after a cut sequence starts anew.
//   UTF-16 to UTF-8: each unpaired surrogate becomes U+FFFD.
// A NUL is a character like any other; the length of a view is its size.
#include <string>
#include <string_view>

namespace snaplore::text {

// Appends code point c (a Unicode scalar value) to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The same with wchar_t, which is UTF-16 on Windows.
#if defined(_WIN32)
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
#endif

}  // namespace snaplore::text
