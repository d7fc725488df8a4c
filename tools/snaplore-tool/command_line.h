#pragma once
// What every snaplore-tool command shares: the parsing of numbers and file names
// from the command line, and its three ways of ending.
//
// Exit status: 0 done; 1 the operation failed (one line on stderr); 2 wrong
// arguments (a line saying what is wrong, or the usage, on stderr).
#include <string>

#include "game/game.h"

namespace snaplore::tool {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kWrongArguments = 2;

// A whole decimal integer of 32 bits, sign allowed.
bool ParseInt(const std::string& text, int& out);

// A whole decimal number from 1 up (no sign, no blanks), at most 9 digits.
bool ParsePositive(const std::string& text, int& out);

// An album number, "1" to "4".
bool ParseAlbum(const std::string& text, int& album);

// The message for an album number that is not one: "there is no album 7: ...".
std::string NoSuchAlbum(const std::string& text);

// A file name from the command line as the settings and picture code take it
// (UTF-8). A Windows program's arguments come in the system code page; elsewhere
// they are UTF-8 already.
// A relative name is taken in the game folder, the folder the tool was started in.
std::string FileArgument(const game::Game& game, const std::string& arg);

// Whether arg asks for help: "-h" or "--help".
bool IsHelp(const std::string& arg);

// "snaplore-tool: " + message on stderr, its lines joined into one; returns kFailed.
int Failure(const std::string& message);

// "snaplore-tool: " + message on stderr, then the usage; returns kWrongArguments.
int WrongArguments(const std::string& message, const char* usage);

// The usage alone on stderr; returns kWrongArguments.
int Usage(const char* usage);

// The usage on stdout, as asked for with --help; returns kDone.
int Help(const char* usage);

}  // namespace snaplore::tool
