// The drawing half of the world renderer: the world pass (chunks, mechanisms, ropes, sky) and the
// aim outline, dig overlay and crosshair drawn on top of it.
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/LLVertexArray.h"
#include "geometry/OrvelTransformation.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "world/BlockTypes.h"
#include "render/ChunkMesh.h"
#include "render/GraphicsBridge.h"
#include "world/World.h"

namespace Quillmere {

namespace {

const float fogColour[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// A cube of edge 1 around the origin and its faces, each counter-clockwise seen from outside.
const float boxCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
const int boxFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4},
                            {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const float overlayTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

using V3 = Vertex<3, float>;

V3 corner(int k) { return V3(boxCorners[k][0], boxCorners[k][1], boxCorners[k][2]); }

V3 faceNormal(const V3& c0, const V3& c1, const V3& c2) {
  V3 n = (c2 - c1).cross(c0 - c1);
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return len > 0 ? n / len : n;
}

void setFog(float start, float end) {
  glFogfv(GL_FOG_COLOR, fogColour);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
}

void bindAtlas(GLint minFilter, GLint magFilter) {
  if (!blockAtlas) return;
  blockAtlas->bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

Float3 unit(const Float3& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0 ? Float3{v.x / len, v.y / len, v.z / len} : v;
}

}  // namespace

void GraphicsBridge::unbindShader() { OrvelShaderProgram::unbind(); }

void GraphicsBridge::setUpWorldPass() {
  const float start = fogStart(), end = viewDistanceBlocks();
  if (worldShader) {
    worldShader->bind();
    worldShader->setUniform("oneOverFogRange", 1.0f / (end - start));
  }
  bindAtlas(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  setFog(start, end);
}

void GraphicsBridge::setCamera() {
  const Float3 eye = view.eye;
  const double dx = eye.x - lastGoodEye.x, dy = eye.y - lastGoodEye.y, dz = eye.z - lastGoodEye.z;
  bool useEye = std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.01;
  if (useEye) {
    // The camera never follows the eye into a solid block, nor to just short of one ahead.
    const Float3 facing = unit(view.facing);
    const double ahead = 2.0 * view.nearPlane;
    auto open = [&](double x, double y, double z) {
      const uint8_t* b = currentWorld ? currentWorld->getBlock(int64_t(std::floor(x)), int64_t(std::floor(y)),
                                                               int64_t(std::floor(z)))
                                      : nullptr;
      return b && isBlockId(*b) && !blockTypes[*b].isSolid();
    };
    const double ex = double(eye.x) + double(view.referenceBlock.x) + view.referenceDecimal[0];
    const double ey = double(eye.y) + double(view.referenceBlock.y) + view.referenceDecimal[1];
    const double ez = double(eye.z) + double(view.referenceBlock.z) + view.referenceDecimal[2];
    useEye = open(ex, ey, ez) && open(ex + ahead * facing.x, ey + ahead * facing.y, ez + ahead * facing.z);
  }
  if (useEye) lastGoodEye = eye;
  const Float3 at = lastGoodEye;
  glLoadIdentity();
  gluLookAt(at.x, at.y, at.z, at.x + view.facing.x, at.y + view.facing.y, at.z + view.facing.z, view.up.x,
            view.up.y, view.up.z);
}

void GraphicsBridge::drawWorld(bool worldHeldElsewhere) {
  refreshView();
  if (!currentWorld || !view.hasPlayer) return;
  setUpWorldPass();
  setCamera();
  drawChunks(unit(view.facing), !worldHeldElsewhere);
  drawMechanismPass();
  drawConstraints();
  drawSkybox();
  drawControlModeOverlay();
  unbindShader();
}

namespace {

// The clip-space rows of projection x modelview, in double so that the test below errs by far
// less than its margin.
struct ViewVolume {
  double m[16];

  void load() {
    float p[16], v[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, v);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += double(p[k * 4 + r]) * double(v[c * 4 + k]);
        m[c * 4 + r] = sum;
      }
  }

  // Whether any point of the box (given in the frame the modelview draws in) can reach the
  // screen: false only when all of it lies beyond one plane of the view volume.
  bool mayShow(const double low[3], const double high[3]) const {
    // The six planes as combinations of clip rows: w + x, w - x, w + y, w - y, w + z, w - z.
    for (int plane = 0; plane < 6; ++plane) {
      const int row = plane / 2;
      const double sign = plane % 2 ? -1.0 : 1.0;
      double largest = m[12 + 3] + sign * m[12 + row];
      for (int axis = 0; axis < 3; ++axis) {
        const double a = m[axis * 4 + 3] + sign * m[axis * 4 + row];
        largest += a > 0 ? a * high[axis] : a * low[axis];
      }
      if (largest < 0) return false;
    }
    return true;
  }

  // Whether every point of the box lies in front of the near plane.
  bool wholeBeyondNearPlane(const double low[3], const double high[3]) const {
    double smallest = m[12 + 3] + m[12 + 2];
    for (int axis = 0; axis < 3; ++axis) {
      const double a = m[axis * 4 + 3] + m[axis * 4 + 2];
      smallest += a > 0 ? a * low[axis] : a * high[axis];
    }
    return smallest > 0;
  }
};

// Everything a chunk mesh draws lies within its cell box plus the face overlap and the covering
// offset (0.05); a tenth of a block more keeps the test safely conservative.
constexpr double chunkMargin = 0.1;
// Per square block of distance, what an occlusion test box grows by beyond that: some four
// steps of a 24-bit depth buffer with the near plane at a tenth of a block.
constexpr double depthMargin = 3e-6;

// Marks of SightFlood::entered besides the six face bits.
constexpr uint8_t reachedMark = 0x80, outOfViewMark = 0x40, faceBits = 0x3f;
// The axis and direction of each face.
constexpr int faceAxisOf[6] = {0, 1, 0, 1, 2, 2};
constexpr int faceStep[6] = {-1, -1, 1, 1, -1, 1};
constexpr int chunkExtent[3] = {16, 16, 32};
constexpr size_t largestFlood = size_t(1) << 20;

}  // namespace

void GraphicsBridge::floodSight(const double (&clip)[16]) {
  World* world = currentWorld;
  SightFlood& flood = sightFlood;
  ViewVolume volume;
  std::copy(clip, clip + 16, volume.m);

  // The camera's chunk, from where the camera really stands.
  const double eye[3] = {double(lastGoodEye.x) + double(view.referenceBlock.x) + view.referenceDecimal[0],
                         double(lastGoodEye.y) + double(view.referenceBlock.y) + view.referenceDecimal[1],
                         double(lastGoodEye.z) + double(view.referenceBlock.z) + view.referenceDecimal[2]};
  bool unchanged = flood.marksValid;
  for (int a = 0; a < 3; ++a) {
    const int shift = a == 2 ? 5 : 4;
    const int64_t camera = int64_t(std::floor(eye[a])) >> shift;
    unchanged = unchanged && camera == flood.camera[a];
    flood.camera[a] = camera;
  }
  const int64_t reference[3] = {view.referenceBlock.x, view.referenceBlock.y, view.referenceBlock.z};
  for (int a = 0; a < 3; ++a) {
    unchanged = unchanged && reference[a] == flood.reference[a] && view.referenceDecimal[a] == flood.referenceDecimal[a];
    flood.reference[a] = reference[a];
    flood.referenceDecimal[a] = view.referenceDecimal[a];
  }
  for (int k = 0; k < 16; ++k) {
    unchanged = unchanged && clip[k] == flood.clip[k];
    flood.clip[k] = clip[k];
  }

  // The candidates are looked up in the mesh map again only when the draw set changed; a slot
  // whose chunk is no longer the one listed (emptied past this renderer) forces that too.
  bool sameCandidates = flood.candidatesValid && flood.world == world && flood.drawSetVersion == drawSetVersion &&
                        flood.queued == drawQueue.size() && flood.meshes == chunkMeshes.size();
  for (size_t k = 0; sameCandidates && k < flood.candidates.size(); ++k) {
    const DrawCandidate& candidate = flood.candidates[k];
    sameCandidates = uint64_t(candidate.index) < world->chunks.size() &&
                     world->chunks[size_t(candidate.index)] == candidate.chunk;
  }
  // The box, the candidates' cells and the marks depend on nothing else: they still hold.
  if (unchanged && sameCandidates) return;
  if (!sameCandidates) {
    flood.candidates.clear();
    for (const auto& entry : drawQueue) {
      auto meshIt = chunkMeshes.find(entry.chunk);
      if (meshIt == chunkMeshes.end() || !meshIt->second) continue;
      if (entry.chunk < 0 || uint64_t(entry.chunk) >= world->chunks.size()) continue;
      Chunk* chunk = world->chunks[size_t(entry.chunk)];
      if (!chunk) continue;
      flood.candidates.push_back({chunk, meshIt->second.get(), 0, entry.chunk});
    }
    flood.world = world;
    flood.drawSetVersion = drawSetVersion;
    flood.queued = drawQueue.size();
    flood.meshes = chunkMeshes.size();
    flood.candidatesValid = true;
  }
  int64_t high[3];
  for (int a = 0; a < 3; ++a) flood.low[a] = high[a] = flood.camera[a];
  for (const DrawCandidate& candidate : flood.candidates) {
    const Chunk& chunk = *candidate.chunk;
    const int64_t c[3] = {chunk.x >> chunkShiftX, chunk.y >> chunkShiftY, chunk.z >> chunkShiftZ};
    for (int a = 0; a < 3; ++a) {
      flood.low[a] = std::min(flood.low[a], c[a]);
      high[a] = std::max(high[a], c[a]);
    }
  }
  for (int a = 0; a < 3; ++a) flood.size[a] = int(high[a] - flood.low[a] + 1);
  const int sy = flood.size[1], sz = flood.size[2];
  const size_t cells = size_t(flood.size[0]) * size_t(sy) * size_t(sz);
  // A camera far from the queued chunks (the queue is a few frames old after a jump) would ask
  // for a huge box: that frame draws every queued chunk.
  flood.everything = cells > largestFlood;
  flood.marksValid = false;
  if (flood.everything) return;
  auto cellOf = [&](int64_t x, int64_t y, int64_t z) {
    return int32_t(((x - flood.low[0]) * sy + (y - flood.low[1])) * sz + (z - flood.low[2]));
  };
  for (DrawCandidate& candidate : flood.candidates) {
    const Chunk& chunk = *candidate.chunk;
    candidate.cell = cellOf(chunk.x >> chunkShiftX, chunk.y >> chunkShiftY, chunk.z >> chunkShiftZ);
  }
  flood.marksValid = true;
  // Places without a meshed chunk let sight through every way.
  flood.links.assign(cells, ChunkMesh::allFacesLinked);
  flood.entered.assign(cells, 0);
  flood.queue.resize(cells);
  for (const DrawCandidate& candidate : flood.candidates)
    flood.links[size_t(candidate.cell)] = candidate.mesh->linkedFaces();

  // Every step leaves the camera's chunk one chunk further along one axis, so the queue holds
  // the chunks in rounds of equal step count: all the ways into a chunk are known before sight
  // goes on from it.
  const int32_t start = cellOf(flood.camera[0], flood.camera[1], flood.camera[2]);
  flood.entered[size_t(start)] = reachedMark;
  size_t head = 0, tail = 0;
  flood.queue[tail++] = start;
  while (head < tail) {
    const int32_t cell = flood.queue[head++];
    const int64_t at[3] = {flood.low[0] + cell / sz / sy, flood.low[1] + cell / sz % sy,
                           flood.low[2] + cell % sz};
    const int64_t offset[3] = {at[0] - flood.camera[0], at[1] - flood.camera[1], at[2] - flood.camera[2]};
    // The camera's chunk lets sight out every way.
    int exits = faceBits;
    if (cell != start) {
      const int in = flood.entered[size_t(cell)] & faceBits;
      const uint16_t links = flood.links[size_t(cell)];
      exits = 0;
      for (int a = 0; a < 6; ++a)
        if (in & (1 << a))
          for (int b = 0; b < 6; ++b)
            if (links & ChunkMesh::facePairBit(a, b)) exits |= 1 << b;
    }
    for (int f = 0; f < 6; ++f) {
      if (!(exits & (1 << f))) continue;
      const int axis = faceAxisOf[f], step = faceStep[f];
      if (offset[axis] * step < 0) continue;
      int64_t next[3] = {at[0], at[1], at[2]};
      next[axis] += step;
      if (next[axis] < flood.low[axis] || next[axis] >= flood.low[axis] + flood.size[axis]) continue;
      const int32_t n = cellOf(next[0], next[1], next[2]);
      uint8_t& mark = flood.entered[size_t(n)];
      if (mark & outOfViewMark) continue;
      if (!(mark & reachedMark)) {
        // Sight runs inside the view volume, except over the tenth of a block before the near
        // plane, which can only cross into the chunks around the camera's own.
        const bool aroundCamera = std::abs(next[0] - flood.camera[0]) <= 1 &&
                                  std::abs(next[1] - flood.camera[1]) <= 1 &&
                                  std::abs(next[2] - flood.camera[2]) <= 1;
        if (!aroundCamera) {
          double low[3], highCorner[3];
          for (int a = 0; a < 3; ++a) {
            const int64_t origin = next[a] * chunkExtent[a];
            const int64_t reference =
                a == 0 ? view.referenceBlock.x : (a == 1 ? view.referenceBlock.y : view.referenceBlock.z);
            low[a] = double(origin - reference) - view.referenceDecimal[a] - chunkMargin;
            highCorner[a] = low[a] + double(chunkExtent[a]) + 2 * chunkMargin;
          }
          if (!volume.mayShow(low, highCorner)) {
            mark = outOfViewMark;
            continue;
          }
        }
        mark = reachedMark;
        flood.queue[tail++] = n;
      }
      mark |= uint8_t(1 << oppositeFace(f));
    }
  }
}

GLenum GraphicsBridge::bindQuadIndices(int quads) {
  auto fill = [](GLuint& name, int count, auto sample) {
    using Index = decltype(sample);
    std::vector<Index> pattern(size_t(count) * 6);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = Index(ChunkMesh::patternIndex(int(i)));
    if (!name) glGenBuffers(1, &name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pattern.size() * sizeof(Index)), pattern.data(),
                 GL_STATIC_DRAW);
  };
  constexpr int shortQuads = 65536 / 4;
  if (quads <= shortQuads) {
    if (!shortQuadIndices)
      fill(shortQuadIndices, shortQuads, uint16_t());
    else if (LLVertexArray::boundIndexBuffer != shortQuadIndices)
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shortQuadIndices);
    LLVertexArray::boundIndexBuffer = shortQuadIndices;
    return GL_UNSIGNED_SHORT;
  }
  if (quads > longQuadCapacity) {
    int capacity = std::max(longQuadCapacity, shortQuads);
    while (capacity < quads) capacity *= 2;
    fill(longQuadIndices, capacity, uint32_t());
    longQuadCapacity = capacity;
  } else if (LLVertexArray::boundIndexBuffer != longQuadIndices) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, longQuadIndices);
  }
  LLVertexArray::boundIndexBuffer = longQuadIndices;
  return GL_UNSIGNED_INT;
}

