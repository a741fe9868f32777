#include "render/ChunkMesher.h"

#include <algorithm>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "world/BlockTypes.h"
#include "render/LightBrightness.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Unit-cube corners of each face, counter-clockwise seen from outside the block.
const int faceCorners[6][4][3] = {
    {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}},
    {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// Faces overlap their neighbours a little on every side, which hides the cracks that rounding
// would open between adjacent quads.
constexpr float faceLow = -0.001f, faceHigh = 1.001f;
constexpr float coveringOut = 0.55f;

// The axis a face looks along.
constexpr int faceAxis[6] = {0, 1, 0, 1, 2, 2};

// Types outside the table (damaged data) mesh like air rather than read past it.
constexpr uint8_t unknownTypeFlags =
    BlockFlags::NotDrawn | BlockFlags::NotSolid | BlockFlags::LetsLightThrough;
inline uint8_t flagsOf(uint8_t type) {
  return type < blockTypeCount ? blockTypes[type].flags : unknownTypeFlags;
}

// Side faces that face along Y are drawn a little darker, so that walls read as shapes.
inline float shadeOf(int face) { return face == 1 || face == 3 ? 0.85f : 1.0f; }

inline int relative(int c, int size) { return c < 0 ? 0 : (c >= size ? 2 : 1); }

void coveringScale(int face, float w, float h, float scale[3]) {
  switch (face) {
    case 0:
    case 2:
      scale[0] = 1, scale[1] = w, scale[2] = h;
      break;
    case 1:
    case 3:
      scale[0] = w, scale[1] = 1, scale[2] = h;
      break;
    case 5:
      scale[0] = w, scale[1] = h, scale[2] = 1;
      break;
    default:
      scale[0] = h, scale[1] = w, scale[2] = 1;
      break;
  }
}

}  // namespace

bool ChunkMesher::gatherNeighbourhood(const Chunk& chunk) {
  const int64_t cx = chunk.x >> 4, cy = chunk.y >> 4, cz = chunk.z >> 5;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const Chunk* c = world.findChunk(chunkKey(cx + dx, cy + dy, cz + dz));
        if (!c) return false;
        around[(dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)] = c;
      }
  return true;
}

const Chunk* ChunkMesher::cell(int lx, int ly, int lz, int& index) const {
  index = localIndex(lx & 15, ly & 15, lz & 31);
  return around[relative(lx, 16) * 9 + relative(ly, 16) * 3 + relative(lz, 32)];
}

uint8_t ChunkMesher::blockType(int lx, int ly, int lz) const {
  int i;
  const Chunk* c = cell(lx, ly, lz, i);
  return c->blockAt(i);
}

int ChunkMesher::lightSample(int lx, int ly, int lz) const {
  int i;
  const Chunk* c = cell(lx, ly, lz, i);
  const int sky = c->skyLight[i];
  if (sky < 0) return -1;
  const int source = c->sourceLight ? c->sourceLight[i] : 0;
  return std::max(sky, source);
}

