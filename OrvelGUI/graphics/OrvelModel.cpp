/*
 * Builds, caches and draws OrvelModel meshes. load reads the .fuc cache when ResourceCache finds
 * it fresh; otherwise it parses the OBJ and MTL texts with ObjMtlParser. A parse copies the
 * materials, ranges and readable textures into the model, fills an LLVertexArray from the mesh
 * ObjMeshBuilder builds, and writes a new cache. Both paths end in handleMaterials, which packs
 * the textures into a TextureBlock atlas and bakes material colours and atlas coordinates into the
 * vertices. The cache is written before that pass, so it holds the unbaked coordinates, and the
 * pass runs afresh after every load.
 */
#include "graphics/OrvelModel.h"

#include <GL/glew.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <ctime>
#include <map>

#include "core/ConfigurationArgument.h"
#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "graphics/ObjMeshBuilder.h"
#include "graphics/ObjMtlParser.h"
#include "graphics/ResourceCache.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"

namespace fs = boost::filesystem;

namespace {

// Larger model texts than this are refused rather than read into memory.
constexpr uintmax_t maxTextFileBytes = 256u * 1024u * 1024u;
// One material range on disk is three 4-byte integers: first, count and material.
constexpr size_t rangeRecordSize = 12;
// The fixed part of a material record: 8 size, 4 type, 4 version, 2 presence bytes, three colours
// of 16 bytes and 4 for shininess, so 8+4+4+2+48+4 = 70.
constexpr size_t materialRecordMinimum = 70;
// A floor per texture record, used only to check that a claimed texture count could fit in the
// bytes that remain.
constexpr size_t textureRecordMinimum = 16;
// A cached vertex format may use only these bits.
constexpr int32_t knownAttributeBits =
    LLVertexArray::Position | LLVertexArray::Normal | LLVertexArray::Color4 | LLVertexArray::TexCoord0;
// Every cached vertex format must carry positions and colours.
constexpr int32_t requiredAttributeBits = LLVertexArray::Position | LLVertexArray::Color4;

// Ticks are scaled by one millionth, giving the processor time spent since `since`.
double processorSeconds(clock_t since) { return static_cast<double>(clock() - since) * 0.000001; }

// The error code keeps fs::exists from throwing; an unreadable path counts as absent.
bool exists(const std::string& p) {
  boost::system::error_code ec;
  return fs::exists(p, ec);
}

// The whole file, or false when it cannot be opened or is implausibly large.
bool readTextFile(const std::string& p, std::string& text) {
  // errno is read straight after the read, before any printing can change it.
  const FileReadResult read = readWholeFile(p, text, maxTextFileBytes);
  const int openError = errno;
  // A missing file is not reported here: callers print their own message for it.
  if (read == FileReadResult::TooLarge)
    errorPrinter.newLine() << (std::string("\"") + p + "\" is too large to be a model file (over " +
                               std::to_string(maxTextFileBytes) + " bytes)");
  else if (read != FileReadResult::Read && read != FileReadResult::Missing)
    errorPrinter.newLine() << "\"" + p + "\" " + fileReadProblem(read, maxTextFileBytes, openError) +
                                  ", not read as a model";
  return read == FileReadResult::Read;
}

void writeColor(Orvel::stream& s, const Vertex<4, float>& c) {
  for (int k = 0; k < 4; ++k) Orvel::writeF32(s, c[k]);
}

Vertex<4, float> readColor(Orvel::stream& s) {
  Vertex<4, float> c;
  for (int k = 0; k < 4; ++k) c[k] = Orvel::readF32(s);
  return c;
}

}  // namespace

// Materials

float OrvelModel::MTL::getVersion() { return 0.1f; }
// The model record checks this value on reading; materials read past it unchecked.
int32_t OrvelModel::MTL::getResourceType() { return 2; }

// A set bit means the record carries that index; an index of -1 is left out and keeps its default
// on reading.
uint16_t OrvelModel::MTL::presenceBits() const {
  return static_cast<uint16_t>((textureIndex != -1 ? textureIndexBit : 0) |
                               (reserved1 != -1 ? reserved1Bit : 0) | (reserved2 != -1 ? reserved2Bit : 0));
}

