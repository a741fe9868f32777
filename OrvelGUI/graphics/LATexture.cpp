/*
 * Numbers each texture with an index into a class-wide table: every constructor registers the new
 * texture, and the destructor clears its slot.
 */
#include "graphics/LATexture.h"

std::vector<LATexture*> LATexture::textureTable;
uint32_t LATexture::nextId = 1;

LATexture::LATexture(const std::string& p) : Texture(p), numericId(registerTexture(this)) {}

LATexture::LATexture(const char* p) : Texture(p), numericId(registerTexture(this)) {}

LATexture::LATexture(int32_t w, int32_t h, unsigned char* data)
    : Texture(w, h, data), numericId(registerTexture(this)) {}

LATexture::LATexture(bool deferCopy, int x, int y, int w, int h, int copyFormat)
    : Texture(deferCopy, x, y, w, h, copyFormat), numericId(registerTexture(this)) {}

LATexture::~LATexture() { textureTable[numericId] = nullptr; }

uint32_t LATexture::registerTexture(LATexture* texture) {
  // Entry 0 is pushed once before the first number, so each number equals its slot: the first
  // texture gets 1 and lands at index 1.
  if (textureTable.empty()) textureTable.push_back(nullptr);
  const uint32_t id = nextId++;
  textureTable.push_back(texture);
  return id;
}

LATexture* LATexture::fromId(uint32_t id) {
  if (id == 0 || id >= textureTable.size()) return nullptr;
  return textureTable[id];
}
