/*
 * Tests ObjMtlParser on MTL and OBJ text passed as strings. Each statement fills the
 * ObjModelSource returned by source(), and each problem becomes a message flagged as error or not,
 * usually quoting file and line. File existence comes from a callback, which parserWith fakes with
 * a fixed set of paths. MTL is parsed before OBJ wherever usemtl must find materials by name.
 * Cases cover material statements, texture lookup, vertex data, face corner records, material
 * ranges and junk input.
 */
#include <gtest/gtest.h>

#include <set>

#include "graphics/ObjMtlParser.h"

namespace {

// A parser for the model "models/box" whose file system holds exactly `files`.
ObjMtlParser parserWith(std::set<std::string> files = {}) {
  // The lambda captures the set by value, so the parser keeps no reference to the argument.
  return ObjMtlParser("models/box", [files](const std::string& p) { return files.count(p) > 0; });
}

// Matches any message of the chosen kind whose text contains part. An empty part therefore matches
// every message of that kind.
bool hasMessage(const ObjMtlParser& p, bool error, const std::string& part) {
  for (const auto& m : p.messages())
    if (m.error == error && m.text.find(part) != std::string::npos) return true;
  return false;
}

TEST(ObjMtlParser, MaterialStatementsFillTheLastMaterial) {
  auto p = parserWith();
  p.parseMtl(
      "# comment\n"
      "newmtl red\n"
      "Ns 12.5\n"
      "Ka 0.1 0.2 0.3\n"
      "Kd 1 0 0\n"
      "Ks 0.5 0.5 0.5\n"
      "illum 2\n"
      "Ni 1.5\n"
      "newmtl glass\n"
      "d 0.25\n");
  const auto& m = p.source().materials;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_FLOAT_EQ(m[0].shininess, 12.5f);
  EXPECT_EQ(m[0].ambientColor, (std::array<float, 4>{{0.1f, 0.2f, 0.3f, 1}}));
  EXPECT_EQ(m[0].diffuseColor, (std::array<float, 4>{{1, 0, 0, 1}}));
  EXPECT_EQ(m[0].specularColor, (std::array<float, 4>{{0.5f, 0.5f, 0.5f, 1}}));
  // No map_Kd was given, so no texture is attached.
  EXPECT_EQ(m[0].textureIndex, -1);
  // "d" sets the alpha of all three colours and nothing else.
  EXPECT_EQ(m[1].diffuseColor, (std::array<float, 4>{{1, 1, 1, 0.25f}}));
  EXPECT_EQ(m[1].specularColor[3], 0.25f);
  EXPECT_EQ(m[1].ambientColor[3], 0.25f);
  // Each newmtl prints an informational block headed by its index and listing its name.
  EXPECT_TRUE(hasMessage(p, false, "+=Material[1]=====================+"));
  EXPECT_TRUE(hasMessage(p, false, "|\tName: glass"));
  // With an empty part this asserts that no error message at all was produced.
  EXPECT_FALSE(hasMessage(p, true, ""));
}

// Kd before any newmtl is an ignored error, and Tf is only noted. map_Ks is an error. An
// unreadable Kd operand becomes 0 while the others are kept, which gives (0.5, 0, 1).
TEST(ObjMtlParser, UnknownAndUnsupportedMaterialStatementsAreReported) {
  auto p = parserWith();
  p.parseMtl("Kd 1 1 1\nnewmtl a\nTf 1 1 1\nmap_Ks shine.png\nKd 0.5 x 1\n");
  EXPECT_TRUE(hasMessage(p, true, "\"Kd\" before the first \"newmtl\" is ignored (models/box.mtl, line 1)"));
  EXPECT_TRUE(hasMessage(p, false, "Identifier: \"Tf\" in MTL block found but no use known for it"));
  EXPECT_TRUE(hasMessage(p, true, "Map_ks processing not implemented"));
  EXPECT_TRUE(hasMessage(p, true, "found \"x\"; 0 is used (models/box.mtl, line 5)"));
  ASSERT_EQ(p.source().materials.size(), 1u);
  EXPECT_EQ(p.source().materials[0].diffuseColor, (std::array<float, 4>{{0.5f, 0, 1, 1}}));
}

// The written extension is replaced by .png, and a trailing CR is dropped. The file is then
// accepted either as written or joined to the model's folder "models/", with no path
// normalisation. When neither exists, textureIndex stays -1 and no path is stored.
TEST(ObjMtlParser, DiffuseMapsAreFoundAsPngBesideTheModel) {
  struct Case {
    const char* written;
    std::set<std::string> files;
    int32_t index;
    const char* path;
  };
  const Case cases[] = {
      {"wood.png", {"wood.png"}, 0, "wood.png"},
      {"wood.jpg", {"wood.png"}, 0, "wood.png"},
      {"wood.TGA", {"models/wood.png"}, 0, "models/wood.png"},
      {"wood.png\r", {"models/wood.png"}, 0, "models/wood.png"},
      {"wood", {"models/wood.png"}, 0, "models/wood.png"},
      {"../tex/wood", {"models/../tex/wood.png"}, 0, "models/../tex/wood.png"},
      {"wood.png", {}, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    auto p = parserWith(c.files);
    p.parseMtl(std::string("newmtl m\nmap_Kd ") + c.written + "\n");
    EXPECT_EQ(p.source().materials.at(0).textureIndex, c.index);
    if (c.path) {
      ASSERT_EQ(p.source().texturePaths.size(), 1u);
      EXPECT_EQ(p.source().texturePaths[0], c.path);
    } else {
      EXPECT_TRUE(p.source().texturePaths.empty());
      // The error names the path beside the model and the MTL line of the map_Kd.
      EXPECT_TRUE(
          hasMessage(p, true,
                     "Model at \"models/box.obj\" requires kd texture \"models/wood.png\" but no such "
                     "file exists (models/box.mtl, line 2)"));
    }
  }
}

// Textures are keyed by resolved path. a.bmp resolves to models/a.png, so it reuses index 0
// instead of adding a third entry.
TEST(ObjMtlParser, MaterialsNamingTheSameImageShareOneTexture) {
  auto p = parserWith({"models/a.png", "models/b.png"});
  p.parseMtl("newmtl x\nmap_Kd a.png\nnewmtl y\nmap_Kd b.png\nnewmtl z\nmap_Kd a.bmp\n");
  const auto& s = p.source();
  EXPECT_EQ(s.texturePaths, (std::vector<std::string>{"models/a.png", "models/b.png"}));
  EXPECT_EQ(s.materials[0].textureIndex, 0);
  EXPECT_EQ(s.materials[1].textureIndex, 1);
  EXPECT_EQ(s.materials[2].textureIndex, 0);
}

// o, mtllib and s lines pass silently. Surrounding blanks, tabs and a CR are tolerated, and
// exponents and a leading + parse. Normals are scaled to unit length, except the zero normal,
// which is kept as it is.
TEST(ObjMtlParser, VerticesNormalsAndTextureCoordinates) {
  auto p = parserWith();
  p.parseObj(
      "o thing\n"
      "v 1 2 3\n"
      "v\t4\t5\t6\n"  // tabs separate operands as blanks do
      "vn 0 0 2\n"
      "vn 0 0 0\n"
      "vt 0.25 0.75\n"
      "  v 7 8 9  \n"
      "v 1e2 -2.5 +3\r\n"
      "mtllib other.mtl\n"
      "s off\n");
  const auto& s = p.source();
  ASSERT_EQ(s.positions.size(), 4u);
  EXPECT_EQ(s.positions[1], (std::array<float, 3>{{4, 5, 6}}));
  EXPECT_EQ(s.positions[2], (std::array<float, 3>{{7, 8, 9}}));
  EXPECT_EQ(s.positions[3], (std::array<float, 3>{{100, -2.5f, 3}}));
  ASSERT_EQ(s.normals.size(), 2u);
  EXPECT_EQ(s.normals[0], (std::array<float, 3>{{0, 0, 1}}));
  EXPECT_EQ(s.normals[1], (std::array<float, 3>{{0, 0, 0}}));
  ASSERT_EQ(s.texCoords.size(), 1u);
  EXPECT_EQ(s.texCoords[0], (std::array<float, 2>{{0.25f, 0.75f}}));
  EXPECT_TRUE(p.messages().empty());
}

// A bad or missing operand becomes 0 and is reported, but the vertex is still stored. Later
// position numbers therefore don't shift, and face 2 3 4 still names existing positions.
TEST(ObjMtlParser, MalformedNumbersKeepLaterIndicesInStep) {
  auto p = parserWith();
  p.parseObj("v 1 2 3\nv 1 nan 3\nv 4 5\nv 1 2 3\nf 2 3 4\n");
  const auto& s = p.source();
  ASSERT_EQ(s.positions.size(), 4u);
  EXPECT_EQ(s.positions[1], (std::array<float, 3>{{1, 0, 3}}));
  EXPECT_EQ(s.positions[2], (std::array<float, 3>{{4, 5, 0}}));
  EXPECT_TRUE(hasMessage(p, true, "(models/box.obj, line 2)"));
  EXPECT_TRUE(hasMessage(p, true, "(models/box.obj, line 3)"));
  EXPECT_EQ(s.faces.size(), 1u);
}

// A corner keeps v, vt and vn as written, counted from 1, with -1 for an absent index. All corners
// go into one shared array, each face holds a count into it, and triangleCount adds corners minus
// two per face.
TEST(ObjMtlParser, FaceCornersAndQuads) {
  auto p = parserWith();
  p.parseObj(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
      "vt 0 0\nvt 1 1\nvn 0 0 1\n"
      "f 1 2 3 4\n"
      "f 1/1 2/2/1 3//1\n"
      "f 1 2 3 4 5\n"
      "f 1 2 3\r\n");
  const auto& s = p.source();
  ASSERT_EQ(s.faces.size(), 4u);
  EXPECT_EQ(s.faces[0].cornerCount, 4u);
  EXPECT_EQ(s.faces[1].cornerCount, 3u);
  auto c = [&s](uint32_t i) {
    const ObjCorner& k = s.corner(s.faces[1], i);
    return std::array<int32_t, 3>{{k.v, k.vt, k.vn}};
  };
  EXPECT_EQ(c(0), (std::array<int32_t, 3>{{1, 1, -1}}));
  EXPECT_EQ(c(1), (std::array<int32_t, 3>{{2, 2, 1}}));
  EXPECT_EQ(c(2), (std::array<int32_t, 3>{{3, -1, 1}}));
  // A fifth operand is a fifth corner: the face is a fan of three triangles.
  EXPECT_EQ(s.faces[2].cornerCount, 5u);
  EXPECT_EQ(s.corner(s.faces[2], 4).v, 5);
  // The trailing CR adds no corner.
  EXPECT_EQ(s.corner(s.faces[3], 2).v, 3);
  EXPECT_EQ(s.corners.size(), 4u + 3u + 5u + 3u);
  EXPECT_EQ(s.triangleCount, 2u + 1u + 3u + 1u);
  EXPECT_TRUE(p.messages().empty());
}

TEST(ObjMtlParser, BadFacesAreSkippedWithTheirLineNumber) {
  const char* const header = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\n";  // lines 1-5
  struct Case {
    const char* face;
    const char* message;
  };
  const Case cases[] = {
      {"f 0 1 2", "\"0\" holds the index 0"},
      {"f -4 1 2", "names position -4 but only 3"},
      {"f 1 2 4", "names position 4 but only 3"},
      {"f 1/2 2 3", "names texture coordinate 2 but only 1"},
      {"f 1//2 2 3", "names normal 2 but only 1"},
      {"f 1/0 2 3", "\"1/0\" holds the index 0"},
      {"f 1 2", "at least three corners"},
      {"f 1 2 ", "at least three corners"},
      {"f 1 2 3 1 2 0", "\"0\" holds the index 0"},
      {"f 1 2 3 1 4/1", "corner 5 names position 4 but only 3"},
      {"f 1 2 3 /1", "corner 4 has no position index"},
      {"f a 2 3", "\"a\" is not a number"},
      {"f 1 2 99999999999", "\"99999999999\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    auto p = parserWith();
    p.parseObj(std::string(header) + "usemtl m\n" + c.face + "\nf 1 2 3\n");
    EXPECT_EQ(p.source().faces.size(), 1u);
    EXPECT_EQ(p.source().ranges.at(0).count, 1u);
    EXPECT_TRUE(hasMessage(p, true, c.message));
    EXPECT_TRUE(hasMessage(p, true, "(models/box.obj, line 7)"));
  }
}

// Indices may name only positions read before the face, so the fourth vertex, read later, doesn't
// make position 3 valid.
TEST(ObjMtlParser, ForwardReferencesAreRefused) {
  auto p = parserWith();
  p.parseObj("v 0 0 0\nv 1 0 0\nf 1 2 3\nv 1 1 0\n");
  EXPECT_TRUE(p.source().faces.empty());
  EXPECT_TRUE(hasMessage(p, true, "line 3"));
}

// Each usemtl opens a range whose first value is the triangle count at that point. The face before
// any usemtl is triangle 0 and lies outside every range. "second" gets triangles 1 to 3, the
// unknown "nothing" falls back to material 0, and the trailing usemtl opens an empty range at 5.
TEST(ObjMtlParser, MaterialRangesCountTriangles) {
  auto p = parserWith();
  p.parseMtl("newmtl first\nnewmtl second\n");
  p.parseObj(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "f 1 2 3\n"  // before any usemtl: in no range
      "usemtl second\n"
      "f 1 2 3 4\n"
      "f 1 2 3\n"
      "usemtl nothing\n"
      "f 1 2 3\n"
      "usemtl first\n");
  const auto& r = p.source().ranges;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ((std::array<uint32_t, 3>{{r[0].first, r[0].count, r[0].material}}),
            (std::array<uint32_t, 3>{{1, 3, 1}}));
  EXPECT_EQ((std::array<uint32_t, 3>{{r[1].first, r[1].count, r[1].material}}),
            (std::array<uint32_t, 3>{{4, 1, 0}}));
  EXPECT_EQ((std::array<uint32_t, 3>{{r[2].first, r[2].count, r[2].material}}),
            (std::array<uint32_t, 3>{{5, 0, 0}}));
  EXPECT_TRUE(hasMessage(p, false, "Using mtl [1]: second"));
  EXPECT_TRUE(hasMessage(p, false, "\tLength: 3"));
  EXPECT_TRUE(hasMessage(p, false, "Using mtl [0]: nothing"));
}

// A repeated name resolves to its latest newmtl, index 2 rather than 0.
TEST(ObjMtlParser, RepeatedMaterialNameSelectsTheNewerMaterial) {
  auto p = parserWith();
  p.parseMtl("newmtl a\nnewmtl b\nnewmtl a\n");
  p.parseObj("usemtl a\n");
  EXPECT_EQ(p.source().ranges.at(0).material, 2u);
}

// The explicit length 6 keeps the embedded NUL bytes. Empty, blank, binary and bare-keyword text
// yields no faces or materials from either parser.
TEST(ObjMtlParser, EmptyAndBinaryTextYieldNothing) {
  for (std::string text : {std::string(), std::string("\n\n\n"), std::string("\0\0 \xff\xfe\n", 6),
                           std::string("f"), std::string(" "), std::string("usemtl")}) {
    auto p = parserWith();
    p.parseMtl(text);
    p.parseObj(text);
    EXPECT_TRUE(p.source().faces.empty());
    EXPECT_TRUE(p.source().materials.empty());
  }
}

}  // namespace