// Each present index adds 4 bytes; with the texture index and reserved2 set (bits 5) the record is
// 70 + 8 = 78 bytes.
size_t OrvelModel::MTL::getSerializedSize() {
  uint16_t bits = presenceBits();
  return materialRecordMinimum + 4 * ((bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1));
}

void OrvelModel::MTL::serializeData(Orvel::stream& stream) {
  beginWrite(stream);
  uint16_t bits = presenceBits();
  Orvel::writeU64(stream, getSerializedSize());
  Orvel::writeI32(stream, getResourceType());
  Orvel::writeF32(stream, getVersion());
  // The presence bits go low byte first, matching how unserializeData rebuilds them.
  unsigned char rawBits[2] = {static_cast<unsigned char>(bits & 0xff), static_cast<unsigned char>(bits >> 8)};
  stream.write(rawBits, 2);
  // Translucent materials are stored as they are: their alpha is a colour like any other.
  writeColor(stream, specularColor);
  writeColor(stream, diffuseColor);
  writeColor(stream, ambientColor);
  Orvel::writeF32(stream, shininess);
  if (bits & textureIndexBit) Orvel::writeI32(stream, textureIndex);
  if (bits & reserved1Bit) Orvel::writeI32(stream, reserved1);
  if (bits & reserved2Bit) Orvel::writeI32(stream, reserved2);
  endWrite(stream);
}

void OrvelModel::MTL::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  uint64_t size = Orvel::readU64(stream);
  // The size field is already read, so size - 8 bytes must remain; more than 70 + 12 would need
  // more than the three optional indices.
  if (stream.failed() || size < materialRecordMinimum || size > materialRecordMinimum + 12 ||
      !stream.canReadBytes(size - 8)) {
    errorPrinter.newLine() << (std::string("Material record of ") + std::to_string(size) +
                               " bytes is damaged");
    stream.markFailed();
    endRead(stream);
    return;
  }
  // Type and version are read past without being compared.
  Orvel::readI32(stream);
  Orvel::readF32(stream);
  unsigned char rawBits[2] = {0, 0};
  stream.read(rawBits, 2);
  uint16_t bits = static_cast<uint16_t>(rawBits[0] | (rawBits[1] << 8));
  size_t expected = materialRecordMinimum + 4 * ((bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1));
  // Bits above 7 name fields the format lacks; the size must equal what the bits imply, so a
  // record of 74 bytes needs exactly one bit set.
  if (bits > allPresenceBits || expected != size) {
    errorPrinter.newLine() << (std::string("Material record of ") + std::to_string(size) +
                               " bytes disagrees with its fields");
    stream.markFailed();
    endRead(stream);
    return;
  }
  specularColor = readColor(stream);
  diffuseColor = readColor(stream);
  standardPrinter.newLine() << "Diffuse Color: " << diffuseColor;
  ambientColor = readColor(stream);
  shininess = Orvel::readF32(stream);
  if (bits & textureIndexBit) textureIndex = Orvel::readI32(stream);
  if (bits & reserved1Bit) reserved1 = Orvel::readI32(stream);
  if (bits & reserved2Bit) reserved2 = Orvel::readI32(stream);
  endRead(stream);
}

// The model

const bool OrvelModel::defaultUseMaterials = true;

OrvelModel::OrvelModel(const std::string& modelPath) : path(modelPath), useMaterials(defaultUseMaterials) {}

OrvelModel::~OrvelModel() { clear(); }

void OrvelModel::clear() {
  delete vertexArray;
  vertexArray = nullptr;
  for (MTL* m : materials) delete m;
  materials.clear();
  ranges.clear();
  delete atlas;
  atlas = nullptr;
  for (Texture* t : textures) delete t;
  textures.clear();
  attributeFlags = -1;
}

void OrvelModel::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("path")) {
    // A value that is not a text is reported by the conversion and leaves the path as it was.
    std::string text = argument.to<std::string>();
    // to<std::string>() is always called, but the path changes only when the value really holds a
    // std::string.
    if (std::any_cast<std::string>(&argument.value)) path = text;
    return;
  }
  ResourceWrapper::configure(argument);
}

float OrvelModel::getVersion() { return 0.1f; }
int32_t OrvelModel::getResourceType() { return 3; }