void GraphicsBridge::drawChunkMesh(Chunk& chunk, ChunkMesh& mesh, const Float3& p, GLint pmod) {
  if (!mesh.isResident()) {
    mesh.upload();
    chunk.flags |= ChunkFlags::Resident;
  }
  const float tx = float(int32_t(chunk.x - view.referenceBlock.x)), ty = float(int32_t(chunk.y - view.referenceBlock.y)),
              tz = float(int32_t(chunk.z - view.referenceBlock.z));
  glPushMatrix();
  glTranslatef(tx, ty, tz);
  glTranslated(-view.referenceDecimal[0], -view.referenceDecimal[1], -view.referenceDecimal[2]);
  if (pmod >= 0)
    glUniform4fARB(pmod, float(chunk.x) - p.x, float(chunk.y) - p.y, float(chunk.z) - (p.z + view.height / 3), 0);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.bufferName());
  LLVertexArray::boundVertexBuffer = mesh.bufferName();
  glVertexPointer(3, GL_FLOAT, ChunkMesh::bytesPerVertex, nullptr);
  glTexCoordPointer(3, GL_FLOAT, ChunkMesh::bytesPerVertex, reinterpret_cast<const void*>(3 * sizeof(float)));
  const GLenum indexType = bindQuadIndices(mesh.quadCount());
  const size_t indexBytes = indexType == GL_UNSIGNED_SHORT ? 2 : 4;
  // The eye in the chunk's own frame. A direction whose every quad has the eye a block or
  // more behind its plane would be culled whole as back faces: it is left out.
  const double eye[3] = {double(lastGoodEye.x) - (double(tx) - view.referenceDecimal[0]),
                         double(lastGoodEye.y) - (double(ty) - view.referenceDecimal[1]),
                         double(lastGoodEye.z) - (double(tz) - view.referenceDecimal[2])};
  const double extent[3] = {double(chunk.dimX), double(chunk.dimY), double(chunk.dimZ)};
  bool facesEye[6];
  for (int axis = 0; axis < 3; ++axis) {
    const int negative = axis == 2 ? 4 : axis, positive = axis == 2 ? 5 : axis + 2;
    facesEye[negative] = !(eye[axis] > extent[axis]);
    facesEye[positive] = !(eye[axis] < 0);
  }
  for (int f = 0; f < 6;) {
    if (!facesEye[f]) {
      ++f;
      continue;
    }
    int end = f + 1;
    while (end < 6 && facesEye[end]) ++end;
    const int first = mesh.firstQuad(f), last = mesh.firstQuad(end);
    if (last > first)
      glDrawRangeElements(GL_TRIANGLES, GLuint(first * 4), GLuint(last * 4 - 1), (last - first) * 6, indexType,
                          reinterpret_cast<const void*>(size_t(first) * 6 * indexBytes));
    f = end;
  }
  glPopMatrix();
}

