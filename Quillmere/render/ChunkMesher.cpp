#include "render/ChunkMesher.h"

#include <algorithm>
#include <cstring>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "world/BlockTypes.h"
#include "render/ChunkMesh.h"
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
  return isBlockId(type) ? blockTypes[type].flags : unknownTypeFlags;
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
  const int64_t cx = chunk.x >> chunkShiftX, cy = chunk.y >> chunkShiftY, cz = chunk.z >> chunkShiftZ;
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
  index = localIndex(lx & chunkMaskX, ly & chunkMaskY, lz & chunkMaskZ);
  return around[relative(lx, 16) * 9 + relative(ly, 16) * 3 + relative(lz, 32)];
}

void ChunkMesher::fillTypes() {
  for (int x = -1; x <= 16; ++x)
    for (int y = -1; y <= 16; ++y) {
      const int column = relative(x, 16) * 9 + relative(y, 16) * 3;
      const int lx = x & chunkMaskX, ly = y & chunkMaskY;
      uint8_t* out = types + padded(x, y, -1);
      out[0] = around[column]->blockAt(localIndex(lx, ly, 31));
      const Chunk& middle = *around[column + 1];
      if (middle.blocks)
        std::memcpy(out + 1, middle.blocks.get() + localIndex(lx, ly, 0), 32);
      else
        std::memset(out + 1, middle.uniformType, 32);
      out[33] = around[column + 2]->blockAt(localIndex(lx, ly, 0));
    }
}

void ChunkMesher::fillLightSamples() {
  auto sample = [](int sky, int source) {
    return int8_t(sky < 0 ? LightLevel::Opaque : std::max(sky, source));
  };
  for (int x = -1; x <= 16; ++x)
    for (int y = -1; y <= 16; ++y) {
      const int column = relative(x, 16) * 9 + relative(y, 16) * 3;
      const int base = localIndex(x & chunkMaskX, y & chunkMaskY, 0);
      int8_t* out = samples + padded(x, y, -1);
      const Chunk& below = *around[column];
      const Chunk& above = *around[column + 2];
      out[0] = sample(below.skyLight[base + 31], below.sourceLight ? below.sourceLight[base + 31] : 0);
      out[33] = sample(above.skyLight[base], above.sourceLight ? above.sourceLight[base] : 0);
      // The middle column in one go: most chunks hold one sky level and no source light.
      const Chunk& middle = *around[column + 1];
      const int8_t* sky = middle.skyLight.data();
      const int8_t* source = middle.sourceLight.get();
      const int flat = middle.skyLight.uniform();
      for (int z = 0; z < 32; ++z)
        out[z + 1] = sample(sky ? sky[base + z] : flat, source ? source[base + z] : 0);
    }
}

int ChunkMesher::build(std::vector<float> (&groups)[6], int (&groupVertices)[6]) {
  const Chunk& chunk = *around[13];
  fillTypes();
  if (smooth) fillLightSamples();
  uint8_t flagTable[256];
  for (int t = 0; t < 256; ++t) flagTable[t] = flagsOf(uint8_t(t));
  // Face offsets in the padded grid, in face order.
  const int neighbourOffset[6] = {-padX, -padY, padX, padY, -1, 1};
  constexpr int stride = ChunkMesh::floatsPerVertex;
  // A face writes at most eight vertices into its group.
  constexpr size_t faceFloats = size_t(8 * stride);
  for (int f = 0; f < 6; ++f) groupVertices[f] = 0;
  // Brightness of the 27 cells around the block in smooth mode; negative where light does not enter.
  float around27[27];

  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) {
      const int column = padded(x, y, 0);
      for (int z = 0; z < 32; ++z) {
        const int p = column + z;
        const uint8_t type = types[p];
        const uint8_t ownFlags = flagTable[type];
        if (ownFlags & BlockFlags::NotDrawn) continue;

        int shown = 0;
        for (int f = 0; f < 6; ++f) {
          const uint8_t nFlags = flagTable[types[p + neighbourOffset[f]]];
          // Glass beside glass or stone shows no face between them; stone beside glass does.
          if (!(nFlags & BlockFlags::NotSolid)) {
            if (ownFlags & BlockFlags::LetsLightThrough) continue;
            if (!(nFlags & (BlockFlags::LetsLightThrough | 8))) continue;
          }
          shown |= 1 << f;
        }
        // Most drawn blocks are buried and show no face.
        if (!shown) continue;

        const BlockType& bt = blockTypes[type];
        const FaceCoverings* covering = nullptr;
        if (chunk.coverings) {
          auto it = chunk.coverings->find(coveringKey(x, y, z));
          if (it != chunk.coverings->end()) covering = &it->second;
        }
        if (smooth)
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
              for (int k = 0; k < 3; ++k) {
                const int level = samples[p + (i - 1) * padX + (j - 1) * padY + (k - 1)];
                around27[i * 9 + j * 3 + k] = level < 0 ? -1.0f : brightnessOfLevel(level);
              }
        const float fx = float(x), fy = float(y), fz = float(z);

        for (int f = 0; f < 6; ++f) {
          if (!(shown & (1 << f))) continue;
          const float shade = shadeOf(f);
          const int coveringId = covering ? covering->face[f] : 0;
          const bool covered = isCoveringId(coveringId);

          float brightness[4];
          if (!smooth) {
            int ni;
            const Chunk* nc = cell(x + int(faceDirections[f][0]), y + int(faceDirections[f][1]),
                                   z + int(faceDirections[f][2]), ni);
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

          const int set = (f == 4 && bt.bottomTexture) ? 1 : ((f == 5 && bt.topTexture) ? 2 : 0);
          std::vector<float>& out = groups[f];
          int& v = groupVertices[f];
          if (out.size() < size_t(v) * stride + faceFloats)
            out.resize(std::max(out.size() * 2, size_t(v) * stride + faceFloats));
          float* o = out.data() + size_t(v) * stride;
          for (int k = 0; k < 4; ++k, o += stride) {
            const int* corner = faceCorners[f][k];
            o[0] = fx + (corner[0] ? faceHigh : faceLow);
            o[1] = fy + (corner[1] ? faceHigh : faceLow);
            o[2] = fz + (corner[2] ? faceHigh : faceLow);
            o[3] = bt.faceCorners[set][k][0];
            o[4] = bt.faceCorners[set][k][1];
            o[5] = brightness[k];
          }
          v += 4;
          if (!covered) continue;

          const CoveringType& ct = coveringTypes[coveringId];
          float scale[3];
          coveringScale(f, ct.width, ct.height, scale);
          const int axis = faceAxis[f];
          const float outward = f == 2 || f == 3 || f == 5 ? coveringOut : -coveringOut;
          const float centre[3] = {fx + 0.5f, fy + 0.5f, fz + 0.5f};
          for (int k = 0; k < 4; ++k, o += stride) {
            const int* corner = faceCorners[f][k];
            for (int a = 0; a < 3; ++a) {
              const float offset = a == axis ? outward : (corner[a] ? 0.5f : -0.5f);
              o[a] = centre[a] + offset * scale[a];
            }
            o[3] = ct.corners[k][0];
            o[4] = ct.corners[k][1];
            o[5] = brightness[k];
          }
          v += 4;
        }
      }
    }
  int total = 0;
  for (int f = 0; f < 6; ++f) total += groupVertices[f];
  return total;
}