void OrvelModel::load(const char* newPath) {
  if (newPath) path = newPath;
  const std::string obj = objPath(), cache = cachePath();
  // A cache is used when it is not older than the OBJ file, or when there is no OBJ file at all.
  if (ResourceCache::isFresh(cache, {obj})) {
    // loadFUC empties the model when it fails; the message appears only when an OBJ file is there
    // to fall back on.
    if (loadFUC()) return;
    if (exists(obj))
      errorPrinter.newLine() << ("Model cache \"" + cache + "\" is damaged; parsing \"" + obj + "\" again");
  }
  if (exists(obj)) {
    loadOBJ();
    return;
  }
  // Reached when neither a usable cache nor an OBJ file exists; the model stays empty.
  errorPrinter.newLine() << ("No model at path: " + path);
}

void OrvelModel::printParserMessages(ObjMtlParser& parser) {
  for (const ObjParserMessage& m : parser.messages())
    (m.error ? errorPrinter : standardPrinter).newLine() << m.text;
  parser.clearMessages();
}

void OrvelModel::loadOBJ() {
  // Leaves attributeFlags at -1, so the vertex format below is derived from this parse.
  clear();
  clock_t start = clock();
  ObjMtlParser parser(path, exists);

  std::string text;
  if (readTextFile(mtlPath(), text))
    parser.parseMtl(text);
  else
    errorPrinter.newLine() << (std::string("Model at \"") + objPath() +
                               "\" has no readable material library \"" + mtlPath() + "\"");
  printParserMessages(parser);
  standardPrinter.newLine() << "Time to read and parse mtl file: " << processorSeconds(start);

  clock_t objStart = clock();
  if (readTextFile(objPath(), text))
    parser.parseObj(text);
  else
    errorPrinter.newLine() << (std::string("Cannot read \"") + objPath() + "\"");
  printParserMessages(parser);
  standardPrinter.newLine() << "Time to read and parse obj file: " << processorSeconds(objStart);
  // The OBJ text is released before the mesh and textures take their memory.
  text.clear();
  text.shrink_to_fit();

  ObjModelSource& source = parser.source();
  for (const ObjMaterial& m : source.materials) {
    MTL* material = new MTL();
    material->specularColor =
        Vertex<4, float>(m.specularColor[0], m.specularColor[1], m.specularColor[2], m.specularColor[3]);
    material->diffuseColor =
        Vertex<4, float>(m.diffuseColor[0], m.diffuseColor[1], m.diffuseColor[2], m.diffuseColor[3]);
    material->ambientColor =
        Vertex<4, float>(m.ambientColor[0], m.ambientColor[1], m.ambientColor[2], m.ambientColor[3]);
    material->shininess = m.shininess;
    material->textureIndex = m.textureIndex;
    materials.push_back(material);
  }
  // Ranges keep the parser's material indices, which point into the materials copied above.
  for (const ObjMaterialRange& r : source.ranges) ranges.push_back({r.first, r.count, r.material});

  clock_t textureStart = clock();
  loadTextures(source.texturePaths, source.textureLines);
  standardPrinter.newLine() << "Time to load textures: " << processorSeconds(textureStart);

  if (attributeFlags == -1) attributeFlags = ObjMeshBuilder::attributeFlagsFor(source);
  ObjMesh mesh = ObjMeshBuilder::build(source, attributeFlags);
  ObjMeshBuilder::normalise(mesh.positions);

  const int n = static_cast<int>(mesh.vertexCount());
  vertexArray = new LLVertexArray(static_cast<LLVertexArray::Attributes>(attributeFlags), n,
                                  static_cast<int>(mesh.indices.size()));
  // Positions and colours are copied for every vertex; normals and texture coordinates only when
  // the mesh has them.
  for (int i = 0; i < n; ++i) {
    std::copy(mesh.positions[i].begin(), mesh.positions[i].end(), vertexArray->accV(i));
    std::copy(mesh.colors[i].begin(), mesh.colors[i].end(), vertexArray->accC(i));
    if (mesh.hasNormals()) std::copy(mesh.normals[i].begin(), mesh.normals[i].end(), vertexArray->accN(i));
    if (mesh.hasTexCoords())
      std::copy(mesh.texCoords[i].begin(), mesh.texCoords[i].end(), vertexArray->accT(0, i));
  }
  // The indices are copied unchanged; loadOBJ does not check them the way loadFUC does.
  for (size_t i = 0; i < mesh.indices.size(); ++i) *vertexArray->accI(static_cast<int>(i)) = mesh.indices[i];

  // A parse that built nothing (the OBJ file could not be read, or holds no faces) is not cached:
  // the cache would stand in for the file at every later load.
  if (holdsModel()) writeCache();
  // Runs after writeCache, so the cache keeps the unbaked colours and texture coordinates and a
  // later loadFUC can bake them in the same way.
  handleMaterials(true);
}

