// A texture with a number from 1, given when it is made, so that text commands and Lua calls can
// name a texture by a number. A class-wide table turns numbers back into live textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Texture.h"

class LATexture : public Texture {
 public:
  explicit LATexture(const std::string& path);
  explicit LATexture(const char* path);
  LATexture(int32_t width, int32_t height, unsigned char* data = nullptr);
  LATexture(bool deferCopy, int x, int y, int width, int height, int copyFormat);
  ~LATexture() override;

  // The texture with that number; null for 0, for a number never given, and for a destroyed texture.
  static LATexture* fromId(uint32_t id);

  const uint32_t numericId;

 private:
  static uint32_t registerTexture(LATexture* texture);
  // Entry 0 stays null; numbers are never reused.
  static std::vector<LATexture*> textureTable;
  static uint32_t nextId;
};