void GraphicsBridge::drawChunks(const Float3& facing, bool markChunks) {
  const Float3 p{float(view.absolute(0)), float(view.absolute(1)), float(view.absolute(2))};
  const GLint pmod = worldShader ? worldShader->getUniformLocation("pmod") : -1;
  ViewVolume volume;
  volume.load();

  // The chunk meshes carry positions and, as texture coordinates, the atlas coordinates and the
  // brightness; the pointers change per chunk, the enabled arrays once per pass.
  LLVertexArray::unbind();
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  floodSight(volume.m);
  const SightFlood& flood = sightFlood;
  occlusion.startFrame();
  testedDraws.clear();
  for (const DrawCandidate& candidate : flood.candidates) {
    if (!flood.everything && !(flood.entered[size_t(candidate.cell)] & reachedMark)) continue;
    Chunk* chunk = candidate.chunk;
    ChunkMesh& mesh = *candidate.mesh;
    const Float3 m{float(chunk->x + chunk->dimX / 2), float(chunk->y + chunk->dimY / 2),
                   float(chunk->z + chunk->dimZ / 2)};
    const Float3 offset{m.x - p.x, m.y - p.y, m.z - p.z};
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    if (distance >= 24 && boxOutsideViewCone(offset, facing, view.viewAngle, float(chunk->dimX),
                                             float(chunk->dimY), float(chunk->dimZ)))
      continue;

    const float tx = float(int32_t(chunk->x - view.referenceBlock.x)),
                ty = float(int32_t(chunk->y - view.referenceBlock.y)),
                tz = float(int32_t(chunk->z - view.referenceBlock.z));
    // A chunk wholly outside the view volume would colour no pixel: it counts as not drawn.
    double low[3] = {double(tx) - view.referenceDecimal[0] - chunkMargin,
                     double(ty) - view.referenceDecimal[1] - chunkMargin,
                     double(tz) - view.referenceDecimal[2] - chunkMargin};
    double high[3] = {low[0] + double(chunk->dimX) + 2 * chunkMargin, low[1] + double(chunk->dimY) + 2 * chunkMargin,
                      low[2] + double(chunk->dimZ) + 2 * chunkMargin};
    if (!volume.mayShow(low, high)) continue;
    // Uploading marks the chunk; a mesh not on the GPU waits for a frame that may mark it.
    if (!markChunks && !mesh.isResident()) continue;

    if (mesh.quadCount() == 0) {
      if (!mesh.isResident()) {
        mesh.upload();
        chunk->flags |= ChunkFlags::Resident;
      }
      if (markChunks) chunk->framesSinceDrawn = 0;
      continue;
    }
    // The test box is the one around the mesh's vertices, grown with the square of the
    // distance, as the depth buffer's steps are, so that rounding never puts it behind its
    // own chunk.
    const double farthest = distance + 20.0;
    const double grow = chunkMargin + depthMargin * farthest * farthest;
    for (int a = 0; a < 3; ++a) {
      low[a] += chunkMargin + double(mesh.boundLow(a)) - grow;
      high[a] = low[a] + double(mesh.boundHigh(a) - mesh.boundLow(a)) + 2 * grow;
    }
    if (!occlusionCulling) {
      drawChunkMesh(*chunk, mesh, p, pmod);
      if (markChunks) chunk->framesSinceDrawn = 0;
    } else if (occlusion.sawLastFrame(candidate.index) || !volume.wholeBeyondNearPlane(low, high)) {
      occlusion.beginCountedDraw(candidate.index);
      drawChunkMesh(*chunk, mesh, p, pmod);
      occlusion.endCountedDraw();
      if (markChunks) chunk->framesSinceDrawn = 0;
    } else {
      occlusion.addTest(candidate.index, low, high);
      testedDraws.push_back(candidate);
    }
  }
  occlusion.runTests();
  if (worldShader) worldShader->bind();
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (size_t t = 0; t < testedDraws.size(); ++t) {
    if (!occlusion.passed(t)) continue;
    occlusion.beginCountedDraw(testedDraws[t].index);
    drawChunkMesh(*testedDraws[t].chunk, *testedDraws[t].mesh, p, pmod);
    occlusion.endCountedDraw();
    if (markChunks) testedDraws[t].chunk->framesSinceDrawn = 0;
  }
  occlusion.finishFrame();
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  LLVertexArray::boundVertexBuffer = LLVertexArray::boundIndexBuffer = 0;
}

