// Reads the text of a Wavefront MTL material library and OBJ mesh into plain records.
// It touches neither OpenGL nor the printers, so a model's text can be parsed from memory
// (tests, fuzzing) and the caller decides where the messages go.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One material as the MTL file describes it, with the defaults of a fresh "newmtl".
struct ObjMaterial {
  std::array<float, 4> specularColor{{1, 1, 1, 1}};
  std::array<float, 4> diffuseColor{{1, 1, 1, 1}};
  std::array<float, 4> ambientColor{{1, 1, 1, 1}};
  float shininess = 0;
  int32_t textureIndex = -1;
};

// A face corner: 1-based indices into positions, texture coordinates and normals; -1 when absent.
struct ObjCorner {
  int32_t v = -1;
  int32_t vt = -1;
  int32_t vn = -1;

  bool isEmpty() const { return v == -1 && vt == -1 && vn == -1; }
  bool operator<(const ObjCorner& o) const {
    if (v != o.v) return v < o.v;
    if (vt != o.vt) return vt < o.vt;
    return vn < o.vn;
  }
};

// A face of three or more corners, kept as a slice of ObjModelSource::corners. It is cut into a
// fan around its first corner, so a quad gives two triangles and an n-gon n - 2.
struct ObjFace {
  uint32_t firstCorner = 0;
  uint32_t cornerCount = 0;
  uint32_t triangleCount() const { return cornerCount - 2; }
};

// Triangles [first, first + count) use the material `material`.
struct ObjMaterialRange {
  uint32_t first = 0;
  uint32_t count = 0;
  uint32_t material = 0;
};

struct ObjParserMessage {
  bool error;  // true: the error printer; false: the standard printer
  std::string text;
};

// Everything one parse of an MTL and an OBJ file yields.
struct ObjModelSource {
  std::vector<ObjMaterial> materials;
  std::vector<std::string> texturePaths;  // distinct diffuse maps, in order of first use
  std::vector<int> textureLines;          // the MTL line that first named each of them
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> texCoords;
  std::vector<ObjCorner> corners;  // the corners of all faces, face after face
  std::vector<ObjFace> faces;
  std::vector<ObjMaterialRange> ranges;
  uint64_t triangleCount = 0;

  const ObjCorner& corner(const ObjFace& f, uint32_t i) const { return corners[f.firstCorner + i]; }
};

class ObjMtlParser {
 public:
  using FileExists = std::function<bool(const std::string&)>;

  // `modelPath` is the model's path without extension; it names the files in messages and gives
  // the folder in which diffuse maps are looked for. `fileExists` answers for diffuse map files.
  ObjMtlParser(std::string modelPath, FileExists fileExists);

  void parseMtl(const std::string& text);
  void parseObj(const std::string& text);

  const ObjModelSource& source() const { return parsed; }
  ObjModelSource& source() { return parsed; }
  const std::vector<ObjParserMessage>& messages() const { return log; }
  void clearMessages() { log.clear(); }

  // The model's folder: `modelPath` up to and including its last "/", or empty.
  static std::string directoryOf(const std::string& modelPath);
  // The diffuse map name with its extension replaced by ".png" (unless it ends in ".png").
  static std::string pngNameFor(const std::string& name);

 private:
  using Tokens = std::vector<std::string>;
  template <typename Handler>
  void forEachStatement(const std::string& text, Handler handler);

  void mtlStatement(const Tokens& t, int line);
  void diffuseMap(const std::string& name, int line);
  void objStatement(const Tokens& t, int line);
  void face(const Tokens& t, int line);
  void useMaterial(const std::string& name);

  // Reads operand i as a float; a missing or non-numeric operand is reported and gives 0.
  float number(const Tokens& t, size_t i, const char* file, int line);
  // Fills one corner from an operand such as 3, 3/1, 3//2 or 3/1/2, a negative index counting
  // back from the last entry read so far; answers what is wrong with it.
  std::string corner(const std::string& operand, ObjCorner& out);
  bool checkCorner(const ObjCorner& c, size_t slot, int line);

  void standard(std::string text) { log.push_back({false, std::move(text)}); }
  void error(std::string text) { log.push_back({true, std::move(text)}); }
  std::string where(const char* extension, int line) const;

  std::string modelPath;
  FileExists fileExists;
  ObjModelSource parsed;
  std::map<std::string, int32_t> materialNames;
  std::map<std::string, int32_t> textureNames;
  std::vector<ObjParserMessage> log;
};
