// The engine's static mesh: a triangle mesh read from a Wavefront OBJ file and its MTL library,
// centred and scaled to a unit box, with the material colours baked into the vertices and every
// diffuse map packed into one atlas, so the whole model draws with one texture and one call.
// A parse is slow, so it is written to a binary cache beside the OBJ file and read from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ResourceWrapper.h"
#include "core/UseCounter.h"
#include "geometry/Vertex.h"

class LLVertexArray;
class Texture;
class TextureBlock;
class ObjMtlParser;

class OrvelModel : public ResourceWrapper, public UseCounter<OrvelModel> {
 public:
  // One material: its colours, shininess and diffuse map (an index into the model's textures).
  class MTL : public ResourceWrapper {
   public:
    float getVersion() override;
    int32_t getResourceType() override;
    size_t getSerializedSize() override;
    void serializeData(Orvel::stream& stream) override;
    // A record whose size or presence bits disagree marks the stream failed.
    void unserializeData(Orvel::stream& stream) override;

    Vertex<4, float> specularColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vertex<4, float> diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vertex<4, float> ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 0;
    int32_t textureIndex = -1;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;

   private:
    // Which of the index fields a record holds; a field holding -1 (none) is left out.
    static constexpr uint16_t textureIndexBit = 1, reserved1Bit = 2, reserved2Bit = 4;
    static constexpr uint16_t allPresenceBits = textureIndexBit | reserved1Bit | reserved2Bit;
    uint16_t presenceBits() const;
  };

  // Triangles [first, first + count) use materials[material].
  struct MaterialRange {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t material = 0;
  };

  explicit OrvelModel(const std::string& path = std::string());
  ~OrvelModel() override;
  OrvelModel(const OrvelModel&) = delete;
  OrvelModel& operator=(const OrvelModel&) = delete;

  void configure(const ConfigurationArgument& argument) override;

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // A damaged record marks the stream failed; the caller then empties the model.
  void unserializeData(Orvel::stream& stream) override;

  // Reads P".fuc" when it is not older than P".obj" (and reads whole), else parses P".obj".
  virtual void load(const char* newPath = nullptr);
  virtual void loadOBJ();
  // Answers false, with the model emptied, when the cache is missing, short, damaged or holds no
  // triangle.
  virtual bool loadFUC();
  virtual void handleMaterials(bool remapTexCoords);
  // The material pass short of OpenGL: packs the atlas and bakes each material's colour and atlas
  // rectangle into its vertices; handleMaterials then uploads the atlas.
  void bakeMaterials(bool remapTexCoords);
  virtual void draw();

  // Everything built by a load goes; the path stays.
  void clear();
  std::string objPath() const { return path + ".obj"; }
  std::string mtlPath() const { return path + ".mtl"; }
  std::string cachePath() const { return path + ".fuc"; }
  // Writes the cache under a temporary name and renames it over P".fuc"; an old cache stays
  // whole when writing fails.
  bool writeCache();

  static const bool defaultUseMaterials;

  LLVertexArray* vertexArray = nullptr;
  std::string path;
  std::vector<MTL*> materials;
  std::vector<MaterialRange> ranges;
  std::vector<Texture*> textures;
  TextureBlock* atlas = nullptr;
  bool useMaterials;
  int32_t attributeFlags = -1;

 private:
  void printParserMessages(ObjMtlParser& parser);
  // Loads the images of a parse; one that cannot be read is dropped and its materials go untextured.
  void loadTextures(const std::vector<std::string>& paths, const std::vector<int>& lines);
  bool indicesAreSound() const;
  // At least one triangle: a cache of less stands for no model at all.
  bool holdsModel() const;
};
