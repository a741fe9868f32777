// The bodies of mechanisms and constructions: dynamic boxes, static boxes and compound bodies
// whose centre of mass and mass follow their items.
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "core/Printer_t.h"
#include "geometry/BulletConversions.h"
#include "physics/PhysicsMechanism.h"
#include "physics/Construction.h"
#include "physics/ConstructionMotionState.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// The mass a new construction's body starts with, until recomputeConstruction sets the sum of its
// items' masses.
constexpr float newConstructionMass = 100.0f;

// Half extents are half the mechanism's size. Each caller pushes the new box onto collisionShapes,
// and removeShape frees it.
btBoxShape* boxOf(const PhysicsMechanism& m) { return new btBoxShape(toBtVector3(m.size * 0.5f)); }

// Null when there is no current world or when the world holds no mechanism with that id.
PhysicsMechanism* findMechanism(int64_t id) {
  return currentWorld ? physicsPart(currentWorld->getMechanism(id)) : nullptr;
}

}  // namespace

// A movable mechanism gets a dynamic rigid body whose motion state is kept in mechanisms; any
// other mechanism gets a plain collision object kept in fixedMechanisms. In both cases the box
// goes into collisionShapes, and the user pointer is the mechanism as a PhysicsEntity, which
// ground and contact code read back.
btCollisionObject* MachinaPhysici::addMechanism(Mechanism* given, bool awake) {
  PhysicsMechanism* mechanism = physicsPart(given);
  btBoxShape* box = boxOf(*mechanism);
  collisionShapes.push_back(box);
  if (mechanism->flags & PhysicsMechanism::Movable) {
    btVector3 inertia(0, 0, 0);
    box->calculateLocalInertia(mechanism->mass, inertia);
    // The motion state gives Bullet the first pose and receives each later one. It is moved into
    // mechanisms only after the body is added to the world, and its body pointer is set before
    // that.
    auto record = std::make_unique<MechanismMotionState>(mechanism);
    btRigidBody::btRigidBodyConstructionInfo info(mechanism->mass, record.get(), box, inertia);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    auto* body = new btRigidBody(info);
    body->setUserPointer(static_cast<PhysicsEntity*>(mechanism));
    if (awake) {
      body->activate();
    } else {
      // Asleep until something wakes it; regionFlag is cleared only on this path.
      body->setActivationState(ISLAND_SLEEPING);
      mechanism->regionFlag = 0;
    }
    record->body = body;
    world->addRigidBody(body);
    mechanisms.push_back(std::move(record));
    return body;
  }
  auto* object = new btCollisionObject();
  object->setUserPointer(static_cast<PhysicsEntity*>(mechanism));
  object->setCollisionShape(box);
  // A fixed object has no motion state, so its pose and interpolation pose are set by hand, here
  // and in updateMechanism.
  object->setWorldTransform(mechanismTransform(*mechanism));
  object->setInterpolationWorldTransform(object->getWorldTransform());
  if (mechanism->flags & PhysicsMechanism::Passable)
    object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Group 2 with mask -3 (every bit except 2): fixed mechanisms collide with everything except
  // other group-2 objects.
  world->addCollisionObject(object, 2, -3);
  fixedMechanisms.push_back({object, mechanism});
  return object;
}

void MachinaPhysici::removeMechanism(Mechanism* given) {
  PhysicsMechanism* mechanism = physicsPart(given);
  // A member of a construction has no body of its own; its child shape is taken out through
  // removeFromConstruction.
  if (mechanism->constructionId != 0) return;
  for (size_t i = 0; i < mechanisms.size(); ++i) {
    if (mechanisms[i]->mechanism != mechanism) continue;
    // Swap-remove: the last record fills slot i, so record order is not kept. The record goes out
    // of scope at the return, after its body has been deleted.
    std::unique_ptr<MechanismMotionState> record = std::move(mechanisms[i]);
    mechanisms[i] = std::move(mechanisms.back());
    mechanisms.pop_back();
    // A joint left on the body would keep pointing at it after it is freed.
    mechanism->releaseBodyLinks();
    world->removeRigidBody(record->body);
    removeShape(record->body->getCollisionShape());
    delete record->body;
    return;
  }
  for (size_t i = 0; i < fixedMechanisms.size(); ++i) {
    if (fixedMechanisms[i].mechanism != mechanism) continue;
    btCollisionObject* object = fixedMechanisms[i].object;
    world->removeCollisionObject(object);
    removeShape(object->getCollisionShape());
    delete object;
    fixedMechanisms[i] = fixedMechanisms.back();
    fixedMechanisms.pop_back();
    return;
  }
}

