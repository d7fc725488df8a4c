// PNG encoding through libpng's simplified interface.
#include <png.h>

#include <cstdint>
#include <vector>

#include "png_file.h"

namespace snaplore::tool {

std::string EncodePng(const pictures::Picture& picture) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    return {};
  }
  std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const pictures::Colour c = picture.pixels[i];
    rgb[3 * i] = c & 0xFF;
    rgb[3 * i + 1] = (c >> 8) & 0xFF;
    rgb[3 * i + 2] = (c >> 16) & 0xFF;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // First the size, then the bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace snaplore::tool
