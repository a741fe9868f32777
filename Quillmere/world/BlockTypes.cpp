/*
 * Sets up the game's block and covering types once: each type loads up to three face pictures from
 * the resources folder as textures. These, a blank texture and the textures listed in textures.ktl
 * are packed into one atlas. Once the atlas is built, each type's faces take their rectangle and
 * corner coordinates in it. The globals below are all filled by buildBlockTypes, so they hold no
 * textures before it runs.
 */
#include "world/BlockTypes.h"

#include <memory>

#include "core/KTLEntity.h"
#include "core/KTLParser.h"
#include "core/KTLStructure.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"

namespace Quillmere {

BlockType blockTypes[blockTypeCount];
CoveringType coveringTypes[coveringTypeCount];
TextureBlock* blockAtlas = nullptr;
Texture* blankTexture = nullptr;

namespace {

bool notYetBuilt = true;

// Each named face gets a texture object of its own, even where two names are the same.
Texture* textureOf(const std::string& folder, const std::string& name) {
  // An empty name gives nullptr: addToAtlas skips it, and the face gets no rect later.
  return name.empty() ? nullptr : new Texture(folder + name);
}

// Corners run from (x, y) around the rectangle; for x=0.25, y=0.5, width=height=0.25 they are
// (0.25,0.5), (0.5,0.5), (0.5,0.75), (0.25,0.75).
void setRect(const TextureBlock::TexCoordRect& r, float rect[4], float corners[4][2]) {
  rect[0] = r.x;
  rect[1] = r.y;
  rect[2] = r.width;
  rect[3] = r.height;
  const float c[4][2] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) {
    corners[i][0] = c[i][0];
    corners[i][1] = c[i][1];
  }
}

// Each texture is reloaded before it is listed, so the atlas takes the current image.
void addToAtlas(Texture* t) {
  if (!t) return;
  t->reload(false);
  blockAtlas->textures.push_back(t);
}

}  // namespace

BlockType::BlockType(const std::string& typeName, uint8_t typeFlags, const std::string& side,
                     const std::string& top, const std::string& bottom, float typeMass,
                     const std::string& folder)
    : flags(typeFlags),
      sideTexture(textureOf(folder, side)),
      topTexture(textureOf(folder, top)),
      bottomTexture(textureOf(folder, bottom)),
      name(typeName),
      mass(typeMass),
      colour{1, 1, 1, 1} {}

CoveringType::CoveringType(const std::string& typeName, const std::string& picture, float quadWidth,
                           float quadHeight, uint16_t light, const std::string& folder)
    : texture(textureOf(folder, picture)),
      colour{1, 1, 1, 1},
      width(quadWidth),
      height(quadHeight),
      lightLevel(light),
      name(typeName) {}

void buildBlockTypes(const std::string& resourceFolder) {
  // Later calls return at once, even with another resource folder.
  if (!notYetBuilt) return;
  notYetBuilt = false;
  const std::string folder = resourceFolder + "../Quillmere/Resources/";

  blockTypes[BlockId::Air] = BlockType("Air", BlockFlags::NotDrawn | BlockFlags::NotSolid | BlockFlags::LetsLightThrough,
                                       "", "", "", 0, folder);
  blockTypes[BlockId::Stone] = BlockType("Stone", 0, "stone.png", "", "", 2600, folder);
  blockTypes[BlockId::TestBlock] = BlockType("Test Block", 0, "orange.png", "", "", 100, folder);
  blockTypes[BlockId::Grass] = BlockType("Grass", 0, "sideGrass.png", "grass.png", "dirt.png", 1000, folder);
  blockTypes[BlockId::Dirt] = BlockType("Dirt", 0, "dirt.png", "", "", 1000, folder);
  blockTypes[BlockId::Wood] = BlockType("Wood", 0, "wood.png", "woodTop.png", "", 100, folder);
  blockTypes[BlockId::Leaf] = BlockType("Leaf", 0, "leaf.png", "", "", 50, folder);
  blockTypes[BlockId::Glass] = BlockType("Glass", BlockFlags::LetsLightThrough, "glass.png", "", "", 30, folder);
  blockTypes[BlockId::Wicker] = BlockType("Wicker", 0, "wicker.png", "", "", 30, folder);
  coveringTypes[BlockId::Torch] = CoveringType("Torch", "torch.png", 0.15f, 0.7f, 14, folder);
  coveringTypes[BlockId::Rail] = CoveringType("Rail", "rail.png", 0.2f, 1.0f, 0, folder);

  // The blank texture is the first one put in the atlas.
  blankTexture = new Texture(folder + "blank.png");
  blockAtlas = new TextureBlock();
  addToAtlas(blankTexture);
  for (BlockType& t : blockTypes) {
    addToAtlas(t.sideTexture);
    addToAtlas(t.topTexture);
    addToAtlas(t.bottomTexture);
  }
  for (CoveringType& c : coveringTypes) addToAtlas(c.texture);

  std::unique_ptr<KTLParser> parser(new KTLParser());
  // Each entry maps a key to a picture file. A missing or unparsable file just adds no textures.
  if (parser->parseFile(folder + "textures.ktl") && parser->root) {
    for (KTLEntity* e : parser->root->subEntities)
      GameTextureMap::add(e->key.c_str(), new Texture(folder + e->value));
  }
  // Every texture in the map goes into the atlas, including any added to it before this call.
  for (auto& entry : GameTextureMap::resources) addToAtlas(entry.second);

  // Texture rects exist only after build, so this sits between filling the atlas and reading rects
  // from it.
  blockAtlas->build(true);

  for (BlockType& t : blockTypes) {
    // Face slots are 0 side, 1 bottom, 2 top. Grass puts dirt.png's rect in slot 1, while Wood,
    // with no bottom picture, leaves slot 1 unset.
    Texture* faces[3] = {t.sideTexture, t.bottomTexture, t.topTexture};
    for (int f = 0; f < 3; ++f)
      if (faces[f]) setRect(blockAtlas->getTexCoordRect(faces[f]), t.faceRects[f], t.faceCorners[f]);
  }
  for (CoveringType& c : coveringTypes)
    if (c.texture) setRect(blockAtlas->getTexCoordRect(c.texture), c.rect, c.corners);
  parser.reset();
}

}  // namespace Quillmere
