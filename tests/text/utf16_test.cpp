// The one UTF-8/UTF-16 conversion: well-formed text both ways, and the
// replacement of every ill-formed part by U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "text/utf16.h"

namespace snaplore::text {
namespace {

// One table row: the same text in both encodings, with what printed when a check fails. The texts
// are string objects and not pointers because they carry their length: the row with a NUL inside
// is three units long, and a bare pointer would end it after the "a".
struct Case {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

// Well formed: each converts to the other and back unchanged.
const Case kWellFormed[] = {
    {"empty", "", u""},
    {"ASCII", "Screen Shot 7.bmp", u"Screen Shot 7.bmp"},
    {"a NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two bytes", "Caf\xC3\xA9 \xC3\x9F", u"Caf\u00E9 \u00DF"},
    {"Cyrillic", "\xD0\x9C\xD0\xBE\xD1\x80", u"\u041C\u043E\u0440"},
    {"three bytes, last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"three bytes, first after them", "\xEE\x80\x80", u"\uE000"},
    {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD"},
    {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
    {"four bytes: a surrogate pair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
    {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"the first four-byte one", "\xF0\x90\x80\x80", u"\U00010000"},
};

TEST(Utf16, WellFormedTextConvertsBothWaysUnchanged) {
  // EXPECT_EQ does not stop the test, so one run reports each row that fails, in either direction.
  for (const Case& c : kWellFormed) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
  }
}

// Ill-formed UTF-8: one U+FFFD per maximal subpart, the rest kept.
const Case kIllFormedUtf8[] = {
    {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
    {"two continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
    {"C0 and C1 start only overlong forms", "\xC0\xAF\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"F5 and above start nothing", "\xF5\xFF", u"\uFFFD\uFFFD"},
    {"a cut two-byte sequence at the end", "ab\xC3", u"ab\uFFFD"},
    {"a cut three-byte sequence, then ASCII", "\xE2\x82x", u"\uFFFDx"},
    {"a cut four-byte sequence at the end", "\xF0\x9F\x93", u"\uFFFD"},
    {"a cut sequence before a good one", "\xE2\x82\xC3\xA9", u"\uFFFD\u00E9"},
    {"Latin-1 bytes of the game's code page", "Caf\xE9.bmp", u"Caf\uFFFD.bmp"},
};

TEST(Utf16, EachIllFormedPartOfUtf8BecomesOneReplacementCharacter) {
  // Checked one way only, since a replaced byte cannot be recovered from U+FFFD. In E2 82 C3 A9
  // the first two bytes are a valid start of a longer sequence and count as one part, then C3 A9
  // converts normally. In E0 80 AF the 80 may not follow E0, so each byte is a part of its own and
  // three U+FFFD come out.
  for (const Case& c : kIllFormedUtf8) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

struct Utf16Case {
  const char* what;
  std::u16string utf16;
  std::string utf8;
};

const Utf16Case kIllFormedUtf16[] = {
    {"a lone high surrogate at the end", u"a" + std::u16string(1, 0xD83D), "a\xEF\xBF\xBD"},
    {"a lone low surrogate", std::u16string(1, 0xDCA9) + u"b",
     "\xEF\xBF\xBD"
     "b"},
    {"a high surrogate before a letter", std::u16string{static_cast<char16_t>(0xD83D), u'x'},
     "\xEF\xBF\xBDx"},
    {"two high surrogates, then a pair",
     std::u16string{static_cast<char16_t>(0xD83D), static_cast<char16_t>(0xD83D),
                    static_cast<char16_t>(0xDCF7)},
     "\xEF\xBF\xBD\xF0\x9F\x93\xB7"},
    {"a low surrogate before a high one",
     std::u16string{static_cast<char16_t>(0xDCF7), static_cast<char16_t>(0xD83D)},
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

TEST(Utf16, EachUnpairedSurrogateBecomesOneReplacementCharacter) {
  for (const Utf16Case& c : kIllFormedUtf16) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

#ifdef _WIN32
// wchar_t is UTF-16 here: the wide forms give the same units.
TEST(Utf16, TheWideFormsAreTheSameConversion) {
  for (const Case& c : kWellFormed) {
    // Copying unit by unit is enough here, as wchar_t has 16 bits and a surrogate pair stays two
    // elements.
    EXPECT_EQ(Widen(c.utf8), std::wstring(c.utf16.begin(), c.utf16.end())) << c.what;
    EXPECT_EQ(Narrow(std::wstring(c.utf16.begin(), c.utf16.end())), c.utf8) << c.what;
  }
  for (const Case& c : kIllFormedUtf8) {
    EXPECT_EQ(Widen(c.utf8), std::wstring(c.utf16.begin(), c.utf16.end())) << c.what;
  }
}
#endif

}  // namespace
}  // namespace snaplore::text