namespace {

// The cells of `open` joined along z to a cell of `seed`.
inline uint32_t runsThrough(uint32_t seed, uint32_t open) {
  uint32_t up = seed, down = seed, upOpen = open, downOpen = open;
  for (int shift = 1; shift < 32; shift <<= 1) {
    up |= upOpen & (up << shift);
    upOpen &= upOpen << shift;
    down |= downOpen & (down >> shift);
    downOpen &= downOpen >> shift;
  }
  return up | down;
}

}  // namespace

uint16_t ChunkMesher::linkedFaces() {
  // Sight passes a cell the mesher shows the faces beside it against, a cell drawn without
  // faces of its own, and leaves, whose pictures are cut out where transparent.
  bool seeThrough[256];
  for (int t = 0; t < 256; ++t)
    seeThrough[t] = (flagsOf(uint8_t(t)) &
                     (BlockFlags::NotDrawn | BlockFlags::NotSolid | BlockFlags::LetsLightThrough | 8)) ||
                    t == BlockId::Leaf;
  // One bit per cell along z, for each column x * 16 + y; set bits are cells not yet reached.
  uint32_t open[256];
  int openCells = 0;
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) {
      const uint8_t* column = types + padded(x, y, 0);
      uint32_t bits = 0;
      for (int z = 0; z < 32; ++z)
        if (seeThrough[column[z]]) bits |= 1u << z;
      open[x * 16 + y] = bits;
      openCells += __builtin_popcount(bits);
    }
  if (openCells == 0) return 0;
  if (openCells == 16 * 16 * 32) return ChunkMesh::allFacesLinked;

  // Each region of joined cells is flooded a column at a time: the stack holds the cells a
  // column has newly gained, to be spread to its four neighbours.
  uint16_t links = 0;
  for (int seedColumn = 0; seedColumn < 256; ++seedColumn)
    while (open[seedColumn]) {
      int touched = 0;
      int top = 0;
      auto reach = [&](int column, uint32_t seed) {
        const uint32_t gained = runsThrough(seed, open[column]);
        open[column] &= ~gained;
        const int x = column >> chunkShiftY, y = column & chunkMaskY;
        touched |= (x == 0) | (y == 0) << 1 | (x == 15) << 2 | (y == 15) << 3 | int(gained & 1u) << 4 |
                   int(gained >> 31) << 5;
        floodColumns[top] = uint8_t(column);
        floodCells[top++] = gained;
      };
      reach(seedColumn, open[seedColumn] & (~open[seedColumn] + 1));
      while (top) {
        --top;
        const int column = floodColumns[top];
        const uint32_t gained = floodCells[top];
        const int x = column >> chunkShiftY, y = column & chunkMaskY;
        if (x > 0 && (gained & open[column - 16])) reach(column - 16, gained & open[column - 16]);
        if (x < 15 && (gained & open[column + 16])) reach(column + 16, gained & open[column + 16]);
        if (y > 0 && (gained & open[column - 1])) reach(column - 1, gained & open[column - 1]);
        if (y < 15 && (gained & open[column + 1])) reach(column + 1, gained & open[column + 1]);
      }
      for (int a = 0; a < 6; ++a)
        if (touched & (1 << a))
          for (int b = a + 1; b < 6; ++b)
            if (touched & (1 << b)) links |= ChunkMesh::facePairBit(a, b);
      if (links == ChunkMesh::allFacesLinked) return links;
    }
  return links;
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
