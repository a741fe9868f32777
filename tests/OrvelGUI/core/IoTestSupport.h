// Small helpers shared by the stream, record and definition-file tests: a scratch folder that
// is removed afterwards, and whole-file reads and writes.
#pragma once

#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchFolder {
 public:
  ScratchFolder() {
    path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("orvel-io-%%%%-%%%%-%%%%");
    boost::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }

 private:
  boost::filesystem::path path;
};

inline std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

#include "core/Printer_t.h"

// Collects what a printer writes while it lives, instead of letting it reach standard output.
class PrinterCapture {
 public:
  explicit PrinterCapture(Printer_t& printer) : printer(printer) {
    printer.captureBuffer.clear();
    printer.capturing = true;
  }
  ~PrinterCapture() {
    printer.capturing = false;
    printer.captureBuffer.clear();
  }
  const std::string& text() const { return printer.captureBuffer; }

 private:
  Printer_t& printer;
};
