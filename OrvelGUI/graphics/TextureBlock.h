// A texture atlas: packs many textures into one square power-of-two texture so that all widget
// skins, all glyphs of a typeface or all materials of a model draw with a single binding.
// Each member gets a border of repeated edge pixels wide enough to survive every mipmap level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/Texture.h"

class TextureBlock : public Texture {
 public:
  // In atlas pixels; y counts rows from row 0, the first row OpenGL receives.
  struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect& o) const {
      return x == o.x && y == o.y && width == o.width && height == o.height;
    }
  };
  // In texture coordinates, as fractions of the atlas side.
  struct TexCoordRect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  // Keeps a copy of the list; nothing is packed until build. The members are not owned.
  explicit TextureBlock(const std::vector<Texture*>& textures = {});
  ~TextureBlock() override;

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // An atlas is never read from a file of its own.
  bool load(const char* path = nullptr) override;
  bool load(const char* path, bool flag) override;
  bool reload(bool flag = true) override;

  // Builds the reduced levels from the atlas pixels, then uploadLevels.
  void upload() override;

  // With arrangeFirst, packs the members and uploads with new levels; without it, uploads the
  // pixels and levels as they are (after reading a record).
  virtual void build(bool arrangeFirst = true);
  // Sends the atlas and every stored level to OpenGL.
  virtual void uploadLevels();
  // Packs the members and fills the atlas pixels, without OpenGL.
  void arrange();
  // Halves the atlas into the stored levels, without OpenGL.
  void buildLevels();

  // The member's inner rectangle; r must be a member.
  TexCoordRect getTextureRect(Texture* r);
  // The same for any texture: one that is not a member answers the first member's rectangle.
  TexCoordRect getTexCoordRect(Texture* t) { return getInnerRect(t); }
  bool hasTexture(Texture* t) const;
  void mapTexCoord(Texture* t, float uv[2]);
  Vertex<2, float> mapTexCoord(Texture* t, Vertex<2, float> uv);
  Vertex<2, float> mapTexCoord(Texture* t, float u, float v);
  // The texture-keyed lookups answer for member 0 when given a texture that is not a member
  // (and from then on count it as one).
  int32_t textureIndex(Texture* t);
  PixelRect& getPixelRect(Texture* t);
  TexCoordRect& getBorderRect(Texture* t);
  TexCoordRect& getInnerRect(Texture* t);
  PixelRect& getPixelRect(int index);
  TexCoordRect& getBorderRect(int index);
  TexCoordRect& getInnerRect(int index);

  // Reads a record, answering whether it was whole and consistent. A damaged record leaves the
  // atlas without members, so the caller can rebuild it from its sources.
  bool readRecord(Orvel::stream& stream);
  // The compressed record as a cache file: written under a temporary name and renamed, so an
  // interrupted write never leaves a broken cache; reading answers false (with a message) for a
  // missing, short or damaged file. The members read back are new textures the caller owns.
  bool writeCacheFile(const std::string& path);
  bool readCacheFile(const std::string& path);

  std::vector<Texture*> textures;
  std::map<Texture*, int32_t> textureIndices;
  std::vector<PixelRect> pixelRects;
  std::vector<TexCoordRect> borderRects;
  std::vector<TexCoordRect> innerRects;
  std::vector<PixelRect> freeRects;
  std::vector<OrvelImage*> mipLevels;
  uint32_t maxLevel = 0;
  uint32_t border = 1;

 protected:
  void boundOnSelectedUnit() override;

 private:
  void clearLevels();
  int32_t lookupWithInsertion(Texture* t);
};
