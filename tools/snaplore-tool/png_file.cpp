#include "png_file.h"

#include "settings/file_io.h"

namespace snaplore::tool {

Status SavePng(settings::FileSystem& files, const pictures::Picture& picture,
               const std::string& path) {
  const std::string bytes = EncodePng(picture);
  if (bytes.empty()) return Status::Fail("Cannot write " + path + ": the picture is empty.");
  return settings::ReplaceFileSafely(files, path, bytes);
}

}  // namespace snaplore::tool
