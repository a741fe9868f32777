/*
 * Base behaviour for the mechanisms: placement on a block face relative to the floating origin,
 * registration with the world, wiring by id, per-frame evaluation, a lit textured box, and a
 * record of fixed fields followed by the class's own data. A wire is held at both ends. The
 * target's inputs[i] holds the source id, and the source's outputTargets[j] and
 * outputTargetInputs[j] hold, at one index, the target id and its input number. evaluateWorld
 * ticks every mechanism, then evaluates each after the sources it reads. serializeData and
 * readRecord must agree field for field.
 */
#include "mechanisms/Mechanism.h"

#include <LinearMath/btTransform.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>

#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "geometry/BoxMeshBuilders.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismLinks.h"
#include "widgets/OrvelWindow.h"
#include "world/MechanismKinds.h"
#include "world/World.h"

namespace Quillmere {

// For faces 0 to 5 (low x, low y, high x, high y, low z, high z), the point 0.01 outside that
// face's centre in the block's unit cell. The normals below follow the same order.
const float mechanismFaceOffsets[6][3] = {{-0.01f, 0.5f, 0.5f}, {0.5f, -0.01f, 0.5f}, {1.01f, 0.5f, 0.5f},
                                          {0.5f, 1.01f, 0.5f},  {0.5f, 0.5f, -0.01f}, {0.5f, 0.5f, 1.01f}};
const float mechanismFaceNormals[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0},
                                          {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

namespace {

bool isFace(int64_t face) { return face >= 0 && face < 6; }

// The fixed part of a record: header, base fields, the eight list counts and the evaluation state.
constexpr uint64_t fixedRecordBytes = 208;

// Signed values travel as their 64-bit two's complement pattern.
void writeI64(Orvel::stream& s, int64_t value) { Orvel::writeU64(s, static_cast<uint64_t>(value)); }
int64_t readI64(Orvel::stream& s) { return static_cast<int64_t>(Orvel::readU64(s)); }

void writeVertex(Orvel::stream& s, const Vertex<3, float>& v) {
  for (int a = 0; a < 3; ++a) Orvel::writeF32(s, v[a]);
}
void readVertex(Orvel::stream& s, Vertex<3, float>& v) {
  for (int a = 0; a < 3; ++a) v[a] = Orvel::readF32(s);
}

}  // namespace

namespace {

// The world store's view of the classes defined here. It is installed while the program starts,
// before any mechanism can exist, and stays for the whole run (it is trivially destroyed, so it
// answers even while other files are torn down).
class MechanismKindsHere final : public MechanismKinds {
 public:
  WorldMechanism* worldPart(Mechanism* mechanism) const override { return mechanism; }
  Mechanism* readRecord(int64_t type, Orvel::stream& stream) const override {
    return unserializeMechanism(type, stream);
  }
};

static_assert(std::is_trivially_destructible<MechanismKindsHere>::value,
              "the installed kinds must outlive every file's teardown");
const MechanismKindsHere mechanismKindsHere;
// The comma expression installs the kinds during this file's static initialisation.
[[maybe_unused]] const bool mechanismKindsInstalled =
    (MechanismKinds::install(&mechanismKindsHere), true);

}  // namespace

Mechanism::Mechanism(int64_t typeCode, int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : PhysicsMechanism(typeCode, placedFace) {
  // An impossible face is logged and replaced by the top face, so the face tables are never
  // indexed out of range.
  if (!isFace(face)) {
    errorPrinter.newLine() << "Mechanism placed on face " << face
                           << ", which no block has; using the top face";
    face = 5;
  }
  int64_t block[3];
  double decimal[3];
  MechanismLinks::floatingOrigin(block, decimal);
  const int64_t b[3] = {bx, by, bz};
  for (int a = 0; a < 3; ++a)
    position[a] = float(double(float(b[a] - block[a])) - decimal[a]) + mechanismFaceOffsets[face][a];
  if (currentWorld) currentWorld->addMechanism(this);
}

// Neither placed nor registered, with face -1.
Mechanism::Mechanism(int64_t typeCode) : PhysicsMechanism(typeCode, -1) {}

// Registers with the world but has no face, and carries the Lever type code.
Mechanism::Mechanism() : PhysicsMechanism(LeverType, -1) {
  if (currentWorld) currentWorld->addMechanism(this);
}

Mechanism::~Mechanism() {
  closeConfigurationWidget();
  // With id 0, nothing but the window is released.
  if (id == 0) return;
  // A record that failed to load carries an id it never registered; it must not take the entry
  // of the live mechanism that owns that id.
  if (currentWorld && currentWorld->getMechanism(id) == this) currentWorld->removeMechanism(id);
  // A construction member leaves its construction; a free one loses its own body.
  if (constructionId != 0)
    MechanismLinks::leaveConstruction(this);
  else
    MechanismLinks::removeBody(this);
}

std::string Mechanism::getName() { return "Mechanism"; }
std::string Mechanism::getTooltip() { return "Mechanism"; }
std::string Mechanism::getDescription() { return ""; }
std::string Mechanism::getInputName(uint64_t i) { return toString(i); }
std::string Mechanism::getOutputName(uint64_t i) { return toString(i); }

// Only the origin is taken; the transform's rotation does not reach angleX or angleZ.
void Mechanism::setTransform(const btTransform& transform) {
  const btVector3& o = transform.getOrigin();
  position = Vertex<3, float>(o.x(), o.y(), o.z());
}

void Mechanism::applyForces(btRigidBody*) {}

// Free mechanisms move with the floating origin; a construction member's position is left as it
// is.
void Mechanism::adjustReferencePoint(const Vertex<3, float>& shift) {
  if (constructionId != 0) return;
  for (int a = 0; a < 3; ++a) position[a] -= shift[a];
}

int Mechanism::getNumInputs() { return 0; }
int Mechanism::getNumOutputs() { return 0; }
std::pair<float, float> Mechanism::getInputRange() { return {0.0f, 0.0f}; }
std::pair<float, float> Mechanism::getOutputRange() { return {0.0f, 0.0f}; }
MechanismValue Mechanism::getOutput(int64_t) { return MechanismValue(); }
void Mechanism::tick(float) {}
void Mechanism::update() {}
int Mechanism::getControlMode() { return 0; }
void Mechanism::activate() {}
void Mechanism::openSettings() {}
// Any earlier window is closed first, so each mechanism has at most one. Only the window's id is
// kept, and the dying signal clears it.
OrvelWindow* Mechanism::createConfigurationWidget() {
  closeConfigurationWidget();
  OrvelWindow* window = MechanismLinks::openConfigurationWindow();
  if (!window) return nullptr;
  configurationWidgetId = window->id;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(window, "dying", this, &Mechanism::configurationWidgetDied);
  return window;
}

void Mechanism::closeConfigurationWidget() {
  // Found again by id: the GUI may have deleted the window (at shutdown) without its dying signal.
  if (configurationWidgetId == 0 || !windowingSystem) return;
  if (Widget* window = windowingSystem->getWidget(configurationWidgetId)) window->windowClose();
}

void Mechanism::configurationWidgetDied() { configurationWidgetId = 0; }
MeshRange Mechanism::draw(LLVertexArray&) { return MeshRange(); }
uint16_t Mechanism::getLightLevel() { return 0; }
// False for a type with no descriptor.
bool Mechanism::isFreeBody() {
  const MechanismDescriptor* descriptor = mechanismDescriptor(type);
  return descriptor && descriptor->isFreeBody();
}
void Mechanism::setPosition(const Vertex<3, float>& p) { position = p; }

void Mechanism::translate(const Vertex<3, float>& d) {
  for (int a = 0; a < 3; ++a) position[a] += d[a];
}

// Corner k of the box's lowest face in box units, counter-clockwise seen from above; any k beyond
// 2 gives the fourth.
Vertex<3, float> Mechanism::getConnectorCorner(int64_t, int64_t k) {
  switch (k) {
    case 0:
      return Vertex<3, float>(-1, -1, -1);
    case 1:
      return Vertex<3, float>(1, -1, -1);
    case 2:
      return Vertex<3, float>(1, 1, -1);
    default:
      return Vertex<3, float>(-1, 1, -1);
  }
}

Vertex<3, float> Mechanism::getPosition() { return position; }
Vertex<3, float> Mechanism::getAnchorPosition() { return position; }

// Wiring -------------------------------------------------------------------------------------

bool Mechanism::connectInput(int64_t i, Mechanism* source, int64_t j) {
  // Fails for a null source, or for a port outside either side's count or the port limit.
  if (!source || i < 0 || i >= getNumInputs() || i >= maxMechanismPorts) return false;
  if (j < 0 || j >= source->getNumOutputs() || j >= maxMechanismPorts) return false;
  // Id 0 stands for "unwired": a wire to an unregistered object could never be found again.
  if (id == 0 || source->id == 0) return false;
  // An input takes one source, so an existing wire into it is removed first.
  if (inputs[i] != 0) disconnectInput(i);
  inputs[i] = source->id;
  // Both lists grow together, so index k pairs the target id with its input number.
  source->outputTargets[j].push_back(id);
  source->outputTargetInputs[j].push_back(uint64_t(i));
  return true;
}

// Searches the source's lists for the first pair of this id and i, and removes it. With the source
// gone, only inputs[i] is cleared.
void Mechanism::disconnectInput(int64_t i) {
  if (i < 0 || i >= maxMechanismPorts || inputs[i] == 0) return;
  Mechanism* source = currentWorld ? currentWorld->getMechanism(inputs[i]) : nullptr;
  if (source) {
    bool removed = false;
    for (int j = 0; j < maxMechanismPorts && !removed; ++j) {
      std::vector<int64_t>& targets = source->outputTargets[j];
      std::vector<uint64_t>& targetInputs = source->outputTargetInputs[j];
      for (size_t k = 0; k < targets.size() && k < targetInputs.size(); ++k) {
        if (targets[k] == id && targetInputs[k] == uint64_t(i)) {
          targets.erase(targets.begin() + k);
          targetInputs.erase(targetInputs.begin() + k);
          removed = true;
          break;
        }
      }
    }
  }
  inputs[i] = 0;
}

// Incoming wires go first, then outgoing ones. A target's input is cleared only while it still
// names this id, so a target since rewired to another source keeps that wire.
void Mechanism::disconnectAll() {
  for (int i = 0; i < maxMechanismPorts; ++i) disconnectInput(i);
  for (int j = 0; j < maxMechanismPorts; ++j) {
    std::vector<int64_t>& targets = outputTargets[j];
    std::vector<uint64_t>& targetInputs = outputTargetInputs[j];
    for (size_t k = 0; k < targets.size() && k < targetInputs.size(); ++k) {
      Mechanism* target = currentWorld ? currentWorld->getMechanism(targets[k]) : nullptr;
      const uint64_t input = targetInputs[k];
      if (target && input < maxMechanismPorts && target->inputs[input] == id) target->inputs[input] = 0;
    }
    targets.clear();
    targetInputs.clear();
  }
}

// The value comes from the output whose list still holds this wire. An id in inputs that the
// source no longer lists reads as an empty value.
MechanismValue Mechanism::getInput(int64_t i) {
  if (i < 0 || i >= maxMechanismPorts || inputs[i] == 0) return MechanismValue();
  Mechanism* source = getInputSource(i);
  if (!source) return MechanismValue();
  for (int j = 0; j < maxMechanismPorts; ++j) {
    const std::vector<int64_t>& targets = source->outputTargets[j];
    const std::vector<uint64_t>& targetInputs = source->outputTargetInputs[j];
    for (size_t k = 0; k < targets.size() && k < targetInputs.size(); ++k)
      if (targets[k] == id && targetInputs[k] == uint64_t(i)) return source->getOutput(j);
  }
  return MechanismValue();
}

Mechanism* Mechanism::getInputSource(int64_t i) {
  if (i < 0 || i >= maxMechanismPorts || inputs[i] == 0 || !currentWorld) return nullptr;
  return currentWorld->getMechanism(inputs[i]);
}

Mechanism* Mechanism::getOutputTarget(int64_t j, int64_t k) {
  if (j < 0 || j >= maxMechanismPorts || k < 0 || uint64_t(k) >= outputTargets[j].size() || !currentWorld)
    return nullptr;
  return currentWorld->getMechanism(outputTargets[j][size_t(k)]);
}

// Depth first: each wired source is evaluated before this update reads it. A source found
// InProgress, part of a loop of wires, is not entered again, so its output is read as it stands.
void Mechanism::evaluate() {
  if (evaluationState != Unvisited) return;
  evaluationState = InProgress;
  for (int i = 0; i < getNumInputs() && i < maxMechanismPorts; ++i) {
    if (inputs[i] == 0) continue;
    Mechanism* source = getInputSource(i);
    if (source && source->evaluationState == Unvisited) source->evaluate();
  }
  update();
  evaluationState = Done;
}

// Every tick runs and every state is reset before any evaluation. The Done state then keeps a
// mechanism already evaluated as a source from running twice.
void Mechanism::evaluateWorld(World& world, float dt) {
  // By id, so that a mechanism that leaves the table during the pass is simply skipped.
  std::vector<int64_t> ids;
  ids.reserve(world.mechanisms.size());
  for (const auto& entry : world.mechanisms) ids.push_back(entry.first);
  for (int64_t key : ids) {
    Mechanism* m = world.getMechanism(key);
    if (!m) continue;
    m->tick(dt);
    m->evaluationState = Unvisited;
  }
  for (int64_t key : ids) {
    Mechanism* m = world.getMechanism(key);
    if (m) m->evaluate();
  }
}

// Pose and place ------------------------------------------------------------------------------

void Mechanism::setSize(float w, float h, float d) {
  // A face-mounted box keeps its side on the face, with the centre half the size out along the
  // normal. Example: on face 5, a height growing from 1 to 2 raises the centre by 0.5.
  const bool mounted = isFace(face);
  if (mounted)
    for (int a = 0; a < 3; ++a) position[a] -= 0.5f * size[a] * mechanismFaceNormals[face][a];
  size = Vertex<3, float>(w, h, d);
  if (mounted)
    for (int a = 0; a < 3; ++a) position[a] += 0.5f * size[a] * mechanismFaceNormals[face][a];
}

// Inside a construction, the position is local and goes through the construction's transform;
// without a transform, the local position is returned.
Vertex<3, float> Mechanism::getPhysicsPosition() {
  if (constructionId == 0) return position;
  btTransform t;
  if (!MechanismLinks::constructionTransform(constructionId, t)) return position;
  const btVector3 p = t(btVector3(position[0], position[1], position[2]));
  return Vertex<3, float>(p.x(), p.y(), p.z());
}

// Adding the physics origin turns the physics position into world coordinates.
Vertex<3, float> Mechanism::getWorldPosition() {
  Vertex<3, float> p = getPhysicsPosition();
  const Vertex<3, float> origin = MechanismLinks::physicsOrigin();
  for (int a = 0; a < 3; ++a) p[a] += origin[a];
  return p;
}

Coord3 Mechanism::getBlockPosition() {
  // Summed in double from the exact reference point: world coordinates are in the millions, where
  // a float sum lands a point a tenth of a block from a wall (an open door) in the wall's cell,
  // which is unlit.
  const Vertex<3, float> p = getPhysicsPosition();
  int64_t block[3];
  double decimal[3];
  MechanismLinks::floatingOrigin(block, decimal);
  int64_t cell[3];
  // Example: origin block 2000000, fraction 0.9 and p 0.15 give floor(2000001.05) = 2000001.
  for (int a = 0; a < 3; ++a) cell[a] = int64_t(std::floor(double(block[a]) + decimal[a] + double(p[a])));
  return Coord3{cell[0], cell[1], cell[2]};
}

void Mechanism::updatePhysics() { MechanismLinks::updateBody(this); }

float Mechanism::getLightFactor() {
  if (!currentWorld || id == 0) return 1.0f;
  const Coord3 cell = getBlockPosition();
  const int8_t* light = currentWorld->getLight(cell.x, cell.y, cell.z);
  if (!light) return 1.0f;
  const int8_t* second = currentWorld->getSourceLight(cell.x, cell.y, cell.z);
  // The brighter of the two values picks the factor. With no world, no id or no light data, the
  // box is drawn at full brightness.
  const int level = second ? std::max<int>(*light, *second) : *light;
  return MechanismLinks::lightBrightness(level);
}

MeshRange Mechanism::drawTexturedBox(LLVertexArray& array, const std::string& textureName,
                                     bool shareCorners) {
  const float f = getLightFactor();
  // The light factor tints all three colour channels equally, with alpha 1.
  return addBoxFaces(array, position, Vertex<2, float>(angleX, angleZ), size, Vertex<4, float>(f, f, f, 1.0f),
                     MechanismLinks::textureRect(textureName), shareCorners);
}

// Record --------------------------------------------------------------------------------------

uint64_t Mechanism::getExtraDataSize() { return 0; }
// Returning true lets a record end right after the evaluation state; readRecord then keeps the
// class's defaults.
bool Mechanism::extraDataIsOptional() { return false; }
void Mechanism::serializeExtraData(Orvel::stream&) {}
void Mechanism::unserializeExtraData(Orvel::stream&) {}

size_t Mechanism::getSerializedSize() {
  uint64_t entries = 0;
  // Each entry in either list takes eight bytes.
  for (int j = 0; j < maxMechanismPorts; ++j)
    entries += outputTargets[j].size() + outputTargetInputs[j].size();
  return size_t(fixedRecordBytes + 8 * entries + getExtraDataSize());
}

void Mechanism::serializeData(Orvel::stream& stream) {
  const size_t startBytesWritten = stream.bytesWritten();
  const size_t serializedSize = getSerializedSize();
  // Room is checked before anything is written, so a refused record leaves nothing of itself in
  // the stream.
  if (!stream.canWriteBytes(serializedSize)) {
    errorPrinter.newLine() << "Mechanism " << id << " could not be saved: the stream has no room for its "
                           << serializedSize << " bytes";
    stream.markFailed();
    return;
  }
  Orvel::writeU64(stream, serializedSize);
  // readRecord skips these two fields.
  Orvel::writeI32(stream, getResourceType());
  Orvel::writeF32(stream, getVersion());
  Orvel::writeI32(stream, int32_t(flags));
  Orvel::writeF32(stream, mass);
  writeVertex(stream, position);
  writeVertex(stream, velocity);
  writeVertex(stream, size);
  Orvel::writeF32(stream, angleX);
  Orvel::writeF32(stream, angleZ);
  writeI64(stream, id);
  writeI64(stream, type);
  writeI64(stream, face);
  Orvel::writeI32(stream, awake);
  writeI64(stream, constructionId);
  for (int i = 0; i < maxMechanismPorts; ++i) writeI64(stream, inputs[i]);
  for (int j = 0; j < maxMechanismPorts; ++j) {
    Orvel::writeU64(stream, outputTargets[j].size());
    for (int64_t target : outputTargets[j]) writeI64(stream, target);
    Orvel::writeU64(stream, outputTargetInputs[j].size());
    for (uint64_t input : outputTargetInputs[j]) Orvel::writeU64(stream, input);
  }
  // The evaluation state is stored widened to eight bytes.
  Orvel::writeU64(stream, uint64_t(uint32_t(evaluationState)));
  serializeExtraData(stream);
  // In debug builds, stops when the fixed writes, lists and class data do not add up to the
  // announced size. fixedRecordBytes must follow any change to the fixed writes.
  assert(stream.bytesWritten() - startBytesWritten == serializedSize &&
         "Quillmere/Mechanism serializeData: stream.bytesWritten() - startBytesWritten == serializedSize");
  (void)startBytesWritten;
}

// The result is not passed on; a failure shows as a failed stream and id 0.
void Mechanism::unserializeData(Orvel::stream& stream) { readRecord(stream); }

namespace {

bool plausible(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

// Values far beyond any a game writes (not a number, infinite, 1e33) would reach conversions to
// block coordinates: a record holding one is refused.
bool plausibleRecordPose(float mass, const Vertex<3, float>& position, const Vertex<3, float>& velocity,
                         const Vertex<3, float>& size, float angleX, float angleZ) {
  // Example: a mass of 2e9 or a size of 1500 refuses the record.
  bool ok = plausible(mass, 1e9f) && plausible(angleX, 1e6f) && plausible(angleZ, 1e6f);
  for (int i = 0; i < 3; ++i)
    ok = ok && plausible(position[i], 1e8f) && plausible(velocity[i], 1e5f) && plausible(size[i], 1e3f);
  return ok;
}

}  // namespace

bool Mechanism::readRecord(Orvel::stream& stream) {
  const size_t startBytesRead = stream.bytesRead();
  const uint64_t extra = getExtraDataSize();
  // The least a record of this class may hold of its own data.
  const uint64_t leastExtra = extraDataIsOptional() ? 0 : extra;
  // Every refusal logs the reason, sets id 0 so the destructor leaves the world entry and bodies
  // alone, and fails the stream.
  auto damaged = [&](const std::string& why) {
    errorPrinter.newLine() << "Mechanism record of type " << type << " is damaged: " << why;
    id = 0;
    stream.markFailed();
    return false;
  };
  if (!stream.canReadBytes(8)) return damaged("the stream ends before its size");
  const uint64_t serializedSize = Orvel::readU64(stream);
  // Too small even for the fixed fields and the data the class requires.
  if (serializedSize < fixedRecordBytes + leastExtra)
    return damaged("its size of " + toString(serializedSize) + " bytes is too small");
  // The whole rest of the record must be readable before any field is taken.
  if (!stream.canReadBytes(size_t(serializedSize - 8)))
    return damaged("the stream holds less than its " + toString(serializedSize) + " bytes");
  Orvel::readI32(stream);
  Orvel::readF32(stream);
  // The type set by the constructor chosen for this record; the record must hold the same one.
  const int64_t expectedType = type;
  flags = uint32_t(Orvel::readI32(stream));
  mass = Orvel::readF32(stream);
  readVertex(stream, position);
  readVertex(stream, velocity);
  readVertex(stream, size);
  angleX = Orvel::readF32(stream);
  angleZ = Orvel::readF32(stream);
  id = readI64(stream);
  type = readI64(stream);
  face = readI64(stream);
  awake = Orvel::readI32(stream);
  constructionId = readI64(stream);
  for (int i = 0; i < maxMechanismPorts; ++i) inputs[i] = readI64(stream);
  // Checked only after all fixed fields are in, so a refused record has already overwritten them.
  if (!plausibleRecordPose(mass, position, velocity, size, angleX, angleZ)) {
    return damaged("its mass, position, velocity, size or angles are no numbers a world holds");
  }
  if (type != expectedType) {
    const int64_t stored = type;
    // The class's own type is put back before refusing.
    type = expectedType;
    return damaged("it holds a mechanism of type " + toString(stored));
  }
  // -1 is allowed for a mechanism that sits on no face.
  if (face < -1 || face > 5) {
    return damaged("its face " + toString(face) + " is no face of a block");
  }
  // The lists may take only what the announced size leaves after the fixed fields and the
  // class's own data, so a damaged count cannot ask for more memory than the record holds.
  auto listRoom = [&]() -> uint64_t {
    // Example: 300 announced bytes, 150 read and 13 required extra bytes leave (300 - 150 - 21) /
    // 8 = 16 entries; the 8 in the tail is the evaluation state.
    const uint64_t used = stream.bytesRead() - startBytesRead;
    const uint64_t tail = 8 + leastExtra;
    return serializedSize >= used + tail ? (serializedSize - used - tail) / 8 : 0;
  };
  for (int j = 0; j < maxMechanismPorts; ++j) {
    uint64_t n = Orvel::readU64(stream);
    if (n > listRoom()) {
      return damaged("a list of " + toString(n) + " wires overruns it");
    }
    outputTargets[j].assign(size_t(n), 0);
    for (int64_t& target : outputTargets[j]) target = readI64(stream);
    n = Orvel::readU64(stream);
    if (n > listRoom()) {
      return damaged("a list of " + toString(n) + " wire inputs overruns it");
    }
    outputTargetInputs[j].assign(size_t(n), 0);
    for (uint64_t& input : outputTargetInputs[j]) input = Orvel::readU64(stream);
  }
  evaluationState = int32_t(uint32_t(Orvel::readU64(stream)));
  // A class with optional data whose record ends exactly after the evaluation state is read
  // without its own part.
  const bool olderForm =
      extra > 0 && leastExtra == 0 && serializedSize == stream.bytesRead() - startBytesRead;
  if (!olderForm) unserializeExtraData(stream);
  // A short read inside the class's own data shows here.
  if (stream.failed()) {
    return damaged("the stream ended inside it");
  }
  // A record longer than what was read is refused rather than skipped.
  if (stream.bytesRead() - startBytesRead != serializedSize) {
    return damaged("it announces " + toString(serializedSize) + " bytes but holds " +
                   toString(uint64_t(stream.bytesRead() - startBytesRead)));
  }
  return true;
}

}  // namespace Quillmere