void GraphicsBridge::drawMechanismPass() {
  const float start = fogStart(), end = viewDistanceBlocks();
  if (mechanismShader) {
    mechanismShader->bind();
    mechanismShader->setUniform("pmod", -view.position.x, -view.position.y, -view.position.z, 0.0f);
    mechanismShader->setUniform("tex0", int32_t(0));
    mechanismShader->setUniform("tex1", int32_t(1));
    mechanismShader->setUniform("tex2", int32_t(2));
    mechanismShader->setUniform("oneOverFogRange", 1.0f / (end - start));
  }
  bindAtlas(GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST);
  TextFormat format(true);
  if (format.typeface && format.typeface->fontTextureBlock) format.typeface->fontTextureBlock->bindToUnit2();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  setFog(start, end);

  auto drawShared = [](LLVertexArray* mesh) {
    if (mesh && mesh->isSolidified() && mesh->indicesInBuffer > 0) mesh->drawElements(GL_QUADS, 0, -1);
  };
  drawShared(mechanismMesh.get());
  drawShared(freeBodyMesh.get());
  bindAtlas(GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST);
  drawShared(constructionMesh.get());
  LLVertexArray::unbind();
}

void GraphicsBridge::buildSkybox() {
  if (!skyboxMesh) skyboxMesh.reset(new LLVertexArray(LLVertexArray::Position, 900, 0));
  const float r = viewDistanceBlocks() * 1.1f;
  const float s = 24.000002f;
  for (int a = 0; a < 15; ++a)
    for (int b = 0; b < 15; ++b)
      for (int k = 0; k < 4; ++k) {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const int step = k < 2 ? 0 : 1;
        rotateMatrixX(m, s * float(a + step));
        rotateMatrixY(m, s * float(b + step));
        if (k == 1) rotateMatrixY(m, 24);
        if (k == 3) rotateMatrixY(m, -24);
        const V3 point = transformPointByMatrix(m, V3(0.0f, 0.0f, r));
        float* out = skyboxMesh->accV(60 * a + 4 * b + k);
        out[0] = point[0], out[1] = point[1], out[2] = point[2];
      }
  skyboxMesh->solidify(GL_STATIC_DRAW);
}

