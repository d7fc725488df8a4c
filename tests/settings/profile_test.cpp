// The settings-file format: reads, integer reads and writes on file bytes.
//
// Every case carries the result that Wine's private-profile functions give on the
// same bytes. In the Windows build (run under Wine) each case also runs through
// GetPrivateProfileStringA / GetPrivateProfileIntA / WritePrivateProfileStringA,
// so the table is a differential test against the platform itself.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "settings/profile.h"
#include "settings/settings_file.h"
#include "test_support.h"

using namespace std::string_literals;
namespace profile = snaplore::settings::profile;
using namespace snaplore::settings::testing;

namespace {

#ifdef _WIN32
// The platform's own functions on a file with the given bytes. Every call gets a
// file of its own name, so that no cached copy of an earlier file can answer.
class Platform {
 public:
  std::string File(std::string_view bytes) {
    const std::string path = folder_.Path("\\case" + std::to_string(n_++) + ".ini");
    WriteBytes(snaplore::settings::testing::FromUtf8(path), bytes);
    return path;
  }
  static std::string GetString(const std::string& file, const std::string& section,
                               const std::string& key) {
    char buffer[256] = {};
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, 256, file.c_str());
    return std::string(buffer, n);
  }
  static int GetInt(const std::string& file, const std::string& section, const std::string& key,
                    int def) {
    return static_cast<int>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, file.c_str()));
  }
  // Every (section, key) that the platform lists, with the value it reads.
  struct Entry {
    std::string section, key, value;
    bool operator==(const Entry&) const = default;
  };
  static std::vector<Entry> Entries(const std::string& file) {
    std::vector<Entry> out;
    std::vector<char> names(1 << 16);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
    for (const char* s = names.data(); s < names.data() + n && *s; s += std::strlen(s) + 1) {
      std::vector<char> keys(1 << 16);
      const DWORD m = GetPrivateProfileStringA(s, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                                               file.c_str());
      for (const char* k = keys.data(); k < keys.data() + m && *k; k += std::strlen(k) + 1) {
        out.push_back({s, k, GetString(file, s, k)});
      }
    }
    return out;
  }
  static bool CodePageIs1252() { return GetACP() == 1252; }

 private:
  TempFolder folder_{"snaplore-profile"};
  int n_ = 0;
};
#endif

struct ReadCase {
  const char* name;
  std::string file;
  std::string section;
  std::string key;
  std::string expected;  // the string read with the 256-character buffer
};

const std::string k300(300, 'v');