void MachinaPhysici::updateMechanism(Mechanism* given) {
  PhysicsMechanism* mechanism = physicsPart(given);
  // A member's child in the compound sits at the same index as its item, so the item's index is
  // the child's index.
  if (mechanism->constructionId != 0) {
    Construction* construction =
        currentWorld ? currentWorld->getConstruction(mechanism->constructionId) : nullptr;
    if (!construction) return;
    for (size_t i = 0; i < construction->items.size(); ++i) {
      if (construction->items[i].mechanismId != mechanism->id) continue;
      if (construction->compoundShape)
        construction->compoundShape->updateChildTransform(int(i), mechanismTransform(*mechanism));
      break;
    }
    // Runs even when no matching item or compound was found.
    recomputeConstruction(construction);
    return;
  }
  // A fixed mechanism gets its new pose and a fresh box, since its size may have changed. The old
  // box is freed, and updateSingleAabb makes the broadphase see the new bounds.
  for (FixedMechanismRecord& r : fixedMechanisms) {
    if (r.mechanism != mechanism) continue;
    r.object->setWorldTransform(mechanismTransform(*mechanism));
    r.object->setInterpolationWorldTransform(r.object->getWorldTransform());
    removeShape(r.object->getCollisionShape());
    btBoxShape* box = boxOf(*mechanism);
    collisionShapes.push_back(box);
    r.object->setCollisionShape(box);
    world->updateSingleAabb(r.object);
  }
}

// The compound starts with no children; addToConstruction adds one for each item. The true
// argument gives it a dynamic AABB tree.
btRigidBody* MachinaPhysici::addConstruction(Construction* construction) {
  auto* compound = new btCompoundShape(true);
  collisionShapes.push_back(compound);
  btVector3 inertia(0, 0, 0);
  compound->calculateLocalInertia(newConstructionMass, inertia);
  auto record = std::make_unique<ConstructionMotionState>(construction);
  btRigidBody::btRigidBodyConstructionInfo info(newConstructionMass, record.get(), compound, inertia);
  info.m_friction = 0.5f;
  info.m_restitution = 0;
  auto* body = new btRigidBody(info);
  body->setUserPointer(static_cast<PhysicsEntity*>(construction));
  body->setAngularFactor(btVector3(1, 1, 1));
  body->setDamping(0.01f, 0.1f);
  // Keeps the body awake at all times.
  body->setActivationState(DISABLE_DEACTIVATION);
  record->body = body;
  world->addRigidBody(body);
  record->compound = compound;
  // The construction keeps a raw pointer to the compound for updateMechanism; removeConstruction
  // clears it.
  construction->compoundShape = compound;
  constructions.push_back(std::move(record));
  return body;
}

void MachinaPhysici::removeConstruction(Construction* construction) {
  for (size_t i = 0; i < constructions.size(); ++i) {
    if (constructions[i]->construction != construction) continue;
    // Same swap-remove as for mechanism records.
    std::unique_ptr<ConstructionMotionState> record = std::move(constructions[i]);
    constructions[i] = std::move(constructions.back());
    constructions.pop_back();
    world->removeRigidBody(record->body);
    delete record->body;
    // Children that are not the shared block box belong to this compound alone.
    for (int c = 0; c < record->compound->getNumChildShapes(); ++c) {
      btCollisionShape* child = record->compound->getChildShape(c);
      if (child != blockShape.get()) removeShape(child);
    }
    removeShape(record->compound);
    // Cleared only when the construction still points at this compound.
    if (construction->compoundShape == record->compound) construction->compoundShape = nullptr;
    return;
  }
}

