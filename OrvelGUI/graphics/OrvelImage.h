// An RGBA picture of 8 bits per channel in memory, with the file it came from.
// Reads and writes PNG files, rescales itself, and saves itself as a record in cache files.
// Rows are stored bottom row first, the order OpenGL expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ResourceWrapper.h"
#include "core/UseCounter.h"
#include "geometry/Vertex.h"

class OrvelImage : public ResourceWrapper, public UseCounter<OrvelImage> {
 public:
  // The largest side an image file may have; larger files are refused rather than allocated.
  static constexpr int32_t maximumSide = 8192;

  // Takes over `data` (allocated with new unsigned char[]) when given; otherwise the image is
  // filled with opaque black.
  OrvelImage(int32_t width, int32_t height, unsigned char* data = nullptr);
  // Remembers the path only; nothing is read until load or reload.
  explicit OrvelImage(const std::string& path);
  explicit OrvelImage(const char* path);
  ~OrvelImage() override;

  OrvelImage(const OrvelImage&) = delete;
  OrvelImage& operator=(const OrvelImage&) = delete;

  // Reads a compressed record from the stream; the caller owns the result.
  static OrvelImage* createFromCompressed(Orvel::stream& stream);

  void configure(const ConfigurationArgument& argument) override;

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // Mode 0 rescales the pixels; mode 1 is not implemented and leaves the new pixels transparent.
  virtual void resize(Vertex<2, int> size, int mode = 0);
  void resize(int width, int height) { resize(Vertex<2, int>(width, height), 0); }

  // Reads a PNG file. A null path means the current one; a given path replaces it first.
  // Answers whether the file was read; on failure the pixels and size stay as they were.
  virtual bool load(const char* path = nullptr);
  // The flag is for subclasses (Texture uploads when it is set); the image ignores it.
  virtual bool load(const char* path, bool flag);
  virtual bool reload(bool flag = true);
  // Writes an RGBA PNG file, through a temporary file that is renamed into place.
  virtual bool save(const char* path);
  bool save(const std::string& p) { return save(p.c_str()); }

  // The address of the pixel's four bytes; no bounds check.
  virtual unsigned char* pixel(int x, int y);
  virtual unsigned char* pixelClamped(int x, int y);
  virtual unsigned char* pixelWrapped(int x, int y);
  static unsigned char* pixel(unsigned char* data, int width, int height, int x, int y);
  static unsigned char* pixelClamped(unsigned char* data, int width, int height, int x, int y);
  static unsigned char* pixelWrapped(unsigned char* data, int width, int height, int x, int y);

  void notImplemented();

  // Scales an RGBA picture by area averaging (each target pixel is the mean of the source area
  // it covers). Works without an OpenGL context, so images can be scaled on any thread.
  static void scalePixels(const unsigned char* source, int sourceWidth, int sourceHeight,
                          unsigned char* target, int targetWidth, int targetHeight);

  // Size of the pixel buffer in bytes.
  size_t dataSize() const { return static_cast<size_t>(columnBytes) * static_cast<size_t>(width); }
  bool hasData() const { return image_data != nullptr; }
  // Whether the last record read was whole and consistent. Reading from a damaged record prints a
  // message and leaves this false, so a cache reader can fall back to the sources.
  bool lastRecordIntact() const { return recordIntact; }

  std::string path;
  unsigned char* image_data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t columnBytes = 0;
  bool loaded = false;

 protected:
  // Size of the image record alone, without what a subclass appends.
  size_t imageRecordSize() const;
  // Writes and reads the image part of a record; subclasses call them inside their own record.
  void writeImageRecord(Orvel::stream& stream);
  bool readImageRecord(Orvel::stream& stream);
  void replaceData(unsigned char* data, int32_t newWidth, int32_t newHeight);

  bool recordIntact = false;
};
