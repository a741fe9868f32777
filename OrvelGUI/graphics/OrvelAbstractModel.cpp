/*
 * An editable triangle model: vertices with world and bone-local positions, triangular faces with
 * per-corner texture coordinates, normals and colours, numbered vertex and face groups with
 * optional names, textures and an owned skeleton. Every geometry edit goes through
 * geometryHasChanged, and draw then recompiles three display lists before calling them, so drawing
 * needs a current OpenGL context. Removing vertices, faces or textures renumbers the indices that
 * faces and groups hold. Records write vertices, faces, group tables and the skeleton in a fixed
 * order; reading builds everything aside and swaps it in only when the whole record read cleanly.
 */
#include "graphics/OrvelAbstractModel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "geometry/OrvelGL.h"
#include "graphics/Texture.h"

namespace {

// One vertex record: local and world position as three floats each, then the bone index, 6 × 4 + 4
// = 28 bytes.
constexpr size_t vertexRecordSize = 28;
// One face record: 3 corner indices (12 bytes), 3 texture coordinates (24), 3 normals (36), 3
// colours (48) and the texture index (4), 124 bytes in all.
constexpr size_t faceRecordSize = 124;
constexpr size_t oldFaceRecordSize = 120;  // records before 0.2 carry no texture index
constexpr size_t groupHeaderSize = 12;     // id and member count
constexpr size_t nameHeaderSize = 12;      // length and id
// Marks the texture tracker's unit 0 as unknown, so that the next unbind is really carried out.
constexpr uint32_t unknownBinding = 0xffffffffu;

// Without a signal registry the signal is simply not sent.
void emitSignal(OrvelAbstractModel* model, const char* name) {
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(model, name);
}

bool nearZero(const Vertex<3, float>& v) {
  return floatEquals(v.x(), 0) && floatEquals(v.y(), 0) && floatEquals(v.z(), 0);
}

Vertex<3, float> readVertex3(Orvel::stream& s) {
  Vertex<3, float> v;
  for (int k = 0; k < 3; ++k) v[k] = Orvel::readF32(s);
  return v;
}

void writeVertex(Orvel::stream& s, const float* data, int n) {
  for (int k = 0; k < n; ++k) Orvel::writeF32(s, data[k]);
}

// Each group is its id as int32, its member count as uint64 and the members as int32, the 12 + 4 n
// bytes groupsSize counts.
void writeGroups(Orvel::stream& s, const std::map<int32_t, ModelGroup>& groups) {
  for (const auto& g : groups) {
    Orvel::writeI32(s, g.first);
    Orvel::writeU64(s, g.second.indices.size());
    for (int32_t i : g.second.indices) Orvel::writeI32(s, i);
  }
}

void writeNames(Orvel::stream& s, const std::map<std::string, int32_t>& names) {
  for (const auto& n : names) {
    serializeString(n.first, s);
    Orvel::writeI32(s, n.second);
  }
}

// Counts come from the stream, so each is checked against the bytes left before anything is sized
// by it; a damaged member count fails instead of allocating for data the stream does not hold.
bool readGroups(Orvel::stream& s, uint64_t count, OrvelAbstractModel* model,
                std::map<int32_t, ModelGroup>& groups) {
  if (count > SIZE_MAX / groupHeaderSize || !s.canReadBytes(count * groupHeaderSize)) return false;
  for (uint64_t k = 0; k < count; ++k) {
    int32_t id = Orvel::readI32(s);
    uint64_t members = Orvel::readU64(s);
    if (s.failed() || members > SIZE_MAX / 4 || !s.canReadBytes(members * 4)) return false;
    ModelGroup& g = groups[id];
    g.model = model;
    g.indices.resize(members);
    for (int32_t& i : g.indices) i = Orvel::readI32(s);
  }
  return !s.failed();
}

bool readNames(Orvel::stream& s, uint64_t count, std::map<std::string, int32_t>& names) {
  // Every name takes at least its 12-byte header, so this check is only a lower bound and a failed
  // string read ends the read; a repeated name keeps the last id.
  if (count > SIZE_MAX / nameHeaderSize || !s.canReadBytes(count * nameHeaderSize)) return false;
  for (uint64_t k = 0; k < count; ++k) {
    std::string name;
    if (!unserializeString(name, s)) return false;
    names[name] = Orvel::readI32(s);
  }
  return !s.failed();
}

size_t groupsSize(const std::map<int32_t, ModelGroup>& groups) {
  size_t size = 0;
  for (const auto& g : groups) size += groupHeaderSize + 4 * g.second.indices.size();
  return size;
}

size_t namesSize(const std::map<std::string, int32_t>& names) {
  size_t size = 0;
  for (const auto& n : names) size += nameHeaderSize + n.first.size();
  return size;
}

}  // namespace

