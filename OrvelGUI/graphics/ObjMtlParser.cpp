/*
 * Parses MTL and OBJ text line by line into an ObjModelSource, logging problems as messages
 * instead of stopping. forEachStatement strips each line, splits it into blank-separated tokens
 * and hands every statement that has an operand to mtlStatement or objStatement. These fill the
 * materials, vertex lists, faces and material ranges. usemtl resolves names only against materials
 * already read, so the MTL text must be parsed before the OBJ text. A face may only name vertex
 * entries that come before it; a bad operand yields 0 and a message, and a bad face is dropped
 * whole.
 */
#include "graphics/ObjMtlParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A carriage return is stripped too, so files written with Windows line ends read the same.
bool isStrippable(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Only blanks and tabs split operands; a carriage return inside a line stays part of its token.
bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// Reads a number the way a default string stream would: leading blanks skipped, an optional
// sign, and whatever follows the number ignored. Non-finite values are refused.
bool readFloat(const std::string& text, float& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here and "+3.5"
  // reads as 3.5.
  if (p < end && *p == '+') ++p;
  float value = 0;
  auto result = std::from_chars(p, end, value, std::chars_format::general);
  // Only the error code is checked, so trailing text such as "1.5abc" still gives 1.5; values out
  // of float range, infinities and NaN fail.
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Same rules as readFloat for a 32-bit integer: "12x" gives 12, while a value beyond the int32_t
// range fails.
bool readInt(const std::string& text, int32_t& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p < end && *p == '+') ++p;
  int32_t value = 0;
  auto result = std::from_chars(p, end, value);
  if (result.ec != std::errc()) return false;
  out = value;
  return true;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ObjMtlParser::ObjMtlParser(std::string path, FileExists exists)
    : modelPath(std::move(path)), fileExists(std::move(exists)) {
  if (!fileExists) fileExists = [](const std::string&) { return false; };
}

// Example: "models/ship" gives "models/", and "ship" gives an empty string, so diffuse maps are
// then looked up only as written.
std::string ObjMtlParser::directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ObjMtlParser::pngNameFor(const std::string& name) {
  if (endsWith(name, ".png")) return name;
  // Only a dot in the file name itself starts an extension, never one in a folder name.
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  // Examples: "wood.jpg" gives "wood.png", "tex.d/wood" gives "tex.d/wood.png" and "wood" gives
  // "wood.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".png";
  return name.substr(0, dot) + ".png";
}

std::string ObjMtlParser::where(const char* extension, int line) const {
  return " (" + modelPath + extension + ", line " + std::to_string(line) + ")";
}

template <typename Handler>
void ObjMtlParser::forEachStatement(const std::string& text, Handler handler) {
  Tokens tokens;
  size_t lineStart = 0;
  int lineNumber = 0;
  // The loop runs until lineStart passes the end, so a last line without a newline is still read;
  // text ending in a newline yields one more empty line, which is skipped.
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    ++lineNumber;
    size_t b = lineStart, e = lineEnd;
    while (b < e && isStrippable(text[b])) ++b;
    while (e > b && isStrippable(text[e - 1])) --e;
    lineStart = lineEnd + 1;

    // Operands are separated by runs of blanks and tabs, as files with aligned columns have them.
    tokens.clear();
    // tokens is reused from line to line; every token begins at a non-separator, so none is empty
    // and tokens[0][0] below is valid.
    size_t i = b;
    while (i < e) {
      const size_t start = i;
      while (i < e && !isSeparator(text[i])) ++i;
      tokens.emplace_back(text, start, i - start);
      while (i < e && isSeparator(text[i])) ++i;
    }
    // A statement without an operand has nothing to act on.
    if (tokens.size() < 2 || tokens[0][0] == '#') continue;
    // A line whose first token starts with '#' is a comment even when it has operands; a lone
    // keyword such as "newmtl" without a name never reaches the handler.
    handler(tokens, lineNumber);
  }
}

// Operands count from 1 after the keyword, so "Kd 0.5 x 1" reports operand 2 and stores 0 in its
// place.
float ObjMtlParser::number(const Tokens& t, size_t i, const char* file, int line) {
  float value = 0;
  if (i >= t.size() || !readFloat(t[i], value)) {
    error("\"" + t[0] + "\" expects a number as operand " + std::to_string(i) + ", found \"" +
          (i < t.size() ? t[i] : std::string()) + "\"; 0 is used" + where(file, line));
    return 0;
  }
  return value;
}

void ObjMtlParser::parseMtl(const std::string& text) {
  forEachStatement(text, [this](const Tokens& t, int line) { mtlStatement(t, line); });
}

void ObjMtlParser::mtlStatement(const Tokens& t, int line) {
  const std::string& key = t[0];
  auto operand = [&t](size_t i) { return i < t.size() ? t[i] : std::string(); };

  // A material's index is its position in parsed.materials; a repeated name is pointed at the
  // newer material, while the older one stays in the list.
  if (key == "newmtl") {
    int32_t index = static_cast<int32_t>(parsed.materials.size());
    standard("+=Material[" + std::to_string(index) + "]=====================+");
    standard("|\tName: " + operand(1));
    parsed.materials.emplace_back();
    materialNames[operand(1)] = index;
    return;
  }
  if (key == "illum" || key == "Ni") return;
  static const char* const known[] = {"Ns", "Ka", "Kd", "Ks", "d", "map_Kd", "map_Ks"};
  bool isKnown = false;
  for (const char* k : known) isKnown = isKnown || key == k;
  // Unknown keywords are only noted on the standard printer, not reported as errors.
  if (!isKnown) {
    standard("Identifier: \"" + key + "\" in MTL block found but no use known for it");
    return;
  }
  if (key == "map_Ks") {
    error("Map_ks processing not implemented");
    return;
  }
  if (parsed.materials.empty()) {
    error("\"" + key + "\" before the first \"newmtl\" is ignored" + where(".mtl", line));
    return;
  }
  ObjMaterial& m = parsed.materials.back();
  // Reads operands 1 to 3 into red, green and blue; alpha is left to the d statement.
  auto colour = [&](std::array<float, 4>& c) {
    for (size_t i = 0; i < 3; ++i) c[i] = number(t, i + 1, ".mtl", line);
  };
  if (key == "Ns") {
    m.shininess = number(t, 1, ".mtl", line);
  } else if (key == "Ka") {
    colour(m.ambientColor);
  } else if (key == "Kd") {
    colour(m.diffuseColor);
  } else if (key == "Ks") {
    colour(m.specularColor);
  } else if (key == "d") {
    float a = number(t, 1, ".mtl", line);
    m.specularColor[3] = m.diffuseColor[3] = m.ambientColor[3] = a;
  } else if (key == "map_Kd") {
    diffuseMap(operand(1), line);
  }
}

void ObjMtlParser::diffuseMap(const std::string& written, int line) {
  ObjMaterial& m = parsed.materials.back();
  standard("|\tTexture: " + written);
  std::string name = pngNameFor(written);
  // The name is tried as written first and then inside the model's folder: with modelPath
  // "models/ship", "wood.jpg" is looked for as "wood.png" and then as "models/wood.png".
  if (!fileExists(name)) name = directoryOf(modelPath) + name;
  if (fileExists(name)) {
    // Textures are shared by resolved path, so two materials naming the same file get one index;
    // textureLines keeps the line of the first naming.
    auto found = textureNames.find(name);
    if (found == textureNames.end()) {
      int32_t index = static_cast<int32_t>(parsed.texturePaths.size());
      found = textureNames.emplace(name, index).first;
      parsed.texturePaths.push_back(name);
      parsed.textureLines.push_back(line);
    }
    m.textureIndex = found->second;
  } else {
    error("Model at \"" + modelPath + ".obj\" requires kd texture \"" + name + "\" but no such file exists" +
          where(".mtl", line));
  }
  standard("|\tIndex: " + std::to_string(m.textureIndex));
}

void ObjMtlParser::parseObj(const std::string& text) {
  forEachStatement(text, [this](const Tokens& t, int line) { objStatement(t, line); });
}

// Keywords other than v, vn, vt, f and usemtl are passed over without a message.
void ObjMtlParser::objStatement(const Tokens& t, int line) {
  const std::string& key = t[0];
  if (key == "v") {
    parsed.positions.push_back(
        {number(t, 1, ".obj", line), number(t, 2, ".obj", line), number(t, 3, ".obj", line)});
  } else if (key == "vn") {
    std::array<float, 3> n{number(t, 1, ".obj", line), number(t, 2, ".obj", line),
                           number(t, 3, ".obj", line)};
    // A normal is scaled to unit length, (0, 0, 2) becoming (0, 0, 1); a zero vector is kept as it
    // is rather than divided by zero.
    float lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (lengthSquared != 0) {
      float length = std::sqrt(lengthSquared);
      for (float& c : n) c /= length;
    }
    parsed.normals.push_back(n);
  } else if (key == "vt") {
    parsed.texCoords.push_back({number(t, 1, ".obj", line), number(t, 2, ".obj", line)});
  } else if (key == "f") {
    face(t, line);
  } else if (key == "usemtl") {
    useMaterial(t.size() > 1 ? t[1] : std::string());
  }
}

// Pieces between slashes fill v, vt and vn in turn; an empty piece leaves -1, so "3//2" gives v 3,
// vt -1, vn 2, and anything after a third slash is ignored.
std::string ObjMtlParser::corner(const std::string& operand, ObjCorner& out) {
  int32_t* slots[3] = {&out.v, &out.vt, &out.vn};
  const char* const names[3] = {"position", "texture coordinate", "normal"};
  const size_t counts[3] = {parsed.positions.size(), parsed.texCoords.size(), parsed.normals.size()};
  size_t start = 0;
  for (int part = 0; part < 3; ++part) {
    size_t slash = operand.find('/', start);
    std::string piece = operand.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!piece.empty()) {
      int32_t value = 0;
      if (!readInt(piece, value)) return "Face corner \"" + operand + "\" is not a number";
      // OBJ indices start at 1, so 0 names nothing.
      if (value == 0) return "Face corner \"" + operand + "\" holds the index 0";
      if (value < 0) {
        // Counted back from the entries read so far: -1 is the last of them.
        const int64_t resolved = static_cast<int64_t>(counts[part]) + value + 1;
        // With 5 positions read, -1 resolves to 5 and -5 to 1, while -6 would give 0 and is
        // refused; positive indices are checked later by checkCorner.
        if (resolved < 1 || resolved > std::numeric_limits<int32_t>::max())
          return "Face corner \"" + operand + "\" names " + names[part] + " " + std::to_string(value) +
                 " but only " + std::to_string(counts[part]) + " were read so far";
        value = static_cast<int32_t>(resolved);
      }
      *slots[part] = value;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return std::string();
}

bool ObjMtlParser::checkCorner(const ObjCorner& c, size_t slot, int line) {
  auto bad = [&](const char* what, int32_t index, size_t count) {
    error("Face corner " + std::to_string(slot + 1) + " names " + what + " " + std::to_string(index) +
          " but only " + std::to_string(count) + " were read so far; the face is skipped" +
          where(".obj", line));
    return false;
  };
  if (c.v == -1) {
    error("Face corner " + std::to_string(slot + 1) + " has no position index; the face is skipped" +
          where(".obj", line));
    return false;
  }
  // Indices are 1-based and negatives were already resolved, so a value equal to the count names
  // the last entry and only larger ones fail.
  if (static_cast<size_t>(c.v) > parsed.positions.size())
    return bad("position", c.v, parsed.positions.size());
  if (c.vt != -1 && static_cast<size_t>(c.vt) > parsed.texCoords.size())
    return bad("texture coordinate", c.vt, parsed.texCoords.size());
  if (c.vn != -1 && static_cast<size_t>(c.vn) > parsed.normals.size())
    return bad("normal", c.vn, parsed.normals.size());
  return true;
}

void ObjMtlParser::face(const Tokens& t, int line) {
  const size_t operands = t.size() - 1;
  // Fewer than three corners make no triangle, so such a face is dropped.
  if (operands < 3) {
    error("A face needs at least three corners; the face is skipped" + where(".obj", line));
    return;
  }
  // Every face has at least one triangle per three corners, so this bound keeps the corner list
  // within 32-bit indices too.
  const uint64_t triangles = operands - 2;
  // Example: the total may reach 1431655765 triangles, whose 4294967295 indices in build still fit
  // in uint32_t.
  if (parsed.triangleCount + triangles > std::numeric_limits<uint32_t>::max() / 3) {
    error("Too many faces; the face is skipped" + where(".obj", line));
    return;
  }
  ObjFace f;
  f.firstCorner = static_cast<uint32_t>(parsed.corners.size());
  f.cornerCount = static_cast<uint32_t>(operands);
  for (size_t i = 0; i < operands; ++i) {
    ObjCorner c;
    std::string problem = corner(t[i + 1], c);
    if (!problem.empty()) error(problem + "; the face is skipped" + where(".obj", line));
    if (!problem.empty() || !checkCorner(c, i, line)) {
      // Corners already appended for this face are taken back, so corners stays a plain run of
      // accepted faces, each slice starting where the previous one ends.
      parsed.corners.resize(f.firstCorner);
      return;
    }
    parsed.corners.push_back(c);
  }
  parsed.triangleCount += triangles;
  // Faces before the first usemtl belong to no material range.
  if (!parsed.ranges.empty()) parsed.ranges.back().count += static_cast<uint32_t>(triangles);
  parsed.faces.push_back(f);
}

void ObjMtlParser::useMaterial(const std::string& name) {
  if (!parsed.ranges.empty()) standard("\tLength: " + std::to_string(parsed.ranges.back().count));
  // An unknown name is added mapped to 0, so it and any later usemtl of it use material 0; a known
  // name keeps its index.
  auto found = materialNames.emplace(name, 0).first;
  ObjMaterialRange range;
  // A range starts at the number of triangles accepted so far, and face adds each later face's
  // triangles to its count.
  range.first = static_cast<uint32_t>(parsed.triangleCount);
  range.count = 0;
  range.material = static_cast<uint32_t>(found->second);
  parsed.ranges.push_back(range);
  standard("Using mtl [" + std::to_string(found->second) + "]: " + name);
}
