/*
 * A construction is a single rigid body made of blocks and mechanisms. Its items list holds each
 * part's block type or mechanism id, and getItemTransform reads the compound shape's child at the
 * same index. Changes to the list call machinaPhysici when it exists. Records hold the id, pose,
 * velocities, items and one transform per block item; each part is checked on loading before the
 * shape is built. The mesh draws each block item as a lit, textured box.
 */
#include "physics/Construction.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <algorithm>
#include <cmath>

#include "core/Printer_t.h"
#include "geometry/BoxMeshBuilders.h"
#include "geometry/BulletConversions.h"
#include "geometry/LLVertexArray.h"
#include "physics/LightShading.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "physics/PhysicsMechanism.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// 112 = 8 (id) + 64 (transform) + 32 (two velocities) + 8 (item count). An item is 8 head bytes
// plus an 8-byte mechanism id, and a transform is four 16-byte vectors. Example: 3 blocks and 1
// mechanism give 112 + 64 + 192 = 368.
constexpr size_t fixedRecordBytes = 112;
constexpr size_t itemBytes = 16;
constexpr size_t transformBytes = 64;

// Signed values travel as their unsigned bit pattern.
void writeI64(Orvel::stream& s, int64_t v) { Orvel::writeU64(s, static_cast<uint64_t>(v)); }
int64_t readI64(Orvel::stream& s) { return static_cast<int64_t>(Orvel::readU64(s)); }

// All four floats of a btVector3, including the fourth, so each vector takes 16 bytes.
void writeVector(Orvel::stream& s, const btVector3& v) {
  for (int i = 0; i < 4; ++i) Orvel::writeF32(s, v.m_floats[i]);
}
btVector3 readVector(Orvel::stream& s) {
  btVector3 v;
  for (int i = 0; i < 4; ++i) v.m_floats[i] = Orvel::readF32(s);
  return v;
}

// Poses far beyond any a game writes (not a number, infinite, 1e33) would reach conversions to
// block coordinates; the record is refused instead.
bool plausible(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }
bool plausibleVector(const btVector3& v, float limit) {
  return plausible(v.x(), limit) && plausible(v.y(), limit) && plausible(v.z(), limit);
}
// Basis rows must stay within 1e3; the origin must stay within the limit the caller passes.
bool plausibleTransform(const btTransform& t, float originLimit) {
  const btMatrix3x3& b = t.getBasis();
  return plausibleVector(b[0], 1e3f) && plausibleVector(b[1], 1e3f) && plausibleVector(b[2], 1e3f) &&
         plausibleVector(t.getOrigin(), originLimit);
}

// Three basis rows, then the origin.
void writeTransform(Orvel::stream& s, const btTransform& t) {
  for (int r = 0; r < 3; ++r) writeVector(s, t.getBasis()[r]);
  writeVector(s, t.getOrigin());
}
btTransform readTransform(Orvel::stream& s) {
  btTransform t;
  for (int r = 0; r < 3; ++r) t.getBasis()[r] = readVector(s);
  t.setOrigin(readVector(s));
  return t;
}

PhysicsMechanism* findMechanism(int64_t id) {
  return currentWorld ? physicsPart(currentWorld->getMechanism(id)) : nullptr;
}

// Full brightness where the chunk is not loaded; else the sky light, or the stronger of sky and
// source light where the chunk has source light.
float brightnessAt(const btVector3& position) {
  if (!currentWorld) return 1.0f;
  int64_t block[3];
  double decimal[3];
  if (machinaPhysici) {
    machinaPhysici->getReferencePoint(block, decimal);
  } else {
    // Without physics the frame is taken to sit at the world origin.
    for (int i = 0; i < 3; ++i) block[i] = 0, decimal[i] = 0;
  }
  int64_t cell[3];
  // Summed in double: in float, world coordinates of millions miss the cell a quarter of the time.
  for (int i = 0; i < 3; ++i)
    cell[i] = int64_t(std::floor(double(block[i]) + decimal[i] + double(position[i])));
  const int8_t* sky = currentWorld->getLight(cell[0], cell[1], cell[2]);
  if (!sky) return 1.0f;
  int level = *sky;
  if (const int8_t* source = currentWorld->getSourceLight(cell[0], cell[1], cell[2]))
    level = std::max<int>(level, *source);
  return LightShading::shade(level);
}

}  // namespace

