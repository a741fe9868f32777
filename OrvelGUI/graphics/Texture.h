// Every drawable image: an OrvelImage uploaded to an OpenGL 2D texture with its filtering,
// wrapping and mipmap settings. It remembers which texture is bound on units 0 to 3 so that the
// static unbind calls cost nothing when a unit is already free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/OrvelImage.h"

class Texture : public OrvelImage, public UseCounter<Texture> {
 public:
  // Makes an opaque black image of that size, or takes over `data` (new unsigned char[]).
  Texture(int32_t width, int32_t height, unsigned char* data = nullptr);
  // Names an image file; nothing is read and no OpenGL texture is made.
  explicit Texture(const std::string& path);
  explicit Texture(const char* path);
  // A copy of a rectangle of the frame buffer (back buffer), made at once unless deferCopy is set.
  Texture(bool deferCopy, int x, int y, int width, int height, int copyFormat);
  ~Texture() override;

  // Reads a compressed texture record; the caller owns the result.
  static Texture* createFromCompressed(Orvel::stream& stream);

  void configure(const ConfigurationArgument& argument) override;

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // Rescales the pixels and uploads again.
  void resize(Vertex<2, int> size, int mode = 0) override;
  using OrvelImage::resize;
  // Reads the file and uploads, whether or not the file could be read.
  bool load(const char* path = nullptr) override;
  // Reads the file and uploads only when uploadNow is set.
  bool load(const char* path, bool uploadNow) override;
  bool reload(bool uploadNow = true) override;

  // Makes sure an OpenGL texture exists and carries this texture's parameters; leaves it bound on unit 0.
  virtual void create();
  // create, then sends the pixels (with the mipmap chain when mipmap is set).
  virtual void upload();
  virtual void enableAnisotropy();
  // Deletes the OpenGL texture but keeps its name, so the next upload fills the same name again.
  virtual void deleteTexture();
  // Copies level 0 of the OpenGL texture back into the pixels.
  virtual void readBack();
  virtual void bind();
  virtual void bindToUnit0();
  virtual void bindToUnit1();
  virtual void bindToUnit2();
  virtual void bindToUnit3();

  // Each leaves unit 0 selected and makes no OpenGL call when its unit is already empty.
  static void unbind();
  static void unbindUnit1();
  static void unbindUnit2();
  static void unbindUnit3();
  static void unbindAll();

  // The name last bound on each unit through this class (0 = none).
  static uint32_t boundTextureIds[4];

  // Defaults given to every texture made from a path or a size.
  static const bool defaultMipmap;
  static const int32_t defaultMagFilter;
  static const int32_t defaultMinFilter;
  static const int32_t defaultXWrap;
  static const int32_t defaultYWrap;
  static const bool defaultKeepData;

  bool mipmap = true;
  uint32_t id = 0;
  int32_t magFilter = 0;
  int32_t minFilter = 0;
  int32_t xWrap = 0;
  int32_t yWrap = 0;
  bool keepData = true;
  int32_t internalFormat = 0;
  int32_t unit = 0;

 protected:
  // Creates the OpenGL name when missing, binds it and sets wrapping and filtering.
  void bindWithSamplingParameters();
  size_t textureRecordSize() const;
  void writeTextureRecord(Orvel::stream& stream);
  bool readTextureRecord(Orvel::stream& stream);
  // Binds on unit k (selecting unit 0 again afterwards) and records it.
  void bindOnUnit(int k);
  static void unbindOnUnit(int k);
  // Called by every bind while the bound unit is still selected; the atlas sets its level limit here.
  virtual void boundOnSelectedUnit();

 private:
  void applyDefaults();
  // The pixels to hand to GLU's mipmap builder: the image's own, or a copy in scratch with room
  // after the last row where a side is not a power of two.
  const unsigned char* pixelsForMipmapping(std::vector<unsigned char>& scratch) const;
  static bool anisotropyReported;
  static bool anisotropyMissingReported;
};
