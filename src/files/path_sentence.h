#pragma once
// Sentences that name a file or folder, for the player's notices. A notice
// wraps its text where it likes, and a wrap inside a long path splits a name
// in two; so the path stands on a line of its own, between the words before it
// and the rest of the sentence:
//
//   Cannot write
//   C:\Games\Morrowind\Data Files\Textures\kel_tx_photo_28.bmp
//   The disk is full.
//
// Where a message must be one line, its lines are joined with blanks:
// snaplore-tool's errors with OnOneLine, the launch option's notices likewise
// (app/launch/headless_controls.h).
#include <string>
#include <string_view>

namespace snaplore::files {

// before, the path and after, each on a line of its own (an empty before or
// after takes no line).
std::string PathSentence(std::string_view before, std::string_view path, std::string_view after);

// A failure about path: "Cannot <what>", the path, and the reason as a sentence
// of its own, its first letter made a capital and a full stop added when it
// has none ("it is read-only" gives "It is read-only.").
std::string CannotSentence(std::string_view what, std::string_view path, std::string_view reason);

// reason as a sentence of its own: its first letter a capital, a full stop at
// its end.
std::string AsSentence(std::string_view reason);

// The reason of a CannotSentence about path, as a clause after a colon: its
// first letter small ("it is read-only."). Empty when sentence is no such
// sentence about that very path.
std::string ReasonAbout(std::string_view sentence, std::string_view path);

// text with each line break a blank (an empty line none).
std::string OnOneLine(std::string_view text);

}  // namespace snaplore::files