// The model owns its skeleton and deletes it in the destructor or when a read replaces it.
OrvelAbstractModel::OrvelAbstractModel() : skeleton(new Skeleton()) {}

OrvelAbstractModel::~OrvelAbstractModel() {
  deleteDisplayLists();
  standardPrinter.newLine() << "Bones ptr: " << static_cast<const void*>(skeleton);
  delete skeleton;
}

float OrvelAbstractModel::getVersion() { return 0.2f; }
int32_t OrvelAbstractModel::getResourceType() { return 7; }

// Drops the display lists and marks the geometry changed, so the next draw builds them again in
// whatever context is current then.
void OrvelAbstractModel::releaseGLResources() {
  deleteDisplayLists();
  geometryChanged = true;
}

void OrvelAbstractModel::deleteDisplayLists() {
  // The three lists come from one glGenLists(3) block, so they are deleted together.
  if (displayLists != 0) glDeleteLists(displayLists, 3);
  displayLists = 0;
}

// The flag makes the next draw rebuild the display lists, and "geometry changed" tells listeners.
void OrvelAbstractModel::geometryHasChanged() {
  geometryChanged = true;
  emitSignal(this, "geometry changed");
}

void OrvelAbstractModel::markGeometryChanged() { geometryHasChanged(); }

// Shared by the editing calls: it reports through the error printer, naming the operation, and
// lets the caller return without a change.
bool OrvelAbstractModel::checkVertex(int32_t index, const char* operation) const {
  if (index >= 0 && static_cast<size_t>(index) < vertices.size()) return true;
  errorPrinter.newLine() << (std::string(operation) + ": no vertex " + std::to_string(index) +
                             " in a model of " + std::to_string(vertices.size()) + " vertices");
  return false;
}

bool OrvelAbstractModel::checkFace(int32_t index, const char* operation) const {
  if (index >= 0 && static_cast<size_t>(index) < faces.size()) return true;
  errorPrinter.newLine() << (std::string(operation) + ": no face " + std::to_string(index) +
                             " in a model of " + std::to_string(faces.size()) + " faces");
  return false;
}

bool OrvelAbstractModel::checkBone(int32_t index, const char* operation) const {
  if (index >= 0 && static_cast<size_t>(index) < skeleton->bones.size()) return true;
  errorPrinter.newLine() << (std::string(operation) + ": no bone " + std::to_string(index) +
                             " in a skeleton of " + std::to_string(skeleton->bones.size()) + " bones");
  return false;
}

// Vertices and faces

int32_t OrvelAbstractModel::addVertex(const Vertex<3, float>& point) {
  ModelVertex v;
  v.position = point;
  vertices.push_back(v);
  geometryHasChanged();
  return static_cast<int32_t>(vertices.size() - 1);
}

void OrvelAbstractModel::setVertexPosition(int32_t index, const Vertex<3, float>& point) {
  if (!checkVertex(index, "setVertexPosition")) return;
  ModelVertex& v = vertices[index];
  v.position = point;
  // A vertex bound to a bone gets its local position recomputed, so updateFromSkeleton later puts
  // it back at this point.
  if (v.bone != -1 && checkBone(v.bone, "setVertexPosition"))
    v.local = skeleton->bones[v.bone]->worldToLocal(point);
  geometryHasChanged();
}

