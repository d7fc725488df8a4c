// BMP files on disk, through the file layer.
#include <string>

#include "pictures/bmp.h"
#include "settings/file_io.h"

namespace snaplore::pictures {

BmpRead LoadBmp(settings::FileSystem& files, const std::string& path) {
  std::string bytes;
  if (Status s = settings::ReadFileWaiting(files, path, bytes); !s) {
    BmpRead r;
    r.kind = BmpRead::Kind::Failed;
    r.problem = s.message;
    return r;
  }
  return DecodeBmp(bytes, path);
}

Status SaveBmp(settings::FileSystem& files, const Picture& picture, const std::string& path) {
  std::string bytes;
  return SaveBmp(files, picture, path, bytes);
}

Status SaveBmp(settings::FileSystem& files, const Picture& picture, const std::string& path,
               std::string& bytes) {
  EncodeBmpTo(picture, bytes);
  if (bytes.empty()) {
    return Status::Fail("Cannot write \"" + path + "\": the picture is " + std::to_string(picture.width) +
                        " x " + std::to_string(picture.height) + " pixels, which is not a size a BMP file can hold.");
  }
  return settings::ReplaceFileSafely(files, path, bytes);
}

}  // namespace snaplore::pictures