// Texture indices from the parse count every path; after dropping unreadable files, newIndex maps
// them onto the kept list. With paths a, b, c where b fails, newIndex is {0, -1, 1}: a material
// naming 2 now names 1, and one naming b gets -1.
void OrvelModel::loadTextures(const std::vector<std::string>& paths, const std::vector<int>& lines) {
  std::vector<int32_t> newIndex(paths.size(), -1);
  for (size_t i = 0; i < paths.size(); ++i) {
    Texture* t = new Texture(paths[i]);
    t->keepData = true;
    // The false flag, which the image passes on to Texture, reads the file without uploading it.
    if (!t->reload(false)) {
      errorPrinter.newLine() << ("Model at \"" + objPath() + "\" cannot read its kd texture \"" + paths[i] +
                                 "\"; its materials go untextured (" + mtlPath() + ", line " +
                                 std::to_string(i < lines.size() ? lines[i] : 0) + ")");
      delete t;
      continue;
    }
    newIndex[i] = static_cast<int32_t>(textures.size());
    textures.push_back(t);
  }
  for (MTL* m : materials)
    if (m->textureIndex >= 0 && static_cast<size_t>(m->textureIndex) < newIndex.size())
      m->textureIndex = newIndex[m->textureIndex];
}

bool OrvelModel::writeCache() {
  return ResourceCache::writeReplacing(cachePath(),
                                       [this](Orvel::stream& file) { return serializeCompressed(file); });
}

bool OrvelModel::loadFUC() {
  clear();
  clock_t start = clock();
  // A refused record has already set the materials flag it holds; the parse that may follow
  // must run with the model's own.
  const bool ownUseMaterials = useMaterials;
  // The record must read whole, every index must name a stored vertex, and at least one triangle
  // must exist; any failure discards the lot.
  bool ok = ResourceCache::read(cachePath(), [this](Orvel::stream& file) {
    file.setMode(Orvel::ReadWrite);
    return unserializeCompressed(file) && !file.failed() && indicesAreSound() && holdsModel();
  });
  if (!ok) {
    // A refused record may have left part of its contents behind.
    clear();
    useMaterials = ownUseMaterials;
    return false;
  }
  handleMaterials(true);
  standardPrinter.newLine() << "Time to load from .fuc file: " << processorSeconds(start);
  return true;
}

bool OrvelModel::holdsModel() const { return vertexArray && vertexArray->indexCount() > 0; }

// Holds when every index is below the vertex count and the indices form whole triangles: with 4
// vertices, an index of 4 fails, and 7 indices fail as well.
bool OrvelModel::indicesAreSound() const {
  if (!vertexArray) return false;
  const uint32_t n = static_cast<uint32_t>(vertexArray->activeSize);
  for (uint32_t i : vertexArray->indexData)
    if (i >= n) return false;
  return vertexArray->indexCount() % 3 == 0;
}

size_t OrvelModel::getSerializedSize() {
  // The 24 bytes are the size, type, version, materials flag and vertex format; each 8 is the
  // count that leads the ranges, materials and textures.
  size_t size =
      24 + (vertexArray ? vertexArray->getSerializedSize() : 0) + 8 + rangeRecordSize * ranges.size() + 8;
  for (MTL* m : materials) size += m->getSerializedSize();
  size += 8;
  for (Texture* t : textures) size += t->getSerializedSize();
  return size;
}

