/*
 * Tests the block and covering tables that buildBlockTypes fills from the staged resources. It
 * checks that the game's texture list names pictures that exist, that each id is a block, a
 * covering or nothing, and that each block row carries its name, flags, mass and face pictures. It
 * also checks that faces take their rectangles from the shared atlas and that a second build
 * creates nothing new. The BlockTable fixture opens a GL test context before building the tables;
 * the two plain tests read only files and id checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/KTLEntity.h"
#include "core/KTLParser.h"
#include "core/KTLStructure.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "support/GLTestContext.h"
#include "world/BlockTypes.h"

using namespace Quillmere;

namespace {

// The two parts are joined as plain strings, so the staged resources path must end in a separator
// for this to name a folder.
const std::string gameFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";

// A null texture, or a path shorter than the name, is false; the length test comes first so the
// compare offset never wraps below zero.
bool endsWith(const Texture* t, const std::string& name) {
  return t && t->path.size() >= name.size() &&
         t->path.compare(t->path.size() - name.size(), name.size(), name) == 0;
}

// Exact float equality on all four fields: two lookups that should land on the same atlas member
// must give identical rectangles.
bool sameRect(const TextureBlock::TexCoordRect& a, const TextureBlock::TexCoordRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// GLTest::SetUp runs before buildBlockTypes so a context exists when the pictures go into the
// atlas, which must end with a nonzero id.
class BlockTable : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
  }
};

}  // namespace

TEST(GameTextureList, EveryPictureItNamesIsInTheResourceFolder) {
  KTLParser parser;
  ASSERT_TRUE(parser.parseFile(gameFolder + "textures.ktl"));
  ASSERT_TRUE(parser.root);
  ASSERT_GE(parser.root->subEntities.size(), 20u);
  for (const char* tool : {"wire", "pick", "grapplingHook", "gravityGun"})
    EXPECT_TRUE(parser.root->lookup(tool)) << tool;
  // The block and covering pictures are fixed here, and the list's own entries are appended, so
  // every picture either source names must open.
  std::vector<std::string> files = {"blank.png",  "stone.png", "orange.png",  "sideGrass.png", "grass.png",
                                    "dirt.png",   "wood.png",  "woodTop.png", "leaf.png",      "glass.png",
                                    "wicker.png", "torch.png", "rail.png"};
  for (KTLEntity* e : parser.root->subEntities) files.push_back(e->value);
  for (const std::string& f : files) EXPECT_TRUE(std::ifstream(gameFolder + f).good()) << f;
}

// Blocks and coverings share one id space (the inventory's Blocks category holds both): each id
// names a block, a covering or nothing, and the tables reach exactly as far as the ids.
TEST(BlockIdSpace, EachIdNamesABlockACoveringOrNothing) {
  const struct {
    int64_t id;
    bool block, covering;
  } cases[] = {
      {-1, false, false},           {BlockId::Air, true, false},  {BlockId::Wicker, true, false},
      {BlockId::Torch, false, true}, {BlockId::Rail, false, true}, {idSpaceSize, false, false},
      {int64_t(1) << 40, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isBlockId(c.id), c.block) << c.id;
    EXPECT_EQ(isCoveringId(c.id), c.covering) << c.id;
  }
  // The counts pin the tables: blocks take ids 0 to 8 (Wicker last), and coverings run to 10, with
  // Torch at 9 and Rail at 10.
  EXPECT_EQ(blockTypeCount, 9);
  EXPECT_EQ(coveringTypeCount, 11);
}

TEST_F(BlockTable, RowsHoldTheGameValues) {
  struct Row {
    uint8_t id;
    const char* name;
    uint8_t flags;
    float mass;
    const char *side, *top, *bottom;
  } rows[] = {
      {BlockId::Air, "Air", 7, 0, nullptr, nullptr, nullptr},
      {BlockId::Stone, "Stone", 0, 2600, "stone.png", nullptr, nullptr},
      {BlockId::TestBlock, "Test Block", 0, 100, "orange.png", nullptr, nullptr},
      {BlockId::Grass, "Grass", 0, 1000, "sideGrass.png", "grass.png", "dirt.png"},
      {BlockId::Dirt, "Dirt", 0, 1000, "dirt.png", nullptr, nullptr},
      {BlockId::Wood, "Wood", 0, 100, "wood.png", "woodTop.png", nullptr},
      {BlockId::Leaf, "Leaf", 0, 50, "leaf.png", nullptr, nullptr},
      {BlockId::Glass, "Glass", 4, 30, "glass.png", nullptr, nullptr},
      {BlockId::Wicker, "Wicker", 0, 30, "wicker.png", nullptr, nullptr},
  };
  size_t blockIds = 0;
  // Walking the whole id space means a block added without a row below makes this count differ
  // from the table's size.
  for (int id = 0; id < idSpaceSize; ++id) blockIds += isBlockId(id);
  EXPECT_EQ(blockIds, std::size(rows)) << "every block id has its row here";
  for (const Row& r : rows) {
    ASSERT_TRUE(isBlockId(r.id)) << r.name;
    const BlockType& t = blockTypes[r.id];
    EXPECT_EQ(t.name, r.name);
    EXPECT_EQ(t.flags, r.flags) << r.name;
    EXPECT_EQ(t.mass, r.mass) << r.name;
    EXPECT_EQ(t.colour[3], 1.0f);
    const Texture* textures[3] = {t.sideTexture, t.topTexture, t.bottomTexture};
    const char* names[3] = {r.side, r.top, r.bottom};
    // A null name means that face must have no texture at all, not a fallback picture.
    for (int f = 0; f < 3; ++f) {
      if (names[f])
        EXPECT_TRUE(endsWith(textures[f], std::string("Resources/") + names[f])) << r.name << f;
      else
        EXPECT_EQ(textures[f], nullptr) << r.name << f;
    }
  }
  EXPECT_EQ(coveringTypes[9].name, "Torch");
  EXPECT_EQ(coveringTypes[9].lightLevel, 14);
  EXPECT_EQ(coveringTypes[9].width, 0.15f);
  EXPECT_EQ(coveringTypes[9].height, 0.7f);
  EXPECT_EQ(coveringTypes[10].name, "Rail");
  EXPECT_EQ(coveringTypes[10].lightLevel, 0);
  EXPECT_EQ(coveringTypes[10].width, 0.2f);
  // Ids below coveringTypeCount that are blocks, not coverings, must leave the covering texture
  // empty.
  for (int id = 0; id < coveringTypeCount; ++id)
    if (!isCoveringId(id)) EXPECT_EQ(coveringTypes[id].texture, nullptr) << id;
}

TEST_F(BlockTable, FacesTakeTheirAtlasRectangles) {
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(blockTypes[0].faceRects[f][k], 0.0f) << "Air has no textures";
  const BlockType& grass = blockTypes[3];
  auto rectOf = [](Texture* t) { return blockAtlas->getTexCoordRect(t); };
  // Entries run side, bottom, top.
  EXPECT_EQ(grass.faceRects[0][0], rectOf(grass.sideTexture).x);
  EXPECT_EQ(grass.faceRects[1][1], rectOf(grass.bottomTexture).y);
  EXPECT_EQ(grass.faceRects[2][2], rectOf(grass.topTexture).width);
  // faceCorners holds the far corner: for the top face, x + width and y + height of its atlas
  // rectangle.
  EXPECT_EQ(grass.faceCorners[2][2][0], rectOf(grass.topTexture).x + rectOf(grass.topTexture).width);
  EXPECT_EQ(grass.faceCorners[2][2][1], rectOf(grass.topTexture).y + rectOf(grass.topTexture).height);
  const BlockType& wood = blockTypes[5];
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(wood.faceRects[1][k], 0.0f) << "no bottom texture: the side one serves";
  EXPECT_GT(wood.faceRects[2][2], 0.0f);
  EXPECT_EQ(coveringTypes[9].rect[0], rectOf(coveringTypes[9].texture).x);
  // Air is skipped at id 0; every other block's side rectangle must lie inside the atlas's 0..1
  // range with a positive width.
  for (int id = 1; id < blockTypeCount; ++id) {
    if (!isBlockId(id)) continue;
    const float* r = blockTypes[id].faceRects[0];
    EXPECT_GE(r[0], 0.0f);
    EXPECT_LE(r[0] + r[2], 1.0f);
    EXPECT_GT(r[2], 0.0f);
  }
}

TEST_F(BlockTable, AtlasHoldsEveryPictureAndAnswersBlankForStrangers) {
  int dirt = 0;
  for (Texture* t : blockAtlas->textures) {
    dirt += endsWith(t, "/dirt.png");
    EXPECT_GT(t->width, 0) << t->path;
  }
  // Dirt and Grass's bottom load the same file, yet each keeps its own atlas member.
  EXPECT_EQ(dirt, 2) << "Dirt and the bottom of Grass each have their own member";
  // Every "key = picture.png;" line of the list, counted from the text itself, is one named picture.
  size_t listed = 0;
  std::ifstream list(gameFolder + "textures.ktl");
  for (std::string line; std::getline(list, line);)
    listed += line.find(".png;") != std::string::npos && line.find('=') != std::string::npos;
  ASSERT_GE(listed, 30u) << "the mechanisms' pictures and the nine gate faces at the least";
  const size_t named = GameTextureMap::resources.size();
  EXPECT_EQ(named, listed) << "each picture the list names is read";
  // blank, eleven block faces, two coverings and the named pictures
  EXPECT_EQ(blockAtlas->textures.size(), 1 + 11 + 2 + named);
  Texture* wire = GameTextureMap::resources.at("wire");
  EXPECT_TRUE(blockAtlas->hasTexture(wire));
  EXPECT_NE(blockAtlas->id, 0u);
  // An unknown or null texture gets blank's rectangle rather than a failure.
  EXPECT_TRUE(sameRect(blockAtlas->getTexCoordRect(nullptr), blockAtlas->getTexCoordRect(blankTexture)));
}

TEST_F(BlockTable, SecondCallChangesNothing) {
  TextureBlock* atlas = blockAtlas;
  Texture* stone = blockTypes[1].sideTexture;
  const int64_t textures = UseCounter<Texture>::instancesCreated();
  buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
  EXPECT_EQ(blockAtlas, atlas);
  EXPECT_EQ(blockTypes[1].sideTexture, stone);
  // The Texture instance count staying put shows the second build loaded no picture again.
  EXPECT_EQ(UseCounter<Texture>::instancesCreated(), textures);
}