// Each new construction takes the next id and starts unrotated at the given position.
Construction::Construction(const Vertex<3, float>& position) : id(nextConstructionId++) {
  transform.setIdentity();
  transform.setOrigin(toBtVector3(position));
}

Construction::Construction() = default;

Construction::~Construction() = default;

size_t Construction::countBlockItems() const {
  size_t n = 0;
  for (const ConstructionItem& item : items) n += item.isBlock() ? 1 : 0;
  return n;
}

size_t Construction::getSerializedSize() {
  return fixedRecordBytes + itemBytes * items.size() + transformBytes * countBlockItems();
}

// Item heads carry the block type in their first byte and seven zero bytes. Block transforms
// follow in item order, as unserializeData expects them.
void Construction::serializeData(Orvel::stream& stream) {
  beginWrite(stream);
  writeI64(stream, id);
  writeTransform(stream, transform);
  writeVector(stream, linearVelocity);
  writeVector(stream, angularVelocity);
  Orvel::writeU64(stream, items.size());
  for (const ConstructionItem& item : items) {
    const unsigned char head[8] = {item.blockType, 0, 0, 0, 0, 0, 0, 0};
    stream.write(head, 8);
    writeI64(stream, item.mechanismId);
  }
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isBlock()) writeTransform(stream, getItemTransform(i));
  endWrite(stream);
}

void Construction::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  id = readI64(stream);
  transform = readTransform(stream);
  linearVelocity = readVector(stream);
  angularVelocity = readVector(stream);
  if (!plausibleTransform(transform, 1e8f) || !plausibleVector(linearVelocity, 1e5f) ||
      !plausibleVector(angularVelocity, 1e5f)) {
    errorPrinter.newLine() << "Construction record " << id << " holds a pose no world has; construction skipped";
    stream.markFailed();
    items.clear();
    return;
  }
  const uint64_t n = Orvel::readU64(stream);
  // The count is capped at 2^32 and checked against the bytes left before allocating, so a corrupt
  // count cannot trigger a huge allocation.
  if (stream.failed() || n > (uint64_t(1) << 32) || !stream.canReadBytes(size_t(n) * itemBytes)) {
    errorPrinter.newLine() << "Construction record " << id << " announces " << n
                           << " items that the stream does not hold; construction skipped";
    stream.markFailed();
    items.clear();
    return;
  }
  items.assign(size_t(n), ConstructionItem());
  for (ConstructionItem& item : items) {
    unsigned char head[8] = {};
    stream.read(head, 8);
    item.blockType = head[0];
    item.mechanismId = readI64(stream);
  }
  for (const ConstructionItem& item : items) {
    // Every item needs a valid block type, and a non-block item must name a mechanism.
    if (!isBlockId(item.blockType) || (!item.isBlock() && item.mechanismId == 0)) {
      errorPrinter.newLine() << "Construction record " << id << " holds an item of unknown kind (block type "
                             << int(item.blockType) << "); construction skipped";
      stream.markFailed();
      items.clear();
      return;
    }
  }
  // Loaded ids push the counter past themselves, so constructions made later do not reuse them.
  if (id >= nextConstructionId) nextConstructionId = id + 1;
  if (currentWorld) currentWorld->addConstruction(this, id);
  if (!machinaPhysici) {
    endRead(stream);
    return;
  }
  machinaPhysici->addConstruction(this);
  // Only items that got a child shape are kept, so items and compound children stay index for
  // index. A missing mechanism is dropped without failing; a bad block transform stops the loop
  // and drops the rest.
  std::vector<ConstructionItem> kept;
  kept.reserve(items.size());
  for (const ConstructionItem& item : items) {
    if (item.isBlock()) {
      const btTransform local = readTransform(stream);
      if (!plausibleTransform(local, 1e4f)) {
        errorPrinter.newLine() << "Construction record " << id << " places a block where no world has one";
        stream.markFailed();
        break;
      }
      compoundShape->addChildShape(local, machinaPhysici->blockShape.get());
      kept.push_back(item);
      continue;
    }
    PhysicsMechanism* m = findMechanism(item.mechanismId);
    if (!m) {
      errorPrinter.newLine() << "Construction " << id << " names mechanism " << item.mechanismId
                             << " which the world does not hold; item dropped";
      continue;
    }
    // btBoxShape takes half extents, hence half the mechanism's size; the shape joins
    // machinaPhysici's collisionShapes list.
    auto* box = new btBoxShape(toBtVector3(m->size * 0.5f));
    machinaPhysici->collisionShapes.push_back(box);
    compoundShape->addChildShape(mechanismTransform(*m), box);
    kept.push_back(item);
  }
  items.swap(kept);
  machinaPhysici->recomputeConstruction(this);
  endRead(stream);
}