void OrvelModel::serializeData(Orvel::stream& stream) {
  // An empty model still writes a whole record. The array is made before getSerializedSize runs,
  // so the size field counts it.
  if (!vertexArray)
    vertexArray = new LLVertexArray(static_cast<LLVertexArray::Attributes>(requiredAttributeBits), 0, 0);
  beginWrite(stream);
  Orvel::writeU64(stream, getSerializedSize());
  Orvel::writeI32(stream, getResourceType());
  Orvel::writeF32(stream, getVersion());
  Orvel::writeI32(stream, useMaterials ? 1 : 0);
  Orvel::writeI32(stream, attributeFlags);
  vertexArray->serializeData(stream);
  Orvel::writeU64(stream, ranges.size());
  for (const MaterialRange& r : ranges) {
    // Range fields are written as signed and cast back on reading, which keeps every 32-bit value.
    Orvel::writeI32(stream, static_cast<int32_t>(r.first));
    Orvel::writeI32(stream, static_cast<int32_t>(r.count));
    Orvel::writeI32(stream, static_cast<int32_t>(r.material));
  }
  Orvel::writeU64(stream, materials.size());
  for (MTL* m : materials) m->serializeData(stream);
  Orvel::writeU64(stream, textures.size());
  for (Texture* t : textures) t->serializeData(stream);
  endWrite(stream);
}

void OrvelModel::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  // Each failure prints what broke, marks the stream failed and closes the read, so every check
  // can end the read with one return.
  auto fail = [&](const char* what) {
    errorPrinter.newLine() << (std::string("Model cache record of \"") + path + "\" is damaged: " + what);
    stream.markFailed();
    endRead(stream);
  };
  uint64_t size = Orvel::readU64(stream);
  // 48 is the 24-byte header plus the three 8-byte counts; the size field is already read, so size
  // - 8 bytes must remain.
  if (stream.failed() || size < 48 || !stream.canReadBytes(size - 8)) return fail("its size");
  if (Orvel::readI32(stream) != getResourceType()) return fail("its type");
  Orvel::readF32(stream);
  // Set before any later check, so a refused record has already changed the flag; loadFUC restores
  // it.
  useMaterials = Orvel::readI32(stream) != 0;
  attributeFlags = Orvel::readI32(stream);
  if ((attributeFlags & ~knownAttributeBits) != 0 ||
      (attributeFlags & requiredAttributeBits) != requiredAttributeBits)
    return fail("its vertex format");

  delete vertexArray;
  vertexArray = new LLVertexArray(static_cast<LLVertexArray::Attributes>(attributeFlags), 0, 0);
  vertexArray->unserializeData(stream);
  if (stream.failed()) return fail("its vertex array");
  // The material pass writes every attribute the model's vertex format names into the array, so
  // an array whose own format differs cannot belong to this model.
  if (vertexArray->getFlags() != attributeFlags) return fail("its vertex array has another vertex format");

  uint64_t n = Orvel::readU64(stream);
  // Checking the count against SIZE_MAX / 12 first keeps the multiplication from overflowing
  // before the space check and the resize.
  if (stream.failed() || n > SIZE_MAX / rangeRecordSize || !stream.canReadBytes(n * rangeRecordSize))
    return fail("its material ranges");
  ranges.resize(n);
  for (MaterialRange& r : ranges) {
    r.first = static_cast<uint32_t>(Orvel::readI32(stream));
    r.count = static_cast<uint32_t>(Orvel::readI32(stream));
    r.material = static_cast<uint32_t>(Orvel::readI32(stream));
  }

  uint64_t m = Orvel::readU64(stream);
  if (stream.failed() || m > SIZE_MAX / materialRecordMinimum ||
      !stream.canReadBytes(m * materialRecordMinimum))
    return fail("its materials");
  // Existing MTL objects are reused, and the list is trimmed or grown to the stored count.
  while (materials.size() > m) {
    delete materials.back();
    materials.pop_back();
  }
  while (materials.size() < m) materials.push_back(new MTL());
  for (MTL* material : materials) {
    material->unserializeData(stream);
    if (stream.failed()) return fail("a material");
  }

  uint64_t t = Orvel::readU64(stream);
  if (stream.failed() || t > SIZE_MAX / textureRecordMinimum ||
      !stream.canReadBytes(t * textureRecordMinimum))
    return fail("its textures");
  for (Texture* texture : textures) delete texture;
  textures.clear();
  for (uint64_t k = 0; k < t; ++k) {
    // Each texture is put in the list before it is read, so a failed one is still owned by the
    // model and freed by clear.
    Texture* texture = new Texture(std::string());
    textures.push_back(texture);
    texture->unserializeData(stream);
    if (stream.failed() || !texture->lastRecordIntact()) return fail("a texture");
    // A parse stores only the pictures it could read; one without pixels would still take its
    // whole size, and its border, in the atlas the material pass packs.
    if (!texture->hasData() || texture->width <= 0 || texture->height <= 0)
      return fail("a texture without pixels");
  }
  endRead(stream);
}