void GraphicsBridge::drawSkybox() {
  if (!skyboxMesh) buildSkybox();
  const Float3 eye{view.position.x, view.position.y, view.position.z + view.height / 3};
  setCamera();
  Texture::unbind();
  if (skyboxShader) {
    skyboxShader->bind();
    skyboxShader->setUniform("pmod", eye.x, eye.y, eye.z);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  skyboxMesh->bind();
  skyboxMesh->setPointers();
  glDrawArrays(GL_QUADS, 0, 900);
  skyboxMesh->unsetPointers();
  LLVertexArray::unbind();
}

// ---- what the player aims at ----

void GraphicsBridge::drawBox(const std::function<V3(const V3&)>& place, bool dig, float progress) {
  Texture::unbind();
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glLineWidth(5);
  glColor4f(0.2f, 0.2f, 0.2f, 0.9f);
  glBegin(GL_LINES);
  for (const auto& face : boxFaces) {
    const V3 n = faceNormal(corner(face[0]), corner(face[1]), corner(face[2]));
    for (int k = 0; k < 4; ++k) {
      glVertex3fv(&place(corner(face[k]) * 0.95f + n * 0.05f)[0]);
      glVertex3fv(&place(corner(face[(k + 1) & 3]) * 0.95f + n * 0.05f)[0]);
    }
  }
  glEnd();

  const int stage = dig ? digOverlayIndex(deconstructionTextures.size(), progress) : -1;
  if (stage >= 0) {
    const size_t i = size_t(stage);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    deconstructionTextures[i]->bind();
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 0.9f);
    for (const auto& face : boxFaces)
      for (int k = 0; k < 4; ++k) {
        glTexCoord2fv(overlayTexCoords[k]);
        glVertex3fv(&place(corner(face[k]) * 1.04f)[0]);
      }
    glEnd();
    Texture::unbind();
  }
  glPopAttrib();
}

