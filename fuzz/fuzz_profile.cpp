// libFuzzer target of the settings-file format: reads and writes on any bytes,
// also in the Unicode forms (UTF-8 and UTF-16 with a byte-order mark), must not
// crash or hang, and a write followed by a read gives back the value
// written (as the platform reads it: blanks at both ends dropped, a pair of
// enclosing quotes dropped, at most 255 characters), leaving other keys alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "settings/profile.h"
#include "settings/profile_encoding.h"

namespace profile = snaplore::settings::profile;

namespace {

// What the string read gives for a value written as `value`.
std::string ExpectedRead(std::string_view value) {
  std::string_view v = profile::Trim(value);
  bool quoted = false;
  if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    quoted = true;
    v.remove_prefix(1);
  }
  std::string out(v.substr(0, 255));
  if (quoted && v.size() <= 256) out.pop_back();
  return out;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(40);
  const std::string key = in.ConsumeRandomLengthString(40);
  const std::string value = in.ConsumeRandomLengthString(400);
  const std::string other = in.ConsumeRandomLengthString(40);
  const int form = in.ConsumeIntegralInRange<int>(0, 3);
  std::string file = in.ConsumeRemainingBytesAsString();
  // The same bytes as they are, or behind a byte-order mark; UTF-16 from the
  // bytes taken in pairs.
  static const char* const kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  file.insert(0, kMarks[form]);

  const std::string before = profile::GetString(file, section, key);
  Check(before.size() <= 255, "a read longer than 255 characters");
  (void)profile::GetInt(file, section, key, 7);
  const std::string otherBefore = profile::GetString(file, section, other);

  std::string out;
  if (!profile::SetString(file, section, key, value, out).ok) return 0;
  if (form != 0) {
    // Written in the file's own encoding: its byte-order mark comes through.
    std::size_t head = 0;
    while (head < file.size() && head < out.size() && file[head] == out[head]) ++head;
    Check(head >= std::string_view(kMarks[form]).size(), "a write changed the byte-order mark");
  }
  Check(profile::GetString(out, section, key) == ExpectedRead(value), "a write did not read back");
  // A name asked for ends at a NUL, as a C string does.
  const std::string_view otherName = std::string_view(other).substr(0, other.find('\0'));
  if (!profile::NamesEqual(profile::Trim(otherName), profile::Trim(key))) {
    Check(profile::GetString(out, section, other) == otherBefore, "a write changed another key");
  }
  // A second write of the same value changes nothing.
  std::string again;
  Check(profile::SetString(out, section, key, value, again).ok, "a second write was refused");
  Check(again == out, "writing the stored value again changed the file");
  return 0;
}
