#pragma once
// The settings tests' case files (tests/settings/data, described in its README):
// per case an input file NAME.ini (unless all cases of the group run on one file),
// its fields in NAME.case and, for a write, the file expected afterwards in
// NAME.after.ini.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "test_support.h"

namespace snaplore::settings::testing {

struct CaseFile {
  std::string name;                  // the files' common name, e.g. "01-plain"
  std::string input;                 // NAME.ini, byte for byte
  std::optional<std::string> after;  // NAME.after.ini, when there is one
  std::map<std::string, std::string> fields;
  std::string error;  // what was wrong with the case's files; empty when nothing

  // The field's bytes, or nullopt when the case has no such field.
  std::optional<std::string> Field(const std::string& key) const {
    const auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    return it->second;
  }
};

// gtest prints the case by its name, not by its bytes.
inline void PrintTo(const CaseFile& c, std::ostream* os) { *os << c.name; }

// A field's value: \xHH stands for the byte HH, \\ for a backslash; every other
// byte stands for itself. Nullopt when an escape is malformed.
inline std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    if (i + 3 >= text.size() || text[i + 1] != 'x' ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      return std::nullopt;
    }
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
    i += 3;
  }
  return out;
}

// The parsed lines of a .case file: "field=value", one a line ("#" lines and
// empty ones are notes); the error names the first bad line.
inline std::map<std::string, std::string> ParseCaseText(std::string_view text, std::string& error) {
  std::map<std::string, std::string> fields;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const auto value = eq == std::string_view::npos ? std::nullopt : Unescape(line.substr(eq + 1));
    if (!value || !fields.emplace(std::string(line.substr(0, eq)), *value).second) {
      if (error.empty())
        error = "line " + std::to_string(number) + " is no field, or a field again";
      continue;
    }
  }
  return fields;
}

inline std::filesystem::path CaseFolder(std::string_view group) {
  return FromUtf8(std::string(SNAPLORE_SETTINGS_DATA "/") + std::string(group));
}

// Every case of the group (a folder of data), in the order of their names. Cases
// that all run on one given file (withInput false) have no NAME.ini.
inline std::vector<CaseFile> LoadCases(std::string_view group, bool withInput = true) {
  std::vector<CaseFile> cases;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(CaseFolder(group), ec)) {
    const auto& p = entry.path();
    if (p.extension() != ".case") continue;
    CaseFile c;
    c.name = Utf8(p.stem());
    c.fields = ParseCaseText(ReadBytes(p), c.error);
    const auto base = p.parent_path() / p.stem();
    const auto input = std::filesystem::path(base).concat(".ini");
    const auto after = std::filesystem::path(base).concat(".after.ini");
    if (!withInput) {
      if (std::filesystem::exists(input, ec) && c.error.empty())
        c.error = Utf8(input.filename()) + " is never read";
    } else if (std::filesystem::is_regular_file(input, ec)) {
      c.input = ReadBytes(input);
    } else if (c.error.empty()) {
      c.error = "no " + Utf8(input.filename());
    }
    if (std::filesystem::is_regular_file(after, ec)) c.after = ReadBytes(after);
    if (!c.error.empty()) c.error = c.name + ": " + c.error;
    cases.push_back(std::move(c));
  }
  std::sort(cases.begin(), cases.end(),
            [](const CaseFile& a, const CaseFile& b) { return a.name < b.name; });
  return cases;
}

// A test name of the case's name: letters, digits and underscores only.
inline std::string CaseTestName(const std::string& name) {
  std::string n;
  for (char ch : name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
}

}  // namespace snaplore::settings::testing
