#include "png_file.h"

#include "settings/file_services.h"

namespace snaplore::tool {

Status SavePng(const pictures::Picture& picture, const std::string& path) {
  const std::string bytes = EncodePng(picture);
  if (bytes.empty()) return Status::Fail("Cannot write " + path + ": the picture is empty.");
  return settings::WriteFileReplacing(path, bytes);
}

}  // namespace snaplore::tool
