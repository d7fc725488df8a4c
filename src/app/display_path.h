#pragma once
// Paths as the player reads them in a message: written with the platform's own
// separator. The program builds its paths the Windows way (the game folder
// followed by "\Morrowind.ini"); on Linux they are shown with "/" instead.
#include <string>
#include <string_view>

namespace snaplore::app {

// The separator of this platform's paths: '\\' on Windows, '/' elsewhere.
char PlatformSeparator();

// path with every "\" and "/" written as separator.
std::string WithSeparator(std::string_view path, char separator);

// path with this platform's separator, for a message.
std::string ForDisplay(std::string_view path);

// Whether a line of a notice is a full path alone, as the notices give their
// folder or file on a line of its own: it begins at a root ("/", a drive's
// "C:\" or a share's "\\"), which no sentence of theirs does.
bool IsPathAlone(std::string_view line);

}  // namespace snaplore::app
