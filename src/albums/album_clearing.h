#pragma once
// Clear Album: the selected album's 25 textures become copies of the blank texture,
// its stored index 0 and "Screen Shot Index" its first picture number; then the
// album is shown again.
#include <functional>
#include <string>

#include "albums/album_display.h"
#include "settings/file_services.h"
#include "settings/status.h"

namespace snaplore::albums {

// Album 1 resets its textures first and then writes the two keys; albums 2 to 4
// write the keys first. Nothing happens when no album is selected.
//
// Without the blank texture nothing is changed and the result says so. A texture
// that cannot be replaced does not stop the others or the keys; the result then
// names every texture that kept its old picture.
//
// copy replaces one file with a copy of another; the file services' copy unless a
// test gives another.
using CopyFile = std::function<Status(const std::string& source, const std::string& destination)>;
Status ClearAlbum(AlbumDisplay& display, const CopyFile& copy = settings::CopyFileReplacing);

}  // namespace snaplore::albums
