/*
 * Tests OrvelAbstractModel, which holds vertices, three-corner faces, bones, textures, and named
 * or numbered vertex and face groups. Edits are checked for the signals they emit, the renumbering
 * after removals, the errors printed for bad indices, and the binding of vertices to bones.
 * Records are written to a buffer of exactly getSerializedSize() bytes through Orvel::mstream and
 * read back, including an older face layout and damaged counts that must leave the target model
 * untouched. errorPrinter capture collects printed errors for searching.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/OrvelAbstractModel.h"
#include "graphics/Texture.h"

namespace {

using V3 = Vertex<3, float>;

// The buffer is sized by getSerializedSize, and the writer must fill it exactly, so any
// disagreement between the two fails here.
std::vector<unsigned char> write(OrvelAbstractModel& m) {
  std::vector<unsigned char> bytes(m.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  m.serializeData(out);
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(out.bytesWritten(), bytes.size());
  return bytes;
}

bool read(OrvelAbstractModel& m, const std::vector<unsigned char>& bytes) {
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  m.unserializeData(in);
  return !in.failed();
}

// Four vertices, three faces sharing vertex 1, a vertex group and a face group.
void buildStrip(OrvelAbstractModel& m) {
  // Vertex i sits at (i, i*i, 0), so a position shows which original vertex survived renumbering.
  for (int i = 0; i < 4; ++i) m.addVertex(V3(static_cast<float>(i), static_cast<float>(i * i), 0));
  m.addFace(0, 1, 2);
  m.addFace(1, 2, 3);
  m.addFace(2, 3, 0);
}

// Records the slots called, in order, so a test can check which signals fired and how often.
struct Listener : Principis {
  std::vector<std::string> heard;
  void geometry() { heard.push_back("geometry"); }
  void skeleton() { heard.push_back("skeleton"); }
};

// addVertex announces geometry and addBone announces skeleton. createVertexGroup emits neither
// connected signal. updateFromSkeleton sets geometryChanged and announces geometry again.
TEST(OrvelAbstractModel, EditsAnnounceTheirChanges) {
  SignalRegistry_t registry;
  OrvelAbstractModel m;
  Listener l;
  registry.connect(&m, "geometry changed", &l, &Listener::geometry);
  registry.connect(&m, "skeleton changed", &l, &Listener::skeleton);
  int32_t v = m.addVertex(V3(1, 0, 0));
  m.addBone();
  m.createVertexGroup("quiet");
  m.geometryChanged = false;
  m.setVertexBone(v, 0);  // binding announces nothing and leaves the flag alone
  EXPECT_FALSE(m.geometryChanged);
  m.updateFromSkeleton();
  EXPECT_TRUE(m.geometryChanged);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"geometry", "skeleton", "geometry"}));
}

// Named vertex groups count down from -1, and named face groups count up from 0. Unnamed groups of
// either kind start at -1000 and count down. An explicit id is used as given, and the next named
// group skips ids already taken.
TEST(OrvelAbstractModel, GroupIdsAndNames) {
  OrvelAbstractModel m;
  EXPECT_EQ(m.createVertexGroup("a"), -1);
  EXPECT_EQ(m.createVertexGroup("b"), -2);
  EXPECT_EQ(m.createFaceGroup("a"), 0);
  EXPECT_EQ(m.createFaceGroup("b"), 1);
  EXPECT_EQ(m.createVertexGroup(), -1000);
  EXPECT_EQ(m.createVertexGroup(), -1001);
  EXPECT_EQ(m.createFaceGroup(), -1000);
  EXPECT_EQ(m.createVertexGroup(-3), -3);
  EXPECT_EQ(m.createVertexGroup("c"), -4);  // -3 is taken by the numbered group
  EXPECT_EQ(m.createFaceGroup(2), 2);

  // A repeated name or id returns the existing id and prints a notice, which capture keeps in
  // captureBuffer.
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  EXPECT_EQ(m.createVertexGroup("a"), -1);
  EXPECT_EQ(m.createFaceGroup("b"), 1);
  EXPECT_EQ(m.createVertexGroup(-2), -2);
  EXPECT_EQ(m.createFaceGroup(2), 2);
  errorPrinter.capturing = false;
  const std::string& said = errorPrinter.captureBuffer;
  EXPECT_NE(said.find("Vertex group [a] already exists, returning existing group"), std::string::npos);
  EXPECT_NE(said.find("face group [b] already exists, returning existing group"), std::string::npos);
  EXPECT_NE(said.find("Vertex group [-2] already exists, returning existing group"), std::string::npos);
  EXPECT_NE(said.find("Face group [2] already exists, return exisiting group"), std::string::npos);

  // A second name mapped to the same id is removed together with the group's own name.
  m.vertexGroupNames["alias"] = -1;
  m.removeVertexGroup(-1);
  EXPECT_EQ(m.vertexGroups.count(-1), 0u);
  EXPECT_EQ(m.vertexGroupNames.count("a") + m.vertexGroupNames.count("alias"), 0u);
  m.removeVertexGroup("b");
  EXPECT_EQ(m.vertexGroups.count(-2), 0u);
  // An unknown name removes nothing, so -1000, -1001, -3 and -4 remain.
  m.removeVertexGroup("nobody");
  EXPECT_EQ(m.vertexGroups.size(), 4u);
}

TEST(OrvelAbstractModel, RemovingAVertexRemovesItsFacesAndRenumbers) {
  OrvelAbstractModel m;
  buildStrip(m);
  m.addFace(0, 2, 3);
  int32_t g = m.createVertexGroup("g");
  m.vertexGroups[g].indices = {0, 1, 3, 1};
  int32_t fg = m.createFaceGroup("f");
  m.faceGroups[fg].indices = {0, 1, 3};

  // Faces 0 and 1 use vertex 1 and are deleted, and higher vertex indices drop by one. Faces
  // (2,3,0) and (0,2,3) become (1,2,0) and (0,1,2). Group entries for vertex 1 vanish, both of
  // them, and face group entry 3 becomes 1.
  m.removeVertex(1);
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.vertices[2].position, (V3(3, 9, 0)));
  ASSERT_EQ(m.faces.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>(m.faces[0].corners, m.faces[0].corners + 3),
            (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(std::vector<int32_t>(m.faces[1].corners, m.faces[1].corners + 3),
            (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(m.vertexGroups[g].indices, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(m.faceGroups[fg].indices, (std::vector<int32_t>{1}));

  // The group now holds the old vertices 0 and 3. Removing them and their faces leaves only old
  // vertex 2, and the group itself is gone afterwards.
  m.removePointsInVertexGroup(g, true);
  EXPECT_EQ(m.vertices.size(), 1u);
  EXPECT_TRUE(m.faces.empty());
  EXPECT_EQ(m.vertexGroups.count(g), 0u);
}

TEST(OrvelAbstractModel, RemovingATextureRenumbersTheFaces) {
  OrvelAbstractModel m;
  buildStrip(m);
  Texture a("a.png"), b("b.png"), c("c.png");
  for (Texture* t : {&a, &b, &c}) m.textures.push_back(t);
  m.setFaceTexture(0, 0);
  m.setFaceTexture(1, 1);
  m.setFaceTexture(2, 2);
  // Faces that used texture 1 go to -1, and higher texture indices drop by one.
  m.removeTexture(&b, false);
  EXPECT_EQ(m.textures, (std::vector<Texture*>{&a, &c}));
  EXPECT_EQ(m.faces[0].texture, 0);
  EXPECT_EQ(m.faces[1].texture, -1);
  EXPECT_EQ(m.faces[2].texture, 1);
  EXPECT_EQ(m.textureIndex(&c), 1);
  EXPECT_EQ(m.textureIndex(&b), -1);
  m.removeTexture(&b, false);  // not in the list: nothing happens
  EXPECT_EQ(m.textures.size(), 2u);
  // An out-of-range texture index gives null.
  EXPECT_EQ(m.getTexture(5), nullptr);
}

TEST(OrvelAbstractModel, BindingVerticesToBones) {
  OrvelAbstractModel m;
  int32_t root = m.addBone();
  m.getBone(root)->setPosition(1, 0, 0);
  m.getBone(root)->setLength(2);
  int32_t moved = m.addVertex(V3(2, 1, 0));
  int32_t origin = m.addVertex(V3(0, 0, 0));
  int32_t local = m.addVertex(V3(0, 0, 0));
  m.setVertexLocalPosition(local, V3(1, 0, 5));
  m.setVertexBone(moved, root);
  m.setVertexBone(origin, root);
  m.setVertexBone(local, root);
  // With the bone at (1,0,0), of length 2, along x, (2,1,0) gives local (0.5, 1, 0): the offset
  // along the bone is divided by the length, and the rest is kept.
  EXPECT_EQ(m.vertices[moved].local, (V3(0.5f, 1, 0)));
  // Both zero: the position stays and the local coordinates come from it.
  EXPECT_EQ(m.vertices[origin].position, (V3(0, 0, 0)));
  EXPECT_EQ(m.vertices[origin].local, (V3(-0.5f, 0, 0)));
  // A local position alone places the vertex.
  EXPECT_EQ(m.vertices[local].position, (V3(3, 0, 5)));

  // After a 90-degree turn the bone points along y. Local (0.5, 1, 0) maps to 1 - 1 = 0 in x and
  // 0.5 × 2 = 1 in y.
  m.getBone(root)->setAngles(0, 0, 90);
  m.updateFromSkeleton();
  EXPECT_NEAR(m.vertices[moved].position.x(), 0, 1e-5f);
  EXPECT_NEAR(m.vertices[moved].position.y(), 1, 1e-5f);

  m.addFace(moved, origin, local);
  m.addFace(origin, m.addVertex(V3(9, 9, 9)), origin);
  int32_t other = m.addBone();
  m.setVertexBone(3, other);
  // verticesOfBone lists the bound vertices. facesOfBone lists a face once per corner bound to the
  // bone, so face 0 appears three times and face 1 twice.
  EXPECT_EQ(m.verticesOfBone(root).indices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(m.facesOfBone(root).indices, (std::vector<int32_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(m.facesOfBone(other).indices, (std::vector<int32_t>{1}));
}

TEST(OrvelAbstractModel, BadIndicesAreRefused) {
  OrvelAbstractModel m;
  buildStrip(m);
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  // Each bad vertex, face or bone index prints an error and changes nothing. Vertex 0 even stays
  // at the origin while bound to a missing bone.
  m.setVertexPosition(4, V3(1, 1, 1));
  m.setVertexLocalPosition(-1, V3(1, 1, 1));
  m.setVertexBone(0, 0);  // no bones yet
  m.removeVertex(17);
  m.removeFace(3);
  m.setFaceTexture(-2, 0);
  EXPECT_EQ(m.getBone(0), nullptr);
  m.vertices[0].bone = 5;  // bound to a bone that does not exist
  m.updateFromSkeleton();
  m.setBoneForVertexGroup(-77, 0);
  errorPrinter.capturing = false;
  EXPECT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.faces.size(), 3u);
  EXPECT_EQ(m.vertices[0].position, (V3(0, 0, 0)));
  EXPECT_NE(errorPrinter.captureBuffer.find("no vertex 4"), std::string::npos);
  EXPECT_NE(errorPrinter.captureBuffer.find("no bone 0"), std::string::npos);
}

TEST(OrvelAbstractModel, RecordsRoundTrip) {
  OrvelAbstractModel m;
  buildStrip(m);
  int32_t root = m.addBone();
  int32_t child = m.addBone();
  m.getBone(root)->addChild(m.getBone(child));
  m.getBone(child)->setAngles(0, 0, 90);
  m.updateFromSkeleton();  // a new root has no direction until it is updated
  m.setVertexBone(3, child);
  // Only the texture number is stored. The model has no textures, and none come back.
  m.faces[1].texture = 2;
  m.faces[1].colors[2] = Vertex<4, float>(0.1f, 0.2f, 0.3f, 0.4f);
  m.createVertexGroup("left");
  m.vertexGroups[-1].indices = {0, 3};
  m.createFaceGroup("top");
  m.faceGroups[0].indices = {2};
  m.createFaceGroup();

  auto bytes = write(m);
  // Four 28-byte vertices and three 124-byte faces make up most of the record. Each group or name
  // adds 12 bytes plus its contents, for example 8 for left's two indices and 3 for "top".
  EXPECT_EQ(bytes.size(), 16u + 16 + 28 * 4 + 124 * 3 + 32 + (12 + 8) + (12 + 4) + (12 + 0) + (12 + 4) +
                              (12 + 3) + m.skeleton->getSerializedSize());
  OrvelAbstractModel back;
  ASSERT_TRUE(read(back, bytes));
  ASSERT_EQ(back.vertices.size(), 4u);
  EXPECT_EQ(back.vertices[3].bone, child);
  ASSERT_EQ(back.faces.size(), 3u);
  EXPECT_EQ(back.faces[1].texture, 2);
  EXPECT_EQ(back.faces[1].colors[2], (Vertex<4, float>(0.1f, 0.2f, 0.3f, 0.4f)));
  EXPECT_EQ(back.vertexGroups.at(-1).indices, (std::vector<int32_t>{0, 3}));
  // Groups read back point at the model they were read into.
  EXPECT_EQ(back.vertexGroups.at(-1).model, &back);
  EXPECT_EQ(back.vertexGroupNames.at("left"), -1);
  EXPECT_EQ(back.faceGroups.at(0).indices, (std::vector<int32_t>{2}));
  EXPECT_EQ(back.faceGroups.count(-1000), 1u);
  EXPECT_EQ(back.faceGroupNames.at("top"), 0);
  ASSERT_EQ(back.skeleton->bones.size(), 2u);
  EXPECT_EQ(back.getBone(child)->parent, back.getBone(root));
  EXPECT_TRUE(back.textures.empty());
  // Bound vertices are recomputed from the skeleton after reading.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.vertices[3].position[k], m.vertices[3].position[k], 1e-5f);
}

TEST(OrvelAbstractModel, OlderRecordsHaveShorterFaces) {
  OrvelAbstractModel m;
  buildStrip(m);
  m.faces[2].texture = 1;
  auto bytes = write(m);
  // Make it a 0.1 record: drop the texture field of each face.
  const size_t facesAt = 16 + 8 + 28 * 4 + 8;
  // Erasing from the last face backwards keeps the earlier offsets valid, and each face shrinks
  // from 124 to 120 bytes.
  for (int f = 2; f >= 0; --f)
    bytes.erase(bytes.begin() + facesAt + 124 * f + 120, bytes.begin() + facesAt + 124 * f + 124);
  float version = 0.1f;
  // The version is the float at byte 12, and the total size is the 64-bit value at byte 0, so both
  // must match the shortened record.
  std::memcpy(&bytes[12], &version, 4);
  uint64_t size = bytes.size();
  std::memcpy(&bytes[0], &size, 8);
  OrvelAbstractModel back;
  ASSERT_TRUE(read(back, bytes));
  ASSERT_EQ(back.faces.size(), 3u);
  EXPECT_EQ(back.faces[2].texture, -1);
  EXPECT_EQ(back.faces[2].corners[1], 3);
}

TEST(OrvelAbstractModel, DamagedRecordsLeaveTheModelAsItWas) {
  OrvelAbstractModel m;
  buildStrip(m);
  m.createVertexGroup("left");
  m.vertexGroups[-1].indices = {0, 3};
  const auto good = write(m);
  struct Case {
    const char* name;
    size_t offset;   // where to write
    uint64_t value;  // a 64-bit count
  };
  // The offsets of the counts follow the same layout as the record written above.
  const size_t groupCounts = 16 + 8 + 28 * 4 + 8 + 124 * 3;
  const Case cases[] = {
      {"vertex count", 16, uint64_t(1) << 60},
      {"face count", 16 + 8 + 28 * 4, 1000000},
      {"vertex group count", groupCounts, uint64_t(-1)},
      {"name count", groupCounts + 16, 99},
      {"member count", groupCounts + 32 + 4, uint64_t(1) << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = good;
    // Each case overwrites one 64-bit count with a wrong or huge value. The read must fail, and
    // the prior vertex at (7,7,7) must survive unchanged.
    std::memcpy(&bytes[c.offset], &c.value, 8);
    OrvelAbstractModel back;
    back.addVertex(V3(7, 7, 7));
    errorPrinter.capturing = true;
    EXPECT_FALSE(read(back, bytes));
    errorPrinter.capturing = false;
    ASSERT_EQ(back.vertices.size(), 1u);
    EXPECT_EQ(back.vertices[0].position, (V3(7, 7, 7)));
  }
  auto truncated = good;
  // A record one byte short also fails, and the empty model stays empty.
  truncated.resize(good.size() - 1);
  OrvelAbstractModel back;
  errorPrinter.capturing = true;
  EXPECT_FALSE(read(back, truncated));
  errorPrinter.capturing = false;
  EXPECT_TRUE(back.vertices.empty());
}

}  // namespace
