// The engine's editable polygon model: vertices that may be bound to the bones of its skeleton,
// triangles whose corners carry texture coordinates, normals and colours, numbered and named
// groups of vertices and faces, and textures. It draws through display lists rebuilt only after
// its geometry changed, and announces "geometry changed" and "skeleton changed".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ResourceWrapper.h"
#include "geometry/Vertex.h"
#include "graphics/Skeleton.h"

class OrvelAbstractModel;
class Texture;

struct ModelVertex {
  Vertex<3, float> local;  // in its bone's local coordinates; meaningful only when bound
  Vertex<3, float> position;
  int32_t bone = -1;
};

struct ModelFace {
  int32_t corners[3] = {0, 0, 0};
  Vertex<2, float> texCoords[3] = {{-1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, -1.0f}};
  Vertex<3, float> normals[3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
  Vertex<4, float> colors[3] = {{0.8f, 0.8f, 0.8f, 0.5f}, {0.8f, 0.8f, 0.8f, 0.5f}, {0.8f, 0.8f, 0.8f, 0.5f}};
  int32_t texture = -1;
};

struct ModelGroup {
  OrvelAbstractModel* model = nullptr;
  std::vector<int32_t> indices;
};

class OrvelAbstractModel : public ResourceWrapper {
 public:
  OrvelAbstractModel();
  ~OrvelAbstractModel() override;
  OrvelAbstractModel(const OrvelAbstractModel&) = delete;
  OrvelAbstractModel& operator=(const OrvelAbstractModel&) = delete;

  void releaseGLResources() override;
  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // A record that does not read whole leaves the model as it was and marks the stream failed.
  void unserializeData(Orvel::stream& stream) override;

  virtual void draw(bool drawFaces, bool drawPoints, bool drawEdges);
  virtual void drawSkeleton();

  // Vertices and faces. Operations given an index outside its list report it and change nothing.
  int32_t addVertex(const Vertex<3, float>& point);
  void setVertexPosition(int32_t index, const Vertex<3, float>& point);
  void setVertexLocalPosition(int32_t index, const Vertex<3, float>& point);
  void setVertexBone(int32_t vertex, int32_t bone);
  void removeVertex(int32_t index);
  int32_t addFace(int32_t a, int32_t b, int32_t c);
  void removeFace(int32_t index);
  void setFaceTexture(int32_t face, int32_t texture);
  void markGeometryChanged();

  // Textures. The model does not own them; only setTexture and removeTexture delete one, when asked.
  int32_t addTexture(Texture* texture);
  int32_t addTexture(const std::string& path);
  Texture* getTexture(int32_t index);
  int32_t textureIndex(const Texture* texture) const;
  void setTexture(int32_t index, Texture* texture, bool deleteOld);
  void removeTexture(int32_t index, bool deleteIt);
  void removeTexture(Texture* texture, bool deleteIt);

  // Bones.
  int32_t addBone();
  Bone* getBone(int32_t index);
  int32_t boneIndex(const Bone* bone) const;
  void updateFromSkeleton();

  // Groups: named vertex groups count down from -1, named face groups up from 0, anonymous
  // groups of either kind down from -1000.
  int32_t createVertexGroup(const std::string& name);
  int32_t createVertexGroup(int32_t id);
  int32_t createVertexGroup();
  int32_t createFaceGroup(const std::string& name);
  int32_t createFaceGroup(int32_t id);
  int32_t createFaceGroup();
  void removeVertexGroup(int32_t id);
  void removeVertexGroup(const std::string& name);
  void removePointsInVertexGroup(int32_t id, bool removeGroup);
  void setBoneForVertexGroup(int32_t group, int32_t bone);
  ModelGroup verticesOfBone(int32_t bone);
  ModelGroup facesOfBone(int32_t bone);

  std::vector<ModelVertex> vertices;
  std::vector<ModelFace> faces;
  std::vector<Texture*> textures;
  Skeleton* skeleton;
  std::map<int32_t, ModelGroup> vertexGroups;
  std::map<std::string, int32_t> vertexGroupNames;
  std::map<int32_t, ModelGroup> faceGroups;
  std::map<std::string, int32_t> faceGroupNames;
  uint32_t displayLists = 0;
  bool geometryChanged = true;

 private:
  void geometryHasChanged();
  void rebuildDisplayLists();
  void deleteDisplayLists();
  bool checkVertex(int32_t index, const char* operation) const;
  bool checkFace(int32_t index, const char* operation) const;
  bool checkBone(int32_t index, const char* operation) const;
  // The texture the face list leaves bound on unit 0; all ones when the list binds nothing.
  uint32_t textureAfterFaces = 0xffffffffu;
  static int32_t firstFreeId(const std::map<int32_t, ModelGroup>& groups, int32_t start, int32_t step);
};