void OrvelAbstractModel::setVertexLocalPosition(int32_t index, const Vertex<3, float>& point) {
  if (!checkVertex(index, "setVertexLocalPosition")) return;
  vertices[index].local = point;
  geometryHasChanged();
}

void OrvelAbstractModel::setVertexBone(int32_t vertex, int32_t bone) {
  if (!checkVertex(vertex, "setVertexBone") || !checkBone(bone, "setVertexBone")) return;
  ModelVertex& v = vertices[vertex];
  const Bone* b = skeleton->bones[bone];
  v.bone = bone;
  // Keeps whichever position was set: a zero local position is derived from the world one, a zero
  // world position from the local one, and when both are set the world position wins.
  if (nearZero(v.local))
    v.local = b->worldToLocal(v.position);
  else if (nearZero(v.position))
    v.position = b->localToWorld(v.local);
  else
    v.local = b->worldToLocal(v.position);
}

void OrvelAbstractModel::removeVertex(int32_t index) {
  if (!checkVertex(index, "removeVertex")) return;
  // A face that uses the vertex is removed, which also renumbers the face groups; f only advances
  // when nothing was removed, since the next face then sits at the same f. Corners above the
  // vertex move down by one.
  for (size_t f = 0; f < faces.size();) {
    bool removed = false;
    for (int32_t& c : faces[f].corners) {
      if (c > index) {
        --c;
      } else if (c == index) {
        removeFace(static_cast<int32_t>(f));
        removed = true;
        break;
      }
    }
    if (!removed) ++f;
  }
  // Group members are renumbered the same way, and the vertex itself leaves every group.
  for (auto& g : vertexGroups) {
    auto& members = g.second.indices;
    members.erase(std::remove(members.begin(), members.end(), index), members.end());
    for (int32_t& m : members)
      if (m > index) --m;
  }
  vertices.erase(vertices.begin() + index);
  geometryHasChanged();
}

// Corner indices are not checked here; rebuildDisplayLists skips faces with a corner outside the
// vertex list.
int32_t OrvelAbstractModel::addFace(int32_t a, int32_t b, int32_t c) {
  ModelFace f;
  f.corners[0] = a;
  f.corners[1] = b;
  f.corners[2] = c;
  faces.push_back(f);
  geometryHasChanged();
  return static_cast<int32_t>(faces.size() - 1);
}

void OrvelAbstractModel::removeFace(int32_t index) {
  if (!checkFace(index, "removeFace")) return;
  // Face groups drop the face and shift higher face indices down, as removeVertex does for vertex
  // groups.
  for (auto& g : faceGroups) {
    auto& members = g.second.indices;
    members.erase(std::remove(members.begin(), members.end(), index), members.end());
    for (int32_t& m : members)
      if (m > index) --m;
  }
  faces.erase(faces.begin() + index);
  geometryHasChanged();
}

void OrvelAbstractModel::setFaceTexture(int32_t face, int32_t texture) {
  // The texture index is not checked here; a face whose index names no texture is drawn unbound.
  if (!checkFace(face, "setFaceTexture")) return;
  faces[face].texture = texture;
  geometryHasChanged();
}

// Textures

int32_t OrvelAbstractModel::addTexture(Texture* texture) {
  // A texture with id 0 is reloaded with keepData set before it is stored; the pointer is stored
  // as given.
  if (texture->id == 0) {
    texture->keepData = true;
    texture->reload(true);
  }
  textures.push_back(texture);
  return static_cast<int32_t>(textures.size() - 1);
}

