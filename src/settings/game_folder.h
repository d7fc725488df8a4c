#pragma once
// The game folder is the process's current directory, asked for afresh every time
// a path is built. Every path is the folder's text followed directly by a fixed
// relative path that begins with a backslash.
//
// Paths are UTF-8 text. On Windows they are handed to the wide-character file
// calls; on other systems each "\" is a separator and every component is matched
// the way Wine matches it (the exact name first, then one that differs only in
// letter case), see file_services.h.
#include <string>
#include <string_view>

namespace snaplore::settings {

// The current directory, without a trailing separator.
std::string GameFolder();

// GameFolder() + relative; relative begins with "\".
std::string GamePath(std::string_view relative);

// Settings text is single-byte text in the system code page (Windows-1252 for the
// game's western releases). Converts such text, a base name read from the
// settings file for instance, to the UTF-8 of a path.
std::string CodePageToUtf8(std::string_view text);

}  // namespace snaplore::settings