int GraphicsBridge::digOverlayIndex(size_t count, float progress) {
  // Without overlay images there is nothing to show the progress with.
  if (count == 0 || !(progress >= 0 && progress <= 1)) return -1;
  return int(std::min(count - 1, size_t(float(count - 1) * progress)));
}

void GraphicsBridge::drawBlockOutline(int64_t x, int64_t y, int64_t z, bool dig, float progress) {
  refreshView();
  const V3 centre(0.5f - float(view.referenceDecimal[0]) + float(x - view.referenceBlock.x),
                  0.5f - float(view.referenceDecimal[1]) + float(y - view.referenceBlock.y),
                  0.5f - float(view.referenceDecimal[2]) + float(z - view.referenceBlock.z));
  drawBox([&](const V3& p) { return centre + p; }, dig, progress);
}

void GraphicsBridge::drawCrosshair(float s) {
  glColor4f(1, 1, 1, 0.6f);
  Texture::unbind();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_DEPTH_TEST);
  // Two of the arms wind clockwise; the world pass leaves back faces culled.
  glDisable(GL_CULL_FACE);
  // The size is the crosshair's under a 45-degree view; under any other it grows or shrinks with
  // the view, so that it keeps its share of the picture: under a view of a degree it would
  // otherwise cover it, under one of 179 degrees vanish.
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const float focal = projection[5];
  if (focal > 0 && std::isfinite(focal)) s *= 2.41421356f / focal;
  glLoadIdentity();
  glTranslatef(0, 0, -1);
  const float q = s / 4, e = s / 8;
  glBegin(GL_QUADS);
  const float arms[4][4][2] = {{{q, -e}, {s, -e}, {s, e}, {q, e}},
                               {{-e, -q}, {-e, -s}, {e, -s}, {e, -q}},
                               {{-e, q}, {-e, s}, {e, s}, {e, q}},
                               {{-q, -e}, {-s, -e}, {-s, e}, {-q, e}}};
  for (const auto& arm : arms)
    for (const auto& v : arm) glVertex2f(v[0], v[1]);
  glEnd();
}

void GraphicsBridge::drawMechanismOutline(Mechanism* mechanism) {
  LLVertexArray* array = nullptr;
  MeshRange range;
  getMechanismMesh(mechanism, array, range);
  if (!array) return;
  Texture::unbind();
  glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
  glLineWidth(5);
  const float a = (std::cos(float(frameCount) / 30.0f) + 1.0f) * 0.4f + 0.1f;
  glColor4f(a, a, a, 0.9f);
  const int64_t last = range.indexStart + std::min<int64_t>(range.indexCount, 24);
  for (int64_t i = range.indexStart; i + 4 <= last; i += 4) {
    if (i + 3 >= array->indexCount()) break;
    V3 q[4];
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
      const uint32_t vi = array->indexData[size_t(i + k)];
      if (int(vi) >= array->activeSize) {
        valid = false;
        break;
      }
      const float* p = array->accV(int(vi));
      q[k] = V3(p[0], p[1], p[2]);
    }
    if (!valid) continue;
    const V3 n = faceNormal(q[0], q[1], q[2]);
    glBegin(GL_LINE_LOOP);
    for (const V3& v : q) glVertex3fv(&(v + n * 0.01f)[0]);
    glEnd();
  }
  glPopAttrib();
}

}  // namespace Quillmere