int32_t OrvelAbstractModel::addTexture(const std::string& path) {
  Texture* texture = new Texture(path);
  texture->keepData = true;
  texture->reload(true);
  textures.push_back(texture);
  if (texture->id == 0) {
    texture->keepData = true;
    texture->reload(true);
  }
  return static_cast<int32_t>(textures.size() - 1);
}

Texture* OrvelAbstractModel::getTexture(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= textures.size()) return nullptr;
  return textures[index];
}

int32_t OrvelAbstractModel::textureIndex(const Texture* texture) const {
  for (size_t i = 0; i < textures.size(); ++i)
    if (textures[i] == texture) return static_cast<int32_t>(i);
  return -1;
}

// With deleteOld the previous texture is deleted unless it is the one being set, so putting a
// texture back into its own slot does not free it.
void OrvelAbstractModel::setTexture(int32_t index, Texture* texture, bool deleteOld) {
  if (index < 0 || static_cast<size_t>(index) >= textures.size()) {
    errorPrinter.newLine() << ("setTexture: no texture slot " + std::to_string(index) + " in a model of " +
                               std::to_string(textures.size()) + " textures");
    return;
  }
  if (deleteOld && textures[index] && textures[index] != texture) delete textures[index];
  textures[index] = texture;
  geometryHasChanged();
}

void OrvelAbstractModel::removeTexture(int32_t index, bool deleteIt) {
  if (index < 0 || static_cast<size_t>(index) >= textures.size()) {
    errorPrinter.newLine() << ("removeTexture: no texture " + std::to_string(index) + " in a model of " +
                               std::to_string(textures.size()) + " textures");
    return;
  }
  // Faces using the removed texture fall back to -1 and those using a later one move down, so face
  // texture indices keep naming the same textures.
  for (ModelFace& f : faces) {
    if (f.texture == index)
      f.texture = -1;
    else if (f.texture > index)
      --f.texture;
  }
  if (deleteIt) delete textures[index];
  textures.erase(textures.begin() + index);
  geometryHasChanged();
}

void OrvelAbstractModel::removeTexture(Texture* texture, bool deleteIt) {
  int32_t index = textureIndex(texture);
  if (index != -1) removeTexture(index, deleteIt);
}

// Bones

int32_t OrvelAbstractModel::addBone() {
  // Bones are addressed by their position in the skeleton's list; the returned index is that
  // position.
  skeleton->bones.push_back(new Bone());
  return static_cast<int32_t>(skeleton->bones.size() - 1);
}

Bone* OrvelAbstractModel::getBone(int32_t index) {
  if (!checkBone(index, "getBone")) return nullptr;
  return skeleton->bones[index];
}

int32_t OrvelAbstractModel::boneIndex(const Bone* bone) const { return skeleton->boneIndex(bone); }

void OrvelAbstractModel::updateFromSkeleton() {
  // Only parentless bones are updated here; vertices are then placed from their local positions,
  // so a vertex bound to a bone follows it and one with no bone keeps its position.
  for (Bone* b : skeleton->bones)
    if (!b->parent) b->update();
  for (ModelVertex& v : vertices) {
    if (v.bone == -1) continue;
    // A bone index that no longer names a bone leaves the vertex where it was.
    if (v.bone < 0 || static_cast<size_t>(v.bone) >= skeleton->bones.size()) continue;
    v.position = skeleton->bones[v.bone]->localToWorld(v.local);
  }
  emitSignal(this, "skeleton changed");
  geometryHasChanged();
}

// Groups

int32_t OrvelAbstractModel::firstFreeId(const std::map<int32_t, ModelGroup>& groups, int32_t start,
                                        int32_t step) {
  // Steps from start until an unused id: with groups -1 and -2, start -1 and step -1 give -3.
  int32_t id = start;
  while (groups.count(id)) id += step;
  return id;
}