bool ChunkMesher::build(LLVertexArray& mesh, bool fullBuild) {
  const Chunk& chunk = *around[13];
  // A recolour may only walk over vertices the last full build wrote: four for every six indices.
  const int recolourLimit = mesh.indexCount() / 6 * 4;
  const int stride = mesh.strideInFloats;
  int v = 0, n = 0;
  // Brightness of the 27 cells around the block in smooth mode; negative where light does not enter.
  float around27[27];

  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 32; ++z) {
        const uint8_t type = chunk.blockAt(localIndex(x, y, z));
        const uint8_t ownFlags = flagsOf(type);
        if (ownFlags & BlockFlags::NotDrawn) continue;
        const BlockType& bt = blockTypes[type];

        const FaceCoverings* covering = nullptr;
        if (chunk.coverings) {
          auto it = chunk.coverings->find(coveringKey(x, y, z));
          if (it != chunk.coverings->end()) covering = &it->second;
        }
        // Gathered at the first face that shows: most drawn blocks are buried and show none.
        bool gathered = false;

        for (int f = 0; f < 6; ++f) {
          const int nx = x + int(faceDirections[f][0]), ny = y + int(faceDirections[f][1]),
                    nz = z + int(faceDirections[f][2]);
          int ni;
          const Chunk* nc = cell(nx, ny, nz, ni);
          const uint8_t nFlags = flagsOf(nc->blockAt(ni));
          // Glass beside glass or stone shows no face between them; stone beside glass does.
          if (!(nFlags & BlockFlags::NotSolid)) {
            if (ownFlags & BlockFlags::LetsLightThrough) continue;
            if (!(nFlags & (BlockFlags::LetsLightThrough | 8))) continue;
          }
          const float shade = shadeOf(f);
          if (smooth && !gathered) {
            gathered = true;
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) {
                  const int level = lightSample(x + i - 1, y + j - 1, z + k - 1);
                  around27[i * 9 + j * 3 + k] = level < 0 ? -1.0f : brightnessOfLevel(level);
                }
          }

          const int coveringId = covering ? covering->face[f] : 0;
          const bool covered = coveringId >= BlockId::Torch && coveringId < coveringTypeCount;
          const int c = covered ? 8 : 4;

          if (!fullBuild && v + c > recolourLimit) return false;
          if (v + c > mesh.activeSize) {
            if (mesh.capacity < v + c) {
              int capacity = mesh.capacity == 0 ? 1 : mesh.capacity;
              while (capacity < v + c) capacity *= 2;
              mesh.resize(capacity);
            }
            mesh.setActiveSize(v + c, false);
          }
          if (fullBuild && n + c * 3 / 2 > mesh.indexCount()) mesh.setIndexCount(n + c * 3 / 2);

          float* colour = mesh.attributePointers[5] + v * stride;
          float* uv = mesh.attributePointers[6] + v * stride;
          float* position = mesh.attributePointers[10] + v * stride;

          if (fullBuild) {
            for (int k = 0; k < 4; ++k) {
              float* p = position + k * stride;
              const int* corner = faceCorners[f][k];
              p[0] = float(x) + (corner[0] ? faceHigh : faceLow);
              p[1] = float(y) + (corner[1] ? faceHigh : faceLow);
              p[2] = float(z) + (corner[2] ? faceHigh : faceLow);
            }
            if (covered) {
              const CoveringType& ct = coveringTypes[coveringId];
              float scale[3];
              coveringScale(f, ct.width, ct.height, scale);
              const int axis = faceAxis[f];
              const float out = f == 2 || f == 3 || f == 5 ? coveringOut : -coveringOut;
              for (int k = 0; k < 4; ++k) {
                float* p = position + (4 + k) * stride;
                const int* corner = faceCorners[f][k];
                const float centre[3] = {float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
                for (int a = 0; a < 3; ++a) {
                  const float offset = a == axis ? out : (corner[a] ? 0.5f : -0.5f);
                  p[a] = centre[a] + offset * scale[a];
                }
              }
            }
          }

          const int set = (f == 4 && bt.bottomTexture) ? 1 : ((f == 5 && bt.topTexture) ? 2 : 0);
          for (int k = 0; k < 4; ++k) {
            uv[k * stride] = bt.faceCorners[set][k][0];
            uv[k * stride + 1] = bt.faceCorners[set][k][1];
          }
          if (covered) {
            const CoveringType& ct = coveringTypes[coveringId];
            for (int k = 0; k < 4; ++k) {
              uv[(4 + k) * stride] = ct.corners[k][0];
              uv[(4 + k) * stride + 1] = ct.corners[k][1];
            }
          }

          float brightness[4];
          if (!smooth) {
            const int sky = nc->skyLight[ni];
            const int source = nc->sourceLight ? nc->sourceLight[ni] : 0;
            const float b = brightnessOfLevel(std::max(sky, source)) * shade;
            brightness[0] = brightness[1] = brightness[2] = brightness[3] = b;
          } else {
            // The eight cells that meet at the corner, averaged over those light enters.
            for (int k = 0; k < 4; ++k) {
              const int* corner = faceCorners[f][k];
              float sum = 0;
              int count = 0;
              for (int i = -1; i <= 0; ++i)
                for (int j = -1; j <= 0; ++j)
                  for (int l = -1; l <= 0; ++l) {
                    const float s =
                        around27[(corner[0] + i + 1) * 9 + (corner[1] + j + 1) * 3 + (corner[2] + l + 1)];
                    if (s < 0) continue;
                    sum += s;
                    ++count;
                  }
              float a = count ? sum / float(count) : 0.0f;
              if (a <= 1.0f) a *= shade;
              brightness[k] = a;
            }
          }
          for (int k = 0; k < c; ++k) {
            float* col = colour + k * stride;
            col[0] = col[1] = col[2] = brightness[k & 3];
            col[3] = 1.0f;
          }

          if (fullBuild) {
            uint32_t* index = mesh.indexData.data() + n;
            const uint32_t q = uint32_t(v);
            const uint32_t quad[6] = {q, q + 1, q + 2, q + 2, q + 3, q};
            for (int k = 0; k < 6; ++k) index[k] = quad[k];
            if (covered)
              for (int k = 0; k < 6; ++k) index[6 + k] = quad[k] + 4;
            n += covered ? 12 : 6;
          }
          v += c;
        }
      }

  if (fullBuild && n < mesh.indexCount()) mesh.setIndexCount(n);
  return true;
}

int64_t calcpolys(int64_t chunkIndex) {
  World* world = currentWorld;
  if (!world || chunkIndex < 0 || uint64_t(chunkIndex) >= world->chunks.size() ||
      !world->chunks[chunkIndex]) {
    standardPrinter.newLine() << "Invalid chunk passed to calcpolys";
    return 0;
  }
  const Chunk& chunk = *world->chunks[chunkIndex];
  if ((chunk.flags & ChunkFlags::GeneratedEmpty) || chunk.dimX <= 0 || chunk.dimY <= 0 || chunk.dimZ <= 0)
    return 0;
  // Counted over the chunk's own dimensions, which never exceed its arrays.
  const int64_t dx = std::min<int64_t>(chunk.dimX, 16), dy = std::min<int64_t>(chunk.dimY, 16),
                dz = std::min<int64_t>(chunk.dimZ, 32);
  int64_t quads = 0;
  for (int64_t x = 0; x < dx; ++x)
    for (int64_t y = 0; y < dy; ++y)
      for (int64_t z = 0; z < dz; ++z) {
        if (flagsOf(chunk.getBlock(int(x), int(y), int(z))) & BlockFlags::NotDrawn) continue;
        for (int f = 0; f < 6; ++f) {
          const int64_t wx = chunk.x + x + faceDirections[f][0], wy = chunk.y + y + faceDirections[f][1],
                        wz = chunk.z + z + faceDirections[f][2];
          const uint8_t* neighbour = world->getBlock(wx, wy, wz);
          if (neighbour && !(flagsOf(*neighbour) & (BlockFlags::LetsLightThrough | 8))) continue;
          ++quads;
          if (chunk.getCoveringType(x, y, z, f) != 0) ++quads;
        }
      }
  return quads;
}

}  // namespace Quillmere