// Air and invalid types are refused with a message and add nothing.
void Construction::addBlock(uint8_t blockType, float x, float y, float z) {
  if (blockType == BlockId::Air || !isBlockId(blockType)) {
    errorPrinter.newLine() << "Construction " << id << " cannot hold block type " << int(blockType);
    return;
  }
  items.push_back({blockType, 0});
  if (machinaPhysici) machinaPhysici->addToConstruction(this, x, y, z);
}

// A mechanism item carries block type 0 and the mechanism's id.
void Construction::addMechanism(Mechanism* mechanism) {
  items.push_back({0, physicsPart(mechanism)->id});
  if (machinaPhysici) machinaPhysici->addToConstruction(this, 0, 0, 0);
}

// Out-of-range indices are ignored. The last item moves into the hole, so only its index changes.
void Construction::removeItem(size_t index) {
  if (index >= items.size()) return;
  items[index] = items.back();
  items.pop_back();
  if (machinaPhysici) machinaPhysici->removeFromConstruction(this, int(index));
}

// Refuses block items, whose mechanism id is 0.
void Construction::removeMechanism(size_t index) {
  if (index >= items.size()) return;
  if (items[index].mechanismId == 0) {
    standardPrinter.newLine() << "That's no mechanism";
    return;
  }
  removeItem(index);
}

// Identity when there is no compound shape or the index is past its children.
btTransform Construction::getItemTransform(size_t index) const {
  if (!compoundShape || int(index) >= compoundShape->getNumChildShapes()) return btTransform::getIdentity();
  return compoundShape->getChildTransform(int(index));
}

Vertex<3, float> Construction::getItemPosition(size_t index) const {
  Vertex<3, float> p;
  toVertex(getItemTransform(index).getOrigin(), p);
  return p;
}

float Construction::getItemMass(size_t index) const {
  if (index >= items.size()) return 0;
  const ConstructionItem& item = items[index];
  if (item.isBlock()) return isBlockId(item.blockType) ? blockTypes[item.blockType].mass : 0;
  const PhysicsMechanism* m = findMechanism(item.mechanismId);
  return m ? m->mass : 0;
}

// Each mechanism the world still holds applies its forces once per tick, with null for the body.
void Construction::tick() {
  for (const ConstructionItem& item : items)
    if (!item.isBlock())
      if (PhysicsMechanism* m = findMechanism(item.mechanismId)) m->applyForces(nullptr);
}

// Reserves 24 vertices and 24 indices per block up front and fills them in item order; mechanisms
// take no room here.
MeshRange Construction::buildMesh(LLVertexArray& array) {
  const int b = int(countBlockItems());
  MeshRange range;
  range.vertexStart = array.allocateVertices(24 * b);
  range.indexStart = array.allocateIndices(24 * b);
  range.vertexCount = 24 * b;
  range.indexCount = 24 * b;
  int64_t v = range.vertexStart, i = range.indexStart;
  for (size_t n = 0; n < items.size(); ++n) {
    const ConstructionItem& item = items[n];
    if (!item.isBlock()) continue;
    // The item's transform composed with the construction's, so the light is read at the block's
    // current place.
    const btTransform box = transform * getItemTransform(n);
    const float light = brightnessAt(box.getOrigin());
    // A block type without a top or bottom picture keeps an all-zero rectangle for that face,
    // which samples the atlas's blank corner (pure white): such faces show the side picture, as
    // they do on the terrain.
    const BlockType& type = blockTypes[item.blockType];
    const bool present[3] = {true, type.bottomTexture != nullptr, type.topTexture != nullptr};
    TextureRect rects[3];
    for (int f = 0; f < 3; ++f) {
      // Face 0 is the side picture; bottom and top fall back to it when absent.
      const float* r = type.faceRects[present[f] ? f : 0];
      rects[f] = TextureRect(r[0], r[1], r[2], r[3]);
    }
    fillBox(array, v, i, box, Vertex<3, float>(1, 1, 1), Vertex<4, float>(light, light, light, 1.0f), rects,
            false);
    v += 24;
    i += 24;
  }
  return range;
}

}  // namespace Quillmere
