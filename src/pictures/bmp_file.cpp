// BMP files on disk, through the shared file services.
#include <string>

#include "pictures/bmp.h"
#include "settings/file_services.h"

namespace snaplore::pictures {

BmpRead LoadBmp(const std::string& path) {
  std::string bytes;
  if (Status s = settings::ReadWholeFile(path, bytes); !s) {
    BmpRead r;
    r.kind = BmpRead::Kind::Failed;
    r.problem = s.message;
    return r;
  }
  return DecodeBmp(bytes, path);
}

Status SaveBmp(const Picture& picture, const std::string& path) {
  std::string bytes;
  return SaveBmp(picture, path, bytes);
}

Status SaveBmp(const Picture& picture, const std::string& path, std::string& bytes) {
  EncodeBmpTo(picture, bytes);
  if (bytes.empty()) {
    return Status::Fail("Cannot write \"" + path + "\": the picture is " + std::to_string(picture.width) +
                        " x " + std::to_string(picture.height) + " pixels, which is not a size a BMP file can hold.");
  }
  return settings::WriteFileReplacing(path, bytes);
}

}  // namespace snaplore::pictures
