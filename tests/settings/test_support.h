#pragma once
// Helpers of the settings tests: a private folder per test, and raw file bytes.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace snaplore::settings::testing {

// UTF-8 text of a path, on every system.
inline std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

inline std::filesystem::path FromUtf8(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// A new empty folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  explicit TempFolder(std::string_view leaf = "snaplore-test") {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / FromUtf8(std::string(leaf) + "-" + std::to_string(Pid()) + "-" +
                              std::to_string(counter++));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
      if (ec) ADD_FAILURE() << "cannot create " << Utf8(path_) << ": " << ec.message();
      if (ec) break;
    }
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return Utf8(path_); }
  // The folder's path followed by a relative path that begins with "\".
  std::string Path(std::string_view relative) const { return str() + std::string(relative); }

 private:
  static long Pid();
  std::filesystem::path path_;
};

// fopen of a path in the system's own characters (UTF-16 on Windows).
inline FILE* OpenFile(const std::filesystem::path& p, const char* mode) {
#ifdef _WIN32
  const std::wstring wide(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(p.c_str(), wide.c_str());
#else
  return std::fopen(p.c_str(), mode);
#endif
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
  FILE* f = OpenFile(p, "wb");
  ASSERT_NE(f, nullptr) << Utf8(p);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  FILE* f = OpenFile(p, "rb");
  if (!f) return "<missing>";
  std::string out;
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    if (n < sizeof buf) break;
  }
  std::fclose(f);
  return out;
}

// The test fixture of the game's settings file, and the real one of a player
// when this checkout sits beside it (empty when it is not there).
inline std::string FixtureBytes() {
  return ReadBytes(FromUtf8(SNAPLORE_TEST_DATA "/Morrowind.ini"));
}
inline std::string SharedFixtureBytes() {
  const auto p = FromUtf8(SNAPLORE_SHARED_FIXTURES "/Morrowind.ini");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return {};
  return ReadBytes(p);
}

// Printable form of bytes, for failure messages.
inline std::string Show(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) {
      char h[8];
      std::snprintf(h, sizeof h, "\\x%02X", c);
      out += h;
    } else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace snaplore::settings::testing

#ifdef _WIN32
#include <process.h>
inline long snaplore::settings::testing::TempFolder::Pid() { return _getpid(); }
#else
#include <unistd.h>
inline long snaplore::settings::testing::TempFolder::Pid() { return static_cast<long>(::getpid()); }
#endif