void OrvelModel::handleMaterials(bool remapTexCoords) {
  // With materials turned off, the vertices keep their unbaked colours and texture coordinates and
  // no atlas is built.
  if (!useMaterials || !vertexArray) return;
  bakeMaterials(remapTexCoords);
  atlas->upload();
}

void OrvelModel::bakeMaterials(bool remapTexCoords) {
  if (!vertexArray) return;
  delete atlas;
  atlas = new TextureBlock(textures);
  atlas->arrange();

  const int vertexCount = vertexArray->activeSize;
  const int triangleCount = vertexArray->indexCount() / 3;
  const bool hasTexCoords = (attributeFlags & LLVertexArray::TexCoord0) != 0;
  const bool hasColors = (attributeFlags & LLVertexArray::Color4) != 0;
  // A vertex is baked once: the first range that reaches it wins, so a vertex shared by triangles
  // of two materials takes the earlier range's material.
  std::vector<bool> marked(static_cast<size_t>(vertexCount), false);

  auto apply = [&](int v, const MTL& material, const TextureBlock::TexCoordRect& rect) {
    if (v < 0 || v >= vertexCount || marked[v]) return;
    marked[v] = true;
    if (hasTexCoords && remapTexCoords) {
      float* uv = vertexArray->accT(0, v);
      // Maps the texture's own coordinates into its atlas rectangle: with rect.x 0.5, width 0.25
      // and u 0.4, u becomes 0.5 + 0.1 = 0.6.
      uv[0] = rect.x + uv[0] * rect.width;
      uv[1] = rect.y + uv[1] * rect.height;
    }
    if (hasColors) {
      Vertex<4, float> c = material.diffuseColor.scaledBy(material.specularColor);
      std::copy(c.data(), c.data() + 4, vertexArray->accC(v));
    }
  };
  auto rectOf = [&](const MTL& material) {
    int32_t t = material.textureIndex;
    // A material without a texture, or whose index is past the list, gets a default-constructed
    // rectangle.
    if (t >= 0 && static_cast<size_t>(t) < textures.size()) return atlas->getTextureRect(textures[t]);
    return TextureBlock::TexCoordRect();
  };

  const MTL plain;
  for (const MaterialRange& r : ranges) {
    // A range naming a material past the list draws with plain, which has the default white
    // colours and no texture.
    const MTL& material = r.material < materials.size() ? *materials[r.material] : plain;
    TextureBlock::TexCoordRect rect = rectOf(material);
    // Summed in 64 bits so first + count cannot wrap; the end is clamped, so with first 10, count
    // 5 and 12 triangles only triangles 10 and 11 are baked.
    uint64_t end = static_cast<uint64_t>(r.first) + r.count;
    if (end > static_cast<uint64_t>(triangleCount)) end = static_cast<uint64_t>(triangleCount);
    for (uint64_t tri = r.first; tri < end; ++tri)
      for (int k = 0; k < 3; ++k)
        apply(static_cast<int>(*vertexArray->accI(static_cast<int>(tri * 3 + k))), material, rect);
  }
  // Faces before the first "usemtl", or naming no material, draw as an untextured white material.
  for (int v = 0; v < vertexCount; ++v) apply(v, plain, TextureBlock::TexCoordRect());
}

void OrvelModel::draw() {
  // An empty model draws nothing; a model whose materials were never baked draws without binding
  // an atlas.
  if (!vertexArray || vertexArray->indexCount() == 0) return;
  if (atlas) atlas->bind();
  vertexArray->drawElements(GL_TRIANGLES, 0, -1);
}
