/*
 * Saves, restores and orients game entities. A record holds 216 fixed bytes of fields, then
 * whatever a subclass appends through its three hooks. The per-step hooks do nothing here, and a
 * pose that Bullet writes moves only the position. Facing, left and up are rebuilt on each call
 * from the view angles, starting from a fresh identity matrix. Loading checks the pose against
 * limits before the subclass reads its part.
 */
#include "physics/GameEntity.h"

#include <LinearMath/btTransform.h>

#include <algorithm>
#include <cmath>

#include "core/Printer_t.h"
#include "geometry/OrvelTransformation.h"
#include "physics/Character.h"

namespace Quillmere {

// Advanced only by the constructor that takes a type; an entity read from a record keeps the id it
// was saved with.
int64_t nextGameEntityId = 1;

namespace {

// The fields written below come to 88 bytes: id 8, reserved 4, type 8, ground flag 8, mass 4, four
// vectors 48, yaw and pitch 8. Four 32-byte slots add 128.
constexpr size_t recordFieldBytes = 216;

const float identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void writeI64(Orvel::stream& s, int64_t v) { Orvel::writeU64(s, static_cast<uint64_t>(v)); }
int64_t readI64(Orvel::stream& s) { return static_cast<int64_t>(Orvel::readU64(s)); }

void writeVector(Orvel::stream& s, const Vertex<3, float>& v) {
  for (int i = 0; i < 3; ++i) Orvel::writeF32(s, v[i]);
}
void readVector(Orvel::stream& s, Vertex<3, float>& v) {
  for (int i = 0; i < 3; ++i) v[i] = Orvel::readF32(s);
}

// n may be at most 8, the size of the buffer; the slot padding uses 4 and 8.
void writeZeros(Orvel::stream& s, size_t n) {
  const unsigned char zeros[8] = {};
  s.write(zeros, n);
}
void skipBytes(Orvel::stream& s, size_t n) {
  unsigned char scratch[8];
  s.read(scratch, n);
}

}  // namespace

GameEntity::GameEntity(int32_t entityType)
    : id(nextGameEntityId++), entityType(entityType), yaw(90), pitch(90) {}

GameEntity::GameEntity() = default;

GameEntity::~GameEntity() = default;

void GameEntity::setWorldTransform(const btTransform& transform) {
  const btVector3& o = transform.getOrigin();
  position = Vertex<3, float>(o.x(), o.y(), o.z());
}

void GameEntity::update(btRigidBody*, float) {}
void GameEntity::preStep(btRigidBody*, float) {}
void GameEntity::postStep(btRigidBody*, float) {}
void GameEntity::contact(const Vertex<3, float>&) {}

Vertex<3, float> GameEntity::getFacing() const {
  // Pitch turns about x first, then yaw about z. Roll plays no part in facing or left, only in
  // getUp.
  float m[16];
  std::copy(identityMatrix, identityMatrix + 16, m);
  rotateMatrixX(m, pitch);
  rotateMatrixZ(m, yaw);
  return transformPointByMatrix(m, Vertex<3, float>(0, 0, 1));
}

Vertex<3, float> GameEntity::getLeft() const {
  float m[16];
  std::copy(identityMatrix, identityMatrix + 16, m);
  rotateMatrixX(m, pitch);
  rotateMatrixZ(m, yaw);
  return transformPointByMatrix(m, Vertex<3, float>(1, 0, 0));
}

Vertex<3, float> GameEntity::getUp() const {
  float m[16];
  std::copy(identityMatrix, identityMatrix + 16, m);
  rotateMatrixX(m, pitch);
  rotateMatrixY(m, roll);
  rotateMatrixZ(m, yaw);
  return transformPointByMatrix(m, Vertex<3, float>(0, 1, 0));
}

// For a plain entity this comes to 16 + 216 = 232 bytes.
size_t GameEntity::getSerializedSize() { return 16 + recordFieldBytes + getSubclassDataSize(); }

void GameEntity::serializeData(Orvel::stream& stream) {
  beginWrite(stream);
  writeHeader(stream);
  writeI64(stream, id);
  Orvel::writeI32(stream, reserved);
  // The type is sign-extended to eight bytes, and reading keeps the low 32 bits, so a negative
  // type comes back unchanged.
  Orvel::writeU64(stream, static_cast<uint64_t>(static_cast<int64_t>(entityType)));
  Orvel::writeU64(stream, onGround ? 1 : 0);
  Orvel::writeF32(stream, mass);
  writeVector(stream, position);
  writeVector(stream, velocity);
  writeVector(stream, size);
  writeVector(stream, spareVector);
  Orvel::writeF32(stream, yaw);
  Orvel::writeF32(stream, pitch);
  // Each slot takes 32 bytes: kind, 4 zero bytes, id, value, then 8 zero bytes.
  for (const EntitySlot& slot : entitySlots) {
    Orvel::writeI32(stream, slot.kind);
    writeZeros(stream, 4);
    writeI64(stream, slot.id);
    writeI64(stream, slot.value);
    writeZeros(stream, 8);
  }
  serializeSubclassData(stream);
  endWrite(stream);
}

void GameEntity::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  readHeaderInfo(stream);
  id = readI64(stream);
  reserved = Orvel::readI32(stream);
  entityType = static_cast<int32_t>(Orvel::readU64(stream));
  onGround = Orvel::readU64(stream) != 0;
  mass = Orvel::readF32(stream);
  readVector(stream, position);
  readVector(stream, velocity);
  readVector(stream, size);
  readVector(stream, spareVector);
  yaw = Orvel::readF32(stream);
  pitch = Orvel::readF32(stream);
  for (EntitySlot& slot : entitySlots) {
    slot.kind = Orvel::readI32(stream);
    skipBytes(stream, 4);
    slot.id = readI64(stream);
    slot.value = readI64(stream);
    skipBytes(stream, 8);
  }
  // A pose beyond any world (not a number, infinite, 1e33) would reach conversions to block
  // coordinates: the record is refused.
  auto plausible = [](float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; };
  // The limits are: mass within 1e9, angles within 1e6, and each coordinate of position within
  // 1e8, velocity within 1e5 and size within 1e3. isfinite also fails NaN.
  bool sane = plausible(mass, 1e9f) && plausible(yaw, 1e6f) && plausible(pitch, 1e6f);
  for (int i = 0; i < 3; ++i)
    sane = sane && plausible(position[i], 1e8f) && plausible(velocity[i], 1e5f) && plausible(size[i], 1e3f);
  // A stream that has already failed is not judged here and goes on to the subclass and endRead. A
  // refused record returns before endRead.
  if (!sane && !stream.failed()) {
    errorPrinter.newLine() << "Character record " << id << " holds a pose no world has; it is refused";
    stream.markFailed();
    return;
  }
  unserializeSubclassData(stream);
  endRead(stream);
}

GameEntity* createEntityOfType(int type) {
  // Only type 0 is known. Any other type logs and yields null, so callers must check the result.
  if (type == 0) return new Character();
  errorPrinter.newLine() << "createEntityOfType called with invalid entity type";
  return nullptr;
}

size_t GameEntity::getSubclassDataSize() { return 0; }
void GameEntity::serializeSubclassData(Orvel::stream&) {}
void GameEntity::unserializeSubclassData(Orvel::stream&) {}

}  // namespace Quillmere
