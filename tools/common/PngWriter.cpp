/*
 * Saves an RGBA byte buffer as an 8-bit-per-channel PNG through libpng. It writes to a sibling
 * ".part" file and renames that into place only after the image is written and the file closes
 * cleanly. Every failure path after the open deletes the partial file and returns false.
 */
#include "PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace tools {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels) {
  // The buffer must hold exactly four bytes per pixel: a 2 x 3 picture needs 24 bytes.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
    std::fprintf(stderr, "writePng: %s: pixel buffer does not match %dx%d\n", path.c_str(), width, height);
    return false;
  }
  // Write beside the target and rename, so an interrupted run never leaves half a picture behind.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    std::perror(temporary.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    std::remove(temporary.c_str());
    return false;
  }
  // Row pointers point straight into the caller's buffer, top row first. The const_cast is there
  // only because libpng's row type is non-const.
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * 4);
  }
  // libpng reports errors by longjmp back to this point, so this must be set before any libpng
  // call below that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(temporary.c_str());
    std::fprintf(stderr, "writePng: libpng failed on %s\n", path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 9 is zlib's strongest compression.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The rename happens only once fclose has flushed the data without error.
  if (std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tools