int32_t OrvelAbstractModel::createVertexGroup(const std::string& name) {
  auto found = vertexGroupNames.find(name);
  int32_t id;
  if (found == vertexGroupNames.end()) {
    // Named vertex groups count down from -1, unnamed ones from -1000, named face groups up from
    // 0.
    id = firstFreeId(vertexGroups, -1, -1);
    vertexGroupNames[name] = id;
  } else {
    errorPrinter.newLine() << ("Vertex group [" + name + "] already exists, returning existing group");
    id = found->second;
  }
  vertexGroups[id].model = this;
  return id;
}

// An existing group is kept with its members; only a missing one is created.
int32_t OrvelAbstractModel::createVertexGroup(int32_t id) {
  auto found = vertexGroups.find(id);
  if (found == vertexGroups.end())
    vertexGroups[id].model = this;
  else
    errorPrinter.newLine() << ("Vertex group [" + std::to_string(id) +
                               "] already exists, returning existing group");
  assert(vertexGroups[id].model == this && "vertexGroups[i].model == this");
  return id;
}

int32_t OrvelAbstractModel::createVertexGroup() {
  int32_t id = firstFreeId(vertexGroups, -1000, -1);
  vertexGroups[id].model = this;
  return id;
}

int32_t OrvelAbstractModel::createFaceGroup(const std::string& name) {
  auto found = faceGroupNames.find(name);
  int32_t id;
  if (found == faceGroupNames.end()) {
    id = firstFreeId(faceGroups, 0, 1);
    faceGroupNames[name] = id;
  } else {
    errorPrinter.newLine() << ("face group [" + name + "] already exists, returning existing group");
    id = found->second;
  }
  faceGroups[id].model = this;
  return id;
}

int32_t OrvelAbstractModel::createFaceGroup(int32_t id) {
  if (faceGroups.count(id))
    errorPrinter.newLine() << ("Face group [" + std::to_string(id) +
                               "] already exists, return exisiting group");
  else
    faceGroups[id].model = this;
  return id;
}

int32_t OrvelAbstractModel::createFaceGroup() {
  int32_t id = firstFreeId(faceGroups, -1000, -1);
  faceGroups[id].model = this;
  return id;
}

// Every name that maps to the id is removed with the group, whether one or several.
void OrvelAbstractModel::removeVertexGroup(int32_t id) {
  vertexGroups.erase(id);
  for (auto n = vertexGroupNames.begin(); n != vertexGroupNames.end();) {
    if (n->second == id)
      n = vertexGroupNames.erase(n);
    else
      ++n;
  }
}

void OrvelAbstractModel::removeVertexGroup(const std::string& name) {
  auto found = vertexGroupNames.find(name);
  if (found != vertexGroupNames.end()) removeVertexGroup(found->second);
}

void OrvelAbstractModel::removePointsInVertexGroup(int32_t id, bool removeGroup) {
  auto group = vertexGroups.find(id);
  assert(group != vertexGroups.end() && "vertexGroups.find(which) != vertexGroups.end()");
  if (group == vertexGroups.end()) return;
  auto& members = group->second.indices;
  // removeVertex drops the vertex from every group, this one included, so each pass shrinks
  // members and renumbers the rest; the loop ends once the group is empty.
  while (!members.empty()) {
    int32_t v = members.front();
    if (v < 0 || static_cast<size_t>(v) >= vertices.size()) {
      // A member naming no vertex cannot be removed through removeVertex; drop it alone.
      members.erase(members.begin());
      continue;
    }
    removeVertex(v);
  }
  if (removeGroup) removeVertexGroup(id);
}

void OrvelAbstractModel::setBoneForVertexGroup(int32_t group, int32_t bone) {
  auto found = vertexGroups.find(group);
  if (found == vertexGroups.end()) return;
  // Members are set one by one; setVertexBone reports a member or bone that names nothing and
  // skips it.
  for (int32_t member : found->second.indices) setVertexBone(member, bone);
}

ModelGroup OrvelAbstractModel::verticesOfBone(int32_t bone) {
  ModelGroup g;
  g.model = this;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (vertices[i].bone == bone) g.indices.push_back(static_cast<int32_t>(i));
  return g;
}

