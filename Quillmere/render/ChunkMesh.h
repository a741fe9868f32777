// The mesh of one chunk: its quads as 24-byte vertices (position, atlas coordinates, brightness),
// kept either in one OpenGL buffer sized to them (once the chunk has been drawn) or, until then
// and after the buffer is given up, in a CPU copy of exactly that size. A copy that waits long
// (its chunk out of sight) is deflated: the vertices repeat few values, so it shrinks to a
// fraction, and it is unpacked only to fill the buffer. The quads are grouped by
// the direction they face (in face order), so that a chunk whose faces of one direction all turn
// away from the eye can leave them out. The indices are the same pattern for every chunk (each
// quad of four vertices as two triangles) and live in one buffer the renderer shares.
// Beside the quads it keeps which pairs of the chunk's six faces a line of sight can join
// through the chunk, so that the renderer can leave out chunks hidden behind solid ground.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

namespace Quillmere {

class ChunkMesh {
 public:
  // x, y, z (chunk-local), u, v (block atlas), brightness.
  static constexpr int floatsPerVertex = 6;
  static constexpr int bytesPerVertex = floatsPerVertex * 4;

  ChunkMesh() = default;
  ~ChunkMesh();
  ChunkMesh(const ChunkMesh&) = delete;
  ChunkMesh& operator=(const ChunkMesh&) = delete;

  // One bit per unordered pair of faces (in face order: -x, -y, +x, +y, -z, +z).
  static constexpr uint16_t allFacesLinked = 0x7fff;
  static uint16_t facePairBit(int a, int b) {
    static const uint8_t bit[6][6] = {{0, 0, 1, 2, 3, 4},   {0, 0, 5, 6, 7, 8},    {1, 5, 0, 9, 10, 11},
                                      {2, 6, 9, 0, 12, 13}, {3, 7, 10, 12, 0, 14}, {4, 8, 11, 13, 14, 0}};
    return a == b ? 0 : uint16_t(1u << bit[a][b]);
  }

  int vertexCount() const { return vertices; }
  int quadCount() const { return vertices / 4; }
  int indexCount() const { return quadCount() * 6; }
  // Index slot i of the shared pattern: quad q drawn as (q, q+1, q+2) and (q+2, q+3, q).
  static uint32_t patternIndex(int i) {
    static const uint32_t corner[6] = {0, 1, 2, 2, 3, 0};
    return uint32_t(i / 6 * 4) + corner[i % 6];
  }

  // Takes the first groupVertices[f] vertices of each group f, in face order: straight into the
  // buffer when the mesh is to be resident (an OpenGL context is current), otherwise into a CPU
  // copy of that size.
  void assign(const std::vector<float> (&groups)[6], const int (&groupVertices)[6], bool resident);
  // The quads that face direction f: [firstQuad(f), firstQuad(f + 1)).
  int firstQuad(int face) const { return groupStart[face]; }
  // Moves the CPU copy (unpacked if need be) into a buffer of its size and drops the copy.
  void upload();
  // Gives the buffer up, reading its vertices back into a CPU copy first so that the mesh can
  // be drawn again without a rebuild.
  void release();
  // Deflates the CPU copy in place; nothing to do without one or when it is deflated already.
  void pack();
  // Counts one more round of waiting for the CPU copy as it is (not deflated); answers the
  // rounds so far, zero when there is no such copy.
  int ageRawCopy() { return local.empty() ? 0 : ++rawCopyRounds; }
  // Whether the chunk's cells that sight passes join face a to face b (as last built).
  bool linksFaces(int a, int b) const { return faceLinks & facePairBit(a, b); }
  uint16_t linkedFaces() const { return faceLinks; }
  void setLinkedFaces(uint16_t links) { faceLinks = links; }
  // The smallest box around every vertex, in the chunk's own frame (all zero without quads).
  float boundLow(int axis) const { return low[axis]; }
  float boundHigh(int axis) const { return high[axis]; }
  bool isResident() const { return buffer != 0; }
  bool hasLocalCopy() const { return !local.empty() || !packed.empty(); }
  bool isPacked() const { return !packed.empty(); }
  GLuint bufferName() const { return buffer; }
  size_t localBytes() const { return local.capacity() * sizeof(float) + packed.capacity(); }
  size_t bufferBytes() const { return buffer ? size_t(vertices) * bytesPerVertex : 0; }

  // The CPU copy unpacked, floatsPerVertex floats a vertex; empty without a copy.
  std::vector<float> localVertices() const;

 private:
  // Unpacks the deflated copy into the calling thread's scratch vertices and answers them.
  const float* unpackToScratch() const;

  std::vector<float> local;
  std::vector<unsigned char> packed;
  int rawCopyRounds = 0;
  GLuint buffer = 0;
  int vertices = 0;
  int groupStart[7] = {};
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
  uint16_t faceLinks = allFacesLinked;
};

}  // namespace Quillmere
