// A free-moving assembly of blocks and mechanisms that the physics world simulates as one rigid
// body. It keeps its items in the order of its body's compound children, its pose and velocities
// after the last step, its save record and its block mesh; the body itself belongs to the
// physics world.
#pragma once

#include <LinearMath/btTransform.h>

#include <cstdint>
#include <vector>

#include "core/ResourceWrapper.h"
#include "geometry/MeshRange.h"
#include "geometry/Vertex.h"
#include "physics/PhysicsEntity.h"

class btCompoundShape;
class LLVertexArray;

namespace Quillmere {

class Mechanism;

// One item: a block (blockType != 0) or a mechanism (mechanismId != 0). Item i belongs to
// child i of the body's compound shape.
struct ConstructionItem {
  uint8_t blockType = 0;
  int64_t mechanismId = 0;
  bool isBlock() const { return blockType != 0; }
};

class Construction : public PhysicsEntity, public ResourceWrapper {
 public:
  // A new construction at a physics-frame position, with the next construction id and no items.
  explicit Construction(const Vertex<3, float>& position);
  // A construction about to be read from a record.
  Construction();
  ~Construction() override;

  int32_t getPhysicsType() const override { return PhysicsTypes::Construction; }
  float getVersion() override { return 0.1f; }
  int32_t getResourceType() override { return 1; }
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // Reads the record, registers with the World, makes the body and its children.
  void unserializeData(Orvel::stream& stream) override;

  // Append an item and its child box (block position in the construction's frame).
  void addBlock(uint8_t blockType, float x, float y, float z);
  void addMechanism(Mechanism* mechanism);
  // The last item moves into the index; the body's children follow.
  void removeItem(size_t index);
  // Removes the item only when it holds a mechanism.
  void removeMechanism(size_t index);

  Vertex<3, float> getItemPosition(size_t index) const;
  btTransform getItemTransform(size_t index) const;
  float getItemMass(size_t index) const;
  size_t countBlockItems() const;

  // Each physics sub-step: every mechanism item pushes its construction as it likes.
  void tick();
  // The block items as lit boxes, in a range it reserves in the array.
  MeshRange buildMesh(LLVertexArray& array);

  int64_t id = 0;
  std::vector<ConstructionItem> items;
  btTransform transform = btTransform::getIdentity();
  btVector3 linearVelocity{0, 0, 0};
  btVector3 angularVelocity{0, 0, 0};
  btCompoundShape* compoundShape = nullptr;
};

}  // namespace Quillmere