ModelGroup OrvelAbstractModel::facesOfBone(int32_t bone) {
  ModelGroup g;
  g.model = this;
  // A face is listed once per corner on the bone, so a face wholly on it appears three times.
  for (size_t f = 0; f < faces.size(); ++f) {
    for (int32_t c : faces[f].corners) {
      if (c >= 0 && static_cast<size_t>(c) < vertices.size() && vertices[c].bone == bone)
        g.indices.push_back(static_cast<int32_t>(f));
    }
  }
  return g;
}

// Drawing

void OrvelAbstractModel::rebuildDisplayLists() {
  // Lists are generated once and recompiled in place: displayLists holds the points, +1 the edges,
  // +2 the faces.
  if (displayLists == 0) displayLists = glGenLists(3);
  auto cornersValid = [this](const ModelFace& f) {
    for (int32_t c : f.corners)
      if (c < 0 || static_cast<size_t>(c) >= vertices.size()) return false;
    return true;
  };

  // Compiling records calls without running them, so the binding tracker must neither let a list
  // skip a binding it needs nor believe in a binding that only the list makes.
  const uint32_t trackedBefore = Texture::boundTextureIds[0];
  Texture::boundTextureIds[0] = unknownBinding;

  glNewList(displayLists, GL_COMPILE);
  glPointSize(4);
  glColor4f(0, 0, 1, 0.9f);
  Texture::unbind();
  glTexCoord2f(-1, -1);
  glBegin(GL_POINTS);
  for (const ModelVertex& v : vertices) emitVertex(v.position);
  glEnd();
  glEndList();

  // The face list starts from the unknown state too, so its first face records its own bind or
  // unbind instead of relying on what compiling the point list left in the tracker.
  Texture::boundTextureIds[0] = unknownBinding;
  glNewList(displayLists + 2, GL_COMPILE);
  for (ModelFace& f : faces) {
    if (!cornersValid(f)) continue;
    // A null slot or an out-of-range index draws the face untextured.
    if (f.texture >= 0 && static_cast<size_t>(f.texture) < textures.size() && textures[f.texture])
      textures[f.texture]->bindToUnit0();
    else
      Texture::unbind();
    const Vertex<3, float>& p0 = vertices[f.corners[0]].position;
    const Vertex<3, float>& p1 = vertices[f.corners[1]].position;
    const Vertex<3, float>& p2 = vertices[f.corners[2]].position;
    // Face normal from the cross product of p0 - p1 and p2 - p1: p0 (1,0,0), p1 (0,0,0), p2
    // (0,1,0) give (0,0,1). A degenerate face keeps the zero vector.
    Vertex<3, float> a = p0 - p1, b = p2 - p1;
    Vertex<3, float> n(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                       a.x() * b.y() - a.y() * b.x());
    float length = std::sqrt(n.x() * n.x() + n.y() * n.y() + n.z() * n.z());
    if (length != 0) n /= length;
    // The stored per-corner normals are overwritten with the flat face normal, which serializeData
    // then writes out.
    for (auto& normal : f.normals) normal = n;
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 3; ++k) {
      emitNormal(f.normals[k]);
      emitTexCoord(f.texCoords[k]);
      emitColor(f.colors[k]);
      emitVertex(vertices[f.corners[k]].position);
    }
    glEnd();
  }
  glEndList();
  // What the tracker holds after compiling is what the face list leaves bound when called; the
  // tracker itself is restored, as nothing has been drawn yet.
  textureAfterFaces = Texture::boundTextureIds[0];
  Texture::boundTextureIds[0] = trackedBefore;

  // Edges use the stored normals and the colours scaled by 0.8 but bind no texture.
  glNewList(displayLists + 1, GL_COMPILE);
  glLineWidth(2);
  glTexCoord2f(-1, -1);
  for (const ModelFace& f : faces) {
    if (!cornersValid(f)) continue;
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 3; ++k) {
      emitNormal(f.normals[k]);
      emitColor(f.colors[k] * 0.8f);
      emitVertex(vertices[f.corners[k]].position);
    }
    glEnd();
  }
  glEndList();

  geometryChanged = false;
}

