// Helpers for the image, texture and atlas tests: a scratch folder removed afterwards, a PNG
// writer for every colour type and bit depth (the fixtures are made by the tests themselves),
// and capture of what the printers print.
#pragma once

#include <png.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Printer_t.h"

// Owns a uniquely named folder under the system temporary directory and removes it, with
// everything in it, when destroyed.
class GraphicsScratch {
 public:
  GraphicsScratch() {
    // unique_path replaces each % with a random hexadecimal digit, so parallel runs get separate
    // folders.
    folder =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("orvel-gfx-%%%%-%%%%-%%%%");
    boost::filesystem::create_directories(folder);
  }
  ~GraphicsScratch() {
    // The error_code overload of remove_all reports failure through the code instead of throwing,
    // so the destructor cannot throw.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder, ignored);
  }
  std::string file(const std::string& name) const { return (folder / name).string(); }
  // Ends in a slash so callers can append file names by plain concatenation.
  std::string path() const { return folder.string() + "/"; }
  bool exists(const std::string& name) const { return boost::filesystem::exists(folder / name); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Lists only the folder's direct entries, in whatever order the directory iterator yields
    // them.
    for (auto& e : boost::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  boost::filesystem::path folder;
};

inline std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file leaves the stream failed, which yields an empty vector.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // trunc replaces any previous contents entirely.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A PNG as libpng takes it: rows top first, each row already packed for the colour type and depth.
struct PngFixture {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<unsigned char>> rows;
  std::vector<png_color> palette;
  std::vector<unsigned char> paletteAlpha;
};

// Returns false if the file cannot be opened or libpng reports an error. With no error handler
// given, libpng longjmps back to the setjmp point, which frees the structures and closes the file.
inline bool writePngFixture(const std::string& path, const PngFixture& f) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // PLTE and tRNS are written only when the fixture supplies them, which palette fixtures must do.
  if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  if (!f.paletteAlpha.empty())
    png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rowPointers;
  // png_write_image takes non-const row pointers, but writing only reads the rows.
  for (auto& r : f.rows) rowPointers.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

// Collects what a printer prints while it lives, and restores the printer afterwards.
class PrinterCapture {
 public:
  // Swaps the printer's buffer out, so capture starts empty and earlier captured text survives.
  // The destructor swaps it back and restores the flag, so captures can nest.
  explicit PrinterCapture(Printer_t& p) : printer(p), wasCapturing(p.capturing) {
    previous.swap(printer.captureBuffer);
    printer.capturing = true;
  }
  ~PrinterCapture() {
    printer.capturing = wasCapturing;
    printer.captureBuffer.swap(previous);
  }
  const std::string& text() const { return printer.captureBuffer; }
  bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }
  size_t count(const std::string& piece) const {
    size_t n = 0;
    // The search resumes one past each hit, so overlapping occurrences are counted too.
    for (size_t at = text().find(piece); at != std::string::npos; at = text().find(piece, at + 1)) ++n;
    return n;
  }

 private:
  Printer_t& printer;
  bool wasCapturing;
  std::string previous;
};