// The new item must already be the last entry in construction->items, because the child added here
// pairs with items.back(). x, y and z place a block in the construction's frame; a mechanism item
// ignores them and takes its place from mechanismTransform.
void MachinaPhysici::addToConstruction(Construction* construction, float x, float y, float z) {
  ConstructionMotionState* record = findConstructionRecord(construction);
  if (!record || construction->items.empty()) return;
  const ConstructionItem& item = construction->items.back();
  btTransform child;
  btCollisionShape* shape = nullptr;
  if (item.isBlock()) {
    child.setIdentity();
    child.setOrigin(btVector3(x, y, z));
    // Shared by every block child and never freed along with a construction.
    shape = blockShape.get();
  } else {
    PhysicsMechanism* m = findMechanism(item.mechanismId);
    if (!m) {
      // Without a child the item would break the item-to-child pairing; it is taken back.
      errorPrinter.newLine() << "Construction " << construction->id << " cannot attach mechanism "
                             << item.mechanismId << ", which the world does not hold";
      construction->items.pop_back();
      return;
    }
    // A movable mechanism is still attached; it only prints a message.
    if (m->flags & PhysicsMechanism::Movable)
      standardPrinter.newLine() << "No motive mechanisms can be attached yet. Patience.";
    child = mechanismTransform(*m);
    // Its own box, freed by removeFromConstruction or removeConstruction.
    shape = boxOf(*m);
    collisionShapes.push_back(shape);
  }
  record->compound->addChildShape(child, shape);
  recomputeConstruction(construction);
  record->body->activate();
}

// index is a child index, which matches the item index; the items list itself is left for the
// caller. An out-of-range index does nothing.
void MachinaPhysici::removeFromConstruction(Construction* construction, int index) {
  ConstructionMotionState* record = findConstructionRecord(construction);
  if (!record || index < 0 || index >= record->compound->getNumChildShapes()) return;
  btCollisionShape* child = record->compound->getChildShape(index);
  record->compound->removeChildShapeByIndex(index);
  if (child != blockShape.get()) removeShape(child);
  recomputeConstruction(construction);
  record->body->activate();
}

// Moves the centre of mass to the compound's local origin. Example: items of mass 1 at x 0 and
// mass 3 at x 4 give total 4 and c = (0*1 + 4*3)/4 = 3, so the children move to x -3 and x 1, and
// the body moves +3 along its own x. World places are unchanged. Only the first n item/child pairs
// count.
void MachinaPhysici::recomputeConstruction(Construction* construction) {
  ConstructionMotionState* record = findConstructionRecord(construction);
  if (!record) return;
  btCompoundShape* compound = record->compound;
  const size_t n = std::min(construction->items.size(), size_t(compound->getNumChildShapes()));
  float total = 0;
  for (size_t i = 0; i < n; ++i) total += construction->getItemMass(i);
  btVector3 c(0, 0, 0);
  if (n > 0 && total > 0) {
    for (size_t i = 0; i < n; ++i)
      c += (construction->getItemMass(i) * (1.0f / total)) * compound->getChildTransform(int(i)).getOrigin();
  }
  // The local AABB is recalculated only on the last child, once for the whole pass.
  for (size_t i = 0; i < n; ++i) {
    btTransform t = compound->getChildTransform(int(i));
    t.setOrigin(t.getOrigin() - c);
    compound->updateChildTransform(int(i), t, i + 1 == n);
    const ConstructionItem& item = construction->items[i];
    // Mechanism members shift by the same -c, so their positions stay equal to their child
    // origins.
    if (!item.isBlock())
      if (PhysicsMechanism* m = findMechanism(item.mechanismId))
        m->translate(Vertex<3, float>(-c.x(), -c.y(), -c.z()));
  }
  btRigidBody* body = record->body;
  btTransform pose = body->getCenterOfMassTransform();
  // c is local to the body, so it is turned by the body's basis before it moves the world origin.
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * c);
  body->setCenterOfMassTransform(pose);
  // Bullet tells the motion state only after the next step; the construction's pose must match
  // its children's new local places at once (mesh, save and item positions read it before then).
  construction->transform = pose;
  // Inertia is worked out from the new total. A total of zero makes setMassProps give the body
  // zero mass, which Bullet treats as static.
  btVector3 inertia(0, 0, 0);
  compound->calculateLocalInertia(total, inertia);
  body->setMassProps(total, inertia);
  body->updateInertiaTensor();
}

}  // namespace Quillmere