void OrvelAbstractModel::draw(bool drawFaces, bool drawPoints, bool drawEdges) {
  if (geometryChanged) rebuildDisplayLists();
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  // Each list is called twice, once culling back faces and once culling front faces.
  for (GLenum culled : {GL_BACK, GL_FRONT}) {
    glCullFace(culled);
    if (drawPoints) glCallList(displayLists);
    if (drawFaces) glCallList(displayLists + 2);
    if (drawEdges) glCallList(displayLists + 1);
  }
  glDisable(GL_CULL_FACE);
  // Afterwards the tracker is set to what the called lists left bound: the point list unbinds, and
  // the face list, called after it, leaves textureAfterFaces when that is known.
  uint32_t bound = Texture::boundTextureIds[0];
  if (drawPoints) bound = 0;
  if (drawFaces && textureAfterFaces != unknownBinding) bound = textureAfterFaces;
  Texture::boundTextureIds[0] = bound;
}

// Draws each bone as a line from its position to its tip, then both ends as 10-pixel points, unlit
// and untextured.
void OrvelAbstractModel::drawSkeleton() {
  glDisable(GL_LIGHTING);
  Texture::unbind();
  glPointSize(10);
  glColor4f(0, 0, 0, 1);
  glBegin(GL_LINES);
  for (const Bone* b : skeleton->bones) {
    emitVertex(b->position);
    emitVertex(b->tip());
  }
  glEnd();
  glBegin(GL_POINTS);
  for (const Bone* b : skeleton->bones) {
    emitVertex(b->position);
    emitVertex(b->tip());
  }
  glEnd();
  glEnable(GL_LIGHTING);
}

// Records

size_t OrvelAbstractModel::getSerializedSize() {
  // The 32 bytes are the four group and name counts; vertices and faces take the fixed record
  // sizes, groups and names the sizes from groupsSize and namesSize.
  return 16 + 16 + vertexRecordSize * vertices.size() + faceRecordSize * faces.size() + 32 +
         groupsSize(vertexGroups) + groupsSize(faceGroups) + namesSize(vertexGroupNames) +
         namesSize(faceGroupNames) + skeleton->getSerializedSize();
}

void OrvelAbstractModel::serializeData(Orvel::stream& stream) {
  beginWrite(stream);
  writeHeader(stream);
  Orvel::writeU64(stream, vertices.size());
  for (const ModelVertex& v : vertices) {
    writeVertex(stream, v.local.data(), 3);
    writeVertex(stream, v.position.data(), 3);
    Orvel::writeI32(stream, v.bone);
  }
  Orvel::writeU64(stream, faces.size());
  for (const ModelFace& f : faces) {
    for (int32_t c : f.corners) Orvel::writeI32(stream, c);
    for (const auto& t : f.texCoords) writeVertex(stream, t.data(), 2);
    for (const auto& n : f.normals) writeVertex(stream, n.data(), 3);
    for (const auto& c : f.colors) writeVertex(stream, c.data(), 4);
    Orvel::writeI32(stream, f.texture);
  }
  // All four counts come first, then vertex groups, vertex names, face groups and face names;
  // unserializeData reads them in that order.
  Orvel::writeU64(stream, vertexGroups.size());
  Orvel::writeU64(stream, faceGroups.size());
  Orvel::writeU64(stream, vertexGroupNames.size());
  Orvel::writeU64(stream, faceGroupNames.size());
  writeGroups(stream, vertexGroups);
  writeNames(stream, vertexGroupNames);
  writeGroups(stream, faceGroups);
  writeNames(stream, faceGroupNames);
  skeleton->serializeData(stream);
  endWrite(stream);
}