std::vector<ReadCase> ReadCases() {
  return {
      {"plain", "[General]\r\nScreen Shot Index=12\r\n", "General", "Screen Shot Index", "12"},
      {"section case", "[GENERAL]\r\nk=1\r\n", "general", "k", "1"},
      {"key case", "[s]\r\nScreen Shot Base Name=Shot\r\n", "s", "SCREEN shot base NAME", "Shot"},
      {"accented letters are not folded", "[s]\r\n\xC9=1\r\n", "s", "\xE9", ""},
      {"accented letters equal", "[s\xE9]\r\n\xC9t\xE9=1\r\n", "s\xE9", "\xC9t\xE9", "1"},
      {"blanks around key and value", "[s]\r\n  \t k \t =  \t v w \t \r\n", "s", "k", "v w"},
      {"blanks asked for", "[s]\r\nk=1\r\n", " s\t", "\tk ", "1"},
      {"blanks inside brackets", "[ \tGeneral \t]\r\nk=1\r\n", "General", "k", "1"},
      {"blanks before header", "   [s]   \r\nk=1\r\n", "s", "k", "1"},
      {"inner blanks count", "[s]\r\nScreen  Shot=1\r\n", "s", "Screen Shot", ""},
      {"vertical tab form feed and ^Z are blanks", "[s]\r\n\x0B\x0C\x1Ak\x1A=\x0C v\x0B\r\n", "s", "k", "v"},
      {"no-break space is no blank", "[s]\r\nk=\xA0v\xA0\r\n", "s", "k", "\xA0v\xA0"},
      {"double quotes", "[s]\r\nk=\"a b\"\r\n", "s", "k", "a b"},
      {"single quotes", "[s]\r\nk='a b'\r\n", "s", "k", "a b"},
      {"quotes inside blanks", "[s]\r\nk=  \" a \"  \r\n", "s", "k", " a "},
      {"unequal quotes stay", "[s]\r\nk=\"a'\r\n", "s", "k", "\"a'"},
      {"lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\""},
      {"empty quotes", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
      {"quote only at start", "[s]\r\nk=\"abc\r\n", "s", "k", "\"abc"},
      {"duplicate key: first counts", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
      {"duplicate section: first counts", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "1"},
      {"key only in the second section of the name", "[s]\r\na=1\r\n[t]\r\n[s]\r\nb=2\r\n", "s", "b", ""},
      {"key line without = hides a later key", "[s]\r\nk\r\nk=5\r\n", "s", "k", ""},
      {"key line without = found as nothing", "[s]\r\n  k  \r\n", "s", "k", ""},
      {"comment lines are keys to the platform", "[s]\r\n;k=1\r\nk=2\r\n", "s", ";k", "1"},
      {"comment line does not hide a key", "[s]\r\n;k=1\r\nk=2\r\n", "s", "k", "2"},
      {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
      {"blank value", "[s]\r\nk=   \r\n", "s", "k", ""},
      {"second = belongs to the value", "[s]\r\nk = = v\r\n", "s", "k", "= v"},
      {"missing key", "[s]\r\nk=1\r\n", "s", "j", ""},
      {"missing section", "[s]\r\nk=1\r\n", "t", "k", ""},
      {"empty file", "", "s", "k", ""},
      {"key of another section", "[s]\r\n[t]\r\nk=1\r\n", "s", "k", ""},
      {"keys before the first section", "k=1\r\n[s]\r\nj=2\r\n", "", "k", "1"},
      {"unclosed header is a key of the section before", "[s\r\nk=5\r\n", "", "k", "5"},
      {"unclosed header: its key", "[t]\r\na=1\r\n[s\r\nk=5\r\n", "t", "k", "5"},
      {"lone [ line", "[s]\r\n[\r\nk=2\r\n", "s", "k", "2"},
      {"text after ]", "[s] trailing\r\nk=1\r\n", "s", "k", "1"},
      {"last ] ends the name", "[s]]\r\nk=1\r\n", "s]", "k", "1"},
      {"[] names the empty section, but the first one counts", "pre=1\r\n[]\r\nk=2\r\n", "", "k", ""},
      {"empty key name", "[s]\r\n=5\r\nk=1\r\n", "s", "", "5"},
      {"LF only", "[s]\nk=1\nj=2\n", "s", "j", "2"},
      {"CR only", "[s]\rk=1\rj=2\r", "s", "j", "2"},
      {"LF CR", "[s]\n\rk=1\n\r", "s", "k", "1"},
      {"no final line end", "[s]\r\nk=1", "s", "k", "1"},
      {"no final line end, blank", "[s]\r\nk=1 \t", "s", "k", "1"},
      {"NUL ends a value", "[s]\r\nk=1\0x\r\n"s, "s", "k", "1"},
      {"NUL ends a key name", "[s]\r\nb\0c=2\r\n"s, "s", "b", "2"},
      {"NUL ends a section name", "[s\0x]\r\na=1\r\n"s, "s", "a", "1"},
      {"NUL ends a name asked for", "[s]\r\nk=1\r\n", "s", "k\0x"s, "1"},
      {"NUL line", "[s]\r\n\0\r\nb=2\r\n"s, "s", "b", "2"},
      {"bytes above 0x7F", "[s]\r\nk=\x80\xE9\xFF\x81\r\n", "s", "k", "\x80\xE9\xFF\x81"},
      {"255 characters", "[s]\r\nk=" + std::string(255, 'x') + "\r\n", "s", "k", std::string(255, 'x')},
      {"256 characters cut to 255", "[s]\r\nk=" + std::string(256, 'x') + "\r\n", "s", "k", std::string(255, 'x')},
      {"300 characters cut to 255", "[s]\r\nk=" + std::string(300, 'y') + "z\r\n", "s", "k", std::string(255, 'y')},
      {"quoted 253", "[s]\r\nk=\"" + std::string(253, 'q') + "\"\r\n", "s", "k", std::string(253, 'q')},
      {"quoted 254", "[s]\r\nk=\"" + std::string(254, 'q') + "\"\r\n", "s", "k", std::string(254, 'q')},
      {"quoted 255 loses one more", "[s]\r\nk=\"" + std::string(255, 'q') + "\"\r\n", "s", "k", std::string(254, 'q')},
      {"quoted 256 keeps 255", "[s]\r\nk=\"" + std::string(256, 'q') + "\"\r\n", "s", "k", std::string(255, 'q')},
      {"long key line", "[s]\r\n" + k300 + "=x\r\nk=1\r\n", "s", k300, "x"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[s]\r\nk=\xC3\xA9\xE2\x82\xAC\xD0\x96\r\n", "s", "k", "\xE9\x80?"},
      {"UTF-8 broken sequence", "\xEF\xBB\xBF[s]\r\nk=\xC3\r\n", "s", "k", "?"},
      {"UTF-8 first section", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "1"},
      {"UTF-16 LE", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xE9\0\xAC\x20\x16\x04x\0\r\0\n\0"s, "s", "k", "\xE9\x80?x"},
      {"UTF-16 BE", "\xFE\xFF\0[\0s\0]\0\r\0\n\0k\0=\0\xE9\x20\xAC\0x\0\r\0\n"s, "s", "k", "\xE9\x80x"},
      {"UTF-16 LE section name", "\xFF\xFE[\0G\0r\0\xFC\0\xDF\0]\0\r\0\n\0k\0=\0" "2\0"s, "Gr\xFC\xDF", "k", "2"},
      {"Morrowind lines", "[Game Files]\r\nGameFile0=Morrowind.esm\r\nGameFile1=Tribunal.esm\r\n\r\n\r\n[Archives]\r\nArchive 0=Tribunal.bsa\r\n",
       "Game Files", "GameFile1", "Tribunal.esm"},
  };
}

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, StringReadGivesThePlatformsResult) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(Show(profile::GetString(c.file, c.section, c.key)), Show(c.expected)) << Show(c.file);
#ifdef _WIN32
  if (!Platform::CodePageIs1252()) GTEST_SKIP() << "the platform's code page is not Windows-1252";
  Platform platform;
  EXPECT_EQ(Show(Platform::GetString(platform.File(c.file), c.section, c.key)), Show(c.expected))
      << "the platform disagrees with the table on " << Show(c.file);
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, ::testing::ValuesIn(ReadCases()),
                         [](const auto& testCase) {
                           std::string n;
                           for (char ch : std::string(testCase.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n + "_" + std::to_string(testCase.index);
                         });

struct IntCase {
  std::string value;  // of the key k in section s; "<none>" for a missing key
  int defaultValue;
  int expected;
};

std::vector<IntCase> IntCases() {
  return {
      {"12", 77, 12},          {"0", 77, 0},           {"-5", 77, -5},          {"+5", 77, 5},
      {" 12", 77, 12},         {"12abc", 77, 12},      {"1e3", 77, 1},          {"abc", 77, 0},
      {"", 77, 77},            {"\"\"", 77, 77},       {"<none>", 77, 77},      {"<none>", 0, 0},
      {"'7'", 77, 7},          {"\"-3\"", 77, -3},     {"- 5", 77, 0},          {"--5", 77, 0},
      {"+-1", 77, 0},          {"08", 77, 8},          {"0x10", 77, 16},        {"0X10", 77, 0},
      {"-0x10", 77, -16},      {"0x-10", 77, 0},       {"0x", 77, 0},           {"0b101", 77, 5},
      {"0o17", 77, 15},        {"0xFFFFFFFFF", 77, -1},
      {"2147483647", 77, 2147483647},  {"2147483648", 77, -2147483647 - 1},
      {"-2147483649", 77, 2147483647}, {"4294967297", 77, 1},  {"99999999999", 77, 1215752191},
      // Only the first 29 characters count (the platform reads into 30).
      {"12345678901234567890123456789012", 77, 1849262357},
      {"\"12345678901234567890123456789\"", 77, -1103563954},
      {"\x01" "5", 77, 5},     {"\x7F" "5", 77, 0},    {"\xA0" "5", 77, 0},
  };
}

class IntTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntTable, IntegerReadGivesThePlatformsResult) {
  const IntCase& c = GetParam();
  const std::string file = c.value == "<none>" ? "[s]\r\nj=1\r\n" : "[s]\r\nk=" + c.value + "\r\n";
  EXPECT_EQ(profile::GetInt(file, "s", "k", c.defaultValue), c.expected) << Show(c.value);
#ifdef _WIN32
  Platform platform;
  EXPECT_EQ(Platform::GetInt(platform.File(file), "s", "k", c.defaultValue), c.expected)
      << "the platform disagrees with the table on " << Show(c.value);
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, IntTable, ::testing::ValuesIn(IntCases()));

TEST(IntRead, MissingSectionAndFileGiveTheDefault) {
  EXPECT_EQ(profile::GetInt("[s]\r\nk=1\r\n", "t", "k", -9), -9);
  EXPECT_EQ(profile::GetInt("", "s", "k", 3), 3);
}

TEST(MissingFile, ReadsAsDefaults) {
  TempFolder folder;
  const std::string missing = folder.Path("\\Morrowind.ini");
  EXPECT_EQ(snaplore::settings::ReadProfileString(snaplore::settings::SystemFileSystem(), missing, "General", "Screen Shot Base Name"), "");
  EXPECT_EQ(snaplore::settings::ReadProfileInt(snaplore::settings::SystemFileSystem(), missing, "General", "Screen Shot Index", 11), 11);
  EXPECT_EQ(snaplore::settings::ReadProfileInt(snaplore::settings::SystemFileSystem(), missing, "Snaplore", "EverRun", 0), 0);
#ifdef _WIN32
  EXPECT_EQ(Platform::GetString(missing, "General", "Screen Shot Base Name"), "");
  EXPECT_EQ(Platform::GetInt(missing, "General", "Screen Shot Index", 11), 11);
#endif
}

struct WriteCase {
  const char* name;
  std::string file;
  std::string section, key, value;
  std::string expected;   // the file after the write
  std::string readBack;   // what a read of the key gives afterwards
};

std::vector<WriteCase> WriteCases() {
  return {
      {"replace value", "[General]\r\nScreen Shot Index=3\r\nX=1\r\n", "General", "Screen Shot Index", "28",
       "[General]\r\nScreen Shot Index=28\r\nX=1\r\n", "28"},
      {"key keeps its spelling and spacing", "[s]\r\n  SCREEN shot  =  3   \r\n", "S", "screen shot", "4",
       "[s]\r\n  SCREEN shot  =  4\r\n", "4"},
      {"line keeps its LF", "[s]\r\nk=1\nj=2\r\n", "s", "k", "22", "[s]\r\nk=22\nj=2\r\n", "22"},
      {"last line without line end", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2", "2"},
      {"empty value keeps the key", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n", ""},
      {"value into an empty one", "[s]\r\nk=\r\n", "s", "k", "1", "[s]\r\nk=1\r\n", "1"},
      {"key line without =", "[s]\r\n  k  \r\nj=1\r\n", "s", "k", "5", "[s]\r\n  k=5\r\nj=1\r\n", "5"},
      {"first of duplicate keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "K", "3", "[s]\r\nk=3\r\nk=2\r\n", "3"},
      {"first of duplicate sections", "[s]\r\na=1\r\n\r\n[t]\r\n[s]\r\nk=2\r\n", "s", "k", "3",
       "[s]\r\na=1\r\nk=3\r\n\r\n[t]\r\n[s]\r\nk=2\r\n", "3"},
      {"new key after the last line, before blank lines", "[s]\r\na=1\r\n;note\r\n\r\n\r\n[t]\r\n", "s", "k", "v",
       "[s]\r\na=1\r\n;note\r\nk=v\r\n\r\n\r\n[t]\r\n", "v"},
      {"new key into an empty section", "[s]\r\n\r\n[t]\r\n", "s", "k", "v", "[s]\r\nk=v\r\n\r\n[t]\r\n", "v"},
      {"new key at the end without line end", "[s]\r\na=1", "s", "k", "v", "[s]\r\na=1\r\nk=v\r\n", "v"},
      {"new key after a header without line end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n", "v"},
      {"new key in an LF file", "[s]\na=1\n", "s", "k", "v", "[s]\na=1\nk=v\n", "v"},
      {"new key in a CR file", "[s]\ra=1\r", "s", "k", "v", "[s]\ra=1\rk=v\r", "v"},
      {"new section", "[s]\r\na=1\r\n", "Snaplore", "EverRun", "1", "[s]\r\na=1\r\n[Snaplore]\r\nEverRun=1\r\n", "1"},
      {"new section in an LF file", "[s]\na=1\n\n", "t", "k", "1", "[s]\na=1\n\n[t]\nk=1\n", "1"},
      {"new section after a last line without end", "[s]\na=1", "t", "k", "1", "[s]\na=1\n[t]\nk=1\n", "1"},
      {"new file", "", "General", "Screen Shot Enable", "1", "[General]\r\nScreen Shot Enable=1\r\n", "1"},
      {"names are written without their blanks", "", " s ", " k ", "1", "[s]\r\nk=1\r\n", "1"},
      {"leading blanks of the value are dropped", "[s]\r\nk=1\r\n", "s", "k", "  \t2  ", "[s]\r\nk=2  \r\n", "2"},
      {"the same value writes nothing", "[s]\r\nk = 7\r\n", "s", "k", "7", "[s]\r\nk = 7\r\n", "7"},
      {"negative number", "[s]\r\nk=1\r\n", "s", "k", "-25", "[s]\r\nk=-25\r\n", "-25"},
      {"bytes above 0x7F", "[s]\r\n;\xE9t\xE9\r\nk=1\r\n", "s", "k", "\xC4\x80", "[s]\r\n;\xE9t\xE9\r\nk=\xC4\x80\r\n", "\xC4\x80"},
      {"quoted value reads without quotes", "[s]\r\n", "s", "k", "\"x\"", "[s]\r\nk=\"x\"\r\n", "x"},
      {"long value reads cut", "[s]\r\n", "s", "k", std::string(300, 'l'), "[s]\r\nk=" + std::string(300, 'l') + "\r\n",
       std::string(255, 'l')},
      {"keys before the first section", "a=1\r\n[s]\r\n", "", "k", "2", "a=1\r\nk=2\r\n[s]\r\n", "2"},
      {"a key that the game takes for a comment", "[s]\r\n;k=1\r\n", "s", ";k", "2", "[s]\r\n;k=2\r\n", "2"},
      {"UTF-8 file stays UTF-8", "\xEF\xBB\xBF[s]\r\n;\xC3\xA9\r\nk=1\r\n", "s", "k", "\xE9", "\xEF\xBB\xBF[s]\r\n;\xC3\xA9\r\nk=\xC3\xA9\r\n", "\xE9"},
      {"UTF-16 file stays UTF-16", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0" "1\0\r\0\n\0"s, "s", "k", "2",
       "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0" "2\0\r\0\n\0"s, "2"},
      // Unicode files: only the changed characters are encoded anew; every other
      // byte stays, the ones that Windows-1252 cannot show too.
      {"UTF-8 text outside the code page stays", "\xEF\xBB\xBF[s]\r\n;\xD0\x96\r\nk=1\r\n", "s", "k", "2",
       "\xEF\xBB\xBF[s]\r\n;\xD0\x96\r\nk=2\r\n", "2"},
      {"UTF-8 broken sequence stays", "\xEF\xBB\xBF[s]\r\n;\xC3\r\nk=\xE2\x82\xAC\r\n", "s", "k", "\x80x",
       "\xEF\xBB\xBF[s]\r\n;\xC3\r\nk=\xE2\x82\xACx\r\n", "\x80x"},
      {"UTF-8 key added after the last line", "\xEF\xBB\xBF[s]\r\n;\xD0\x96", "s", "j", "3",
       "\xEF\xBB\xBF[s]\r\n;\xD0\x96\r\nj=3\r\n", "3"},
      {"UTF-16 LE surrogate pair stays, section added", "\xFF\xFE[\0s\0]\0\r\0\n\0;\0\x3D\xD8\x00\xDE\r\0\n\0"s, "t", "k",
       "\xE9", "\xFF\xFE[\0s\0]\0\r\0\n\0;\0\x3D\xD8\x00\xDE\r\0\n\0[\0t\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0"s, "\xE9"},
      {"UTF-16 BE value outside the code page replaced", "\xFE\xFF\0[\0s\0]\0\n\0k\0=\x04\x16\0\n\0;\x04\x16\0\n"s, "s", "k",
       "\x80", "\xFE\xFF\0[\0s\0]\0\n\0k\0=\x20\xAC\0\n\0;\x04\x16\0\n"s, "\x80"},
  };
}

class WriteTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTable, ChangesOnlyTheKeysLineAndReadsBack) {
  const WriteCase& c = GetParam();
  std::string out;
  ASSERT_TRUE(profile::SetString(c.file, c.section, c.key, c.value, out).ok);
  EXPECT_EQ(Show(out), Show(c.expected));
  EXPECT_EQ(Show(profile::GetString(out, c.section, c.key)), Show(c.readBack));
#ifdef _WIN32
  if (!Platform::CodePageIs1252()) GTEST_SKIP() << "the platform's code page is not Windows-1252";
  Platform platform;
  const std::string before = platform.File(c.file);
  const std::string after = platform.File(out);
  EXPECT_EQ(Show(Platform::GetString(after, c.section, c.key)), Show(c.readBack)) << "the game would read another value";
  // Every other entry reads as before.
  auto others = [&](const std::string& file) {
    auto entries = Platform::Entries(file);
    std::erase_if(entries, [&](const Platform::Entry& e) {
      return profile::NamesEqual(e.section, profile::Trim(c.section)) && profile::NamesEqual(e.key, profile::Trim(c.key));
    });
    return entries;
  };
  EXPECT_TRUE(others(before) == others(after));
  // The platform's own write gives the same reading.
  const std::string theirs = platform.File(c.file);
  ASSERT_TRUE(WritePrivateProfileStringA(c.section.c_str(), c.key.c_str(), c.value.c_str(), theirs.c_str()));
  EXPECT_EQ(Show(Platform::GetString(theirs, c.section, c.key)), Show(c.readBack));
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTable, ::testing::ValuesIn(WriteCases()),
                         [](const auto& testCase) {
                           std::string n;
                           for (char ch : std::string(testCase.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n + "_" + std::to_string(testCase.index);
                         });

TEST(Write, RefusesWhatWouldAddLinesOrNotReadBack) {
  const std::string file = "[s]\r\nk=1\r\n";
  struct Refused { std::string section, key, value; };
  const std::vector<Refused> refused = {
      {"s", "k", "a\r\nj=3"}, {"s", "k", "a\nb"}, {"s", "k", "a\rb"}, {"s", "k", "a\0b"s},
      {"s\r\n[t]", "k", "1"}, {"s", "k\nj", "1"}, {"s", "", "1"}, {"s", "   ", "1"},
      {"s", "a=b", "1"}, {"s", "[t]", "1"}, {"s", "[t", "1"},
      // A first line that would begin with a byte-order mark.
      {"", "\xEF\xBB\xBFk", "1"}, {" ", "\xFF\xFEk", "1"},
  };
  for (const auto& r : refused) {
    std::string out = "untouched";
    const auto status = profile::SetString(file, r.section, r.key, r.value, out);
    EXPECT_FALSE(status.ok) << Show(r.section) << " / " << Show(r.key) << " / " << Show(r.value);
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(out, "untouched");
  }
}

// Files put together from the pieces that the format's rules are about, with a
// fixed seed. Every read and every write of ours gives what the platform gives.
std::string RandomFile(std::mt19937& rng) {
  static const std::vector<std::string> pieces = {
      "[s]", "[ S ]", "[t]", "[s", "[]", "k=1", "K = v ", "k", ";k=2", "k=\"q\"", "k='a'", "=x", " j=\t2",
      "k=\xE9", "[\xC9]", "\xE9=3", "k=0x1f", "k=-7abc", "\x1A", "", "  ", "j", "J=  ", "k=" + std::string(260, 'w'),
      "k=\"" + std::string(255, 'u') + "\"", "j=\"x", "k = = 9", "[s]junk", "k\x0B=\x0C" "4", "k=\xA0" "5",
  };
  static const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string f;
  const int lines = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < lines; ++i) {
    f += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    if (i + 1 < lines || rng() % 4) f += ends[std::uniform_int_distribution<std::size_t>(0, ends.size() - 1)(rng)];
  }
  return f;
}

const std::vector<std::string> kSections = {"s", "S", " s", "t", "", "\xC9", "\xE9"};
const std::vector<std::string> kKeys = {"k", "K", " k ", "j", ";k", "\xE9", "x"};
const std::vector<std::string> kValues = {"1", "-3", "", "  v  ", "\"q\"", "'", "\xE9\x80", std::string(256, 'z')};

TEST(RandomFiles, WriteThenReadGivesTheValueAndKeepsTheRest) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 400; ++round) {
    const std::string file = RandomFile(rng);
    const std::string& s = kSections[rng() % kSections.size()];
    const std::string& k = kKeys[rng() % kKeys.size()];
    const std::string& v = kValues[rng() % kValues.size()];
    std::string out;
    const auto status = profile::SetString(file, s, k, v, out);
    ASSERT_TRUE(status.ok) << status.message;
    // What a file holding only this value would read.
    const std::string expected = profile::GetString("[x]\r\nv=" + v + "\r\n", "x", "v");
    EXPECT_EQ(Show(profile::GetString(out, s, k)), Show(expected)) << Show(file) << " => " << Show(out);
    // Every other key reads as before.
    for (const auto& s2 : kSections) {
      for (const auto& k2 : kKeys) {
        if (profile::NamesEqual(profile::Trim(s2), profile::Trim(s)) && profile::NamesEqual(profile::Trim(k2), profile::Trim(k))) continue;
        EXPECT_EQ(profile::GetString(out, s2, k2), profile::GetString(file, s2, k2))
            << Show(file) << " => " << Show(out) << " at " << Show(s2) << "/" << Show(k2);
      }
    }
  }
}

#ifdef _WIN32
// Every key of a realistic Morrowind.ini, and of a player's real one when it is
// beside this checkout, reads as the platform reads it.
void EveryKeyAgrees(const std::string& bytes) {
  Platform platform;
  const std::string path = platform.File(bytes);
  const auto entries = Platform::Entries(path);
  ASSERT_GT(entries.size(), 300u);
  for (const auto& e : entries) {
    EXPECT_EQ(Show(profile::GetString(bytes, e.section, e.key)), Show(e.value)) << e.section << "/" << e.key;
    EXPECT_EQ(profile::GetInt(bytes, e.section, e.key, -5), Platform::GetInt(path, e.section, e.key, -5))
        << e.section << "/" << e.key;
  }
}

TEST(Fixtures, EveryKeyReadsAsThePlatformReadsIt) {
  if (!Platform::CodePageIs1252()) GTEST_SKIP() << "the platform's code page is not Windows-1252";
  EveryKeyAgrees(snaplore::settings::testing::FixtureBytes());
  const std::string shared = snaplore::settings::testing::SharedFixtureBytes();
  if (shared.empty()) GTEST_SKIP() << "no player's Morrowind.ini beside this checkout";
  EveryKeyAgrees(shared);
}

TEST(RandomFiles, EveryReadAndWriteAgreesWithThePlatform) {
  if (!Platform::CodePageIs1252()) GTEST_SKIP() << "the platform's code page is not Windows-1252";
  Platform platform;
  std::mt19937 rng(4711);
  for (int round = 0; round < 150; ++round) {
    const std::string file = RandomFile(rng);
    const std::string path = platform.File(file);
    for (const auto& s : kSections) {
      for (const auto& k : kKeys) {
        ASSERT_EQ(Show(profile::GetString(file, s, k)), Show(Platform::GetString(path, s, k)))
            << Show(file) << " at " << Show(s) << "/" << Show(k);
        ASSERT_EQ(profile::GetInt(file, s, k, -77), Platform::GetInt(path, s, k, -77))
            << Show(file) << " at " << Show(s) << "/" << Show(k);
      }
    }
    const std::string& s = kSections[rng() % kSections.size()];
    const std::string& k = kKeys[rng() % kKeys.size()];
    const std::string& v = kValues[rng() % kValues.size()];
    std::string out;
    if (!profile::SetString(file, s, k, v, out).ok) continue;
    const std::string before = path;
    const std::string after = platform.File(out);
    const std::string expected = profile::GetString("[x]\r\nv=" + v + "\r\n", "x", "v");
    for (const auto& s2 : kSections) {
      for (const auto& k2 : kKeys) {
        const bool written = profile::NamesEqual(profile::Trim(s2), profile::Trim(s)) &&
                             profile::NamesEqual(profile::Trim(k2), profile::Trim(k));
        ASSERT_EQ(Show(Platform::GetString(after, s2, k2)),
                  Show(written ? expected : Platform::GetString(before, s2, k2)))
            << Show(file) << " => " << Show(out) << " after writing " << Show(s) << "/" << Show(k)
            << " at " << Show(s2) << "/" << Show(k2);
      }
    }
  }
}
#endif

}  // namespace