void OrvelAbstractModel::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  uint64_t size = 0;
  int32_t type = 0;
  float version = 0;
  bool ok = readHeader(stream, &size, &type, &version);

  // Everything is read aside first, so that a damaged record leaves the model untouched.
  std::vector<ModelVertex> newVertices;
  std::vector<ModelFace> newFaces;
  std::map<int32_t, ModelGroup> newVertexGroups, newFaceGroups;
  std::map<std::string, int32_t> newVertexNames, newFaceNames;
  Skeleton* newSkeleton = new Skeleton();

  // The vertex count is accepted only when that many 28-byte records remain, and the SIZE_MAX
  // check keeps the product from overflowing.
  uint64_t v = ok ? Orvel::readU64(stream) : 0;
  ok =
      ok && !stream.failed() && v <= SIZE_MAX / vertexRecordSize && stream.canReadBytes(v * vertexRecordSize);
  if (ok) {
    newVertices.resize(v);
    for (ModelVertex& mv : newVertices) {
      mv.local = readVertex3(stream);
      mv.position = readVertex3(stream);
      mv.bone = Orvel::readI32(stream);
    }
  }
  // Records of version 0.2 or later carry the face texture index; older faces keep the index a new
  // ModelFace has.
  const bool hasTextureField = version >= 0.2f;
  const size_t faceSize = hasTextureField ? faceRecordSize : oldFaceRecordSize;
  uint64_t f = ok ? Orvel::readU64(stream) : 0;
  ok = ok && !stream.failed() && f <= SIZE_MAX / faceSize && stream.canReadBytes(f * faceSize);
  if (ok) {
    newFaces.resize(f);
    for (ModelFace& mf : newFaces) {
      for (int32_t& c : mf.corners) c = Orvel::readI32(stream);
      for (auto& t : mf.texCoords)
        for (int k = 0; k < 2; ++k) t[k] = Orvel::readF32(stream);
      for (auto& n : mf.normals) n = readVertex3(stream);
      for (auto& c : mf.colors)
        for (int k = 0; k < 4; ++k) c[k] = Orvel::readF32(stream);
      if (hasTextureField) mf.texture = Orvel::readI32(stream);
    }
  }
  // counts holds vertex groups, face groups, vertex names and face names, so the reads below use
  // 0, 2, 1, 3 to follow the written order.
  uint64_t counts[4] = {0, 0, 0, 0};
  if (ok)
    for (uint64_t& c : counts) c = Orvel::readU64(stream);
  ok = ok && !stream.failed();
  ok = ok && readGroups(stream, counts[0], this, newVertexGroups);
  ok = ok && readNames(stream, counts[2], newVertexNames);
  ok = ok && readGroups(stream, counts[1], this, newFaceGroups);
  ok = ok && readNames(stream, counts[3], newFaceNames);
  if (ok) newSkeleton->unserializeData(stream);
  ok = ok && !stream.failed();

  // On any failure the stream is marked failed and the new objects are discarded; a read never
  // touches textures or display lists.
  if (!ok) {
    errorPrinter.newLine() << "Abstract model record is damaged; the model is left as it was";
    stream.markFailed();
    delete newSkeleton;
    endRead(stream);
    return;
  }
  // Swapping moves the new tables in and leaves the old ones in the locals, which go out of scope;
  // the old skeleton is a raw pointer, so it is deleted explicitly.
  vertices.swap(newVertices);
  faces.swap(newFaces);
  vertexGroups.swap(newVertexGroups);
  faceGroups.swap(newFaceGroups);
  vertexGroupNames.swap(newVertexNames);
  faceGroupNames.swap(newFaceNames);
  std::swap(skeleton, newSkeleton);
  delete newSkeleton;
  endRead(stream);
  // Recomputes world positions of boned vertices from the stored local ones and raises both change
  // signals, which also forces a rebuild on the next draw.
  updateFromSkeleton();
}
