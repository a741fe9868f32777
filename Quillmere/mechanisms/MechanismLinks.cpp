/*
 * Carries the mechanisms' requests to the physics world, the current World, the game widget and
 * the renderer, each reached through a global pointer or an installed link that is checked on
 * every call. A call whose target is missing does nothing or answers identity, zero, null or the
 * whole atlas. Constructions are found by id through the current World, and their bodies through
 * the physics world, so ropes and construction bodies need both.
 */
#include "mechanisms/MechanismLinks.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "graphics/TextureBlock.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismDrawing.h"
#include "physics/CharacterContext.h"
#include "physics/Construction.h"
#include "physics/LightShading.h"
#include "physics/MachinaPhysici.h"
#include "mechanisms/ConfigurationWindows.h"
#include "physics/btSoftGrappleConstraint.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

LinkSlot<MechanismDrawing> MechanismDrawing::link("draw mechanisms");
LinkSlot<ConfigurationWindows> ConfigurationWindows::link("open mechanism settings windows");

namespace MechanismLinks {

namespace {

// Id 0 stands for no construction and is never looked up.
Construction* constructionOf(int64_t id) {
  return id != 0 && currentWorld ? currentWorld->getConstruction(id) : nullptr;
}

}  // namespace

void floatingOrigin(int64_t block[3], double decimal[3]) {
  // Zeroed first so the caller gets a defined origin even when neither the game widget nor the
  // physics world can answer.
  for (int a = 0; a < 3; ++a) {
    block[a] = 0;
    decimal[a] = 0;
  }
  // The game widget's origin takes precedence; the physics world's is used only when no game
  // widget is installed.
  if (ReferencePointKeeper* game = ReferencePointKeeper::game.installed()) {
    game->getReferencePoint(block, decimal);
  } else if (machinaPhysici) {
    machinaPhysici->getReferencePoint(block, decimal);
  }
}

Vertex<3, float> physicsOrigin() { return machinaPhysici ? machinaPhysici->origin : Vertex<3, float>(); }

bool constructionTransform(int64_t constructionId, btTransform& transform) {
  Construction* c = constructionOf(constructionId);
  if (!c) {
    transform.setIdentity();
    return false;
  }
  transform = c->transform;
  return true;
}

btRigidBody* constructionBody(int64_t constructionId) {
  Construction* c = constructionOf(constructionId);
  return c && machinaPhysici ? machinaPhysici->getConstructionBody(c) : nullptr;
}

void addConstraint(btTypedConstraint* constraint) {
  if (machinaPhysici && machinaPhysici->world) machinaPhysici->world->addConstraint(constraint, false);
}

void removeConstraint(btTypedConstraint* constraint) {
  if (machinaPhysici && machinaPhysici->world) machinaPhysici->world->removeConstraint(constraint);
}

void rayTest(const btVector3& from, const btVector3& to, float& fraction, int64_t& constructionId) {
  CharacterContext* game = CharacterContext::game.use();
  // Without a game context, fraction and constructionId keep whatever the caller put in them.
  if (!game) return;
  const CharacterRayHit hit =
      game->rayTest(Vertex<3, float>(from.x(), from.y(), from.z()), Vertex<3, float>(to.x(), to.y(), to.z()));
  fraction = hit.fraction;
  constructionId = hit.constructionId;
}

btSoftGrappleConstraint* createRope(int64_t constructionId, const btVector3& pivot, int64_t targetId,
                                    const btVector3& target, int segments, float length) {
  btRigidBody* body = constructionBody(constructionId);
  if (!body) return nullptr;
  const Vertex<3, float> from(pivot.x(), pivot.y(), pivot.z()), to(target.x(), target.y(), target.z());
  btSoftGrappleConstraint* rope = nullptr;
  // With a target id, both construction bodies must exist, or no rope is made. With id 0 the rope
  // hangs from a fixed point instead.
  if (targetId != 0) {
    btRigidBody* targetBody = constructionBody(targetId);
    if (!targetBody) return nullptr;
    rope = new btSoftGrappleConstraint(*body, *targetBody, from, to, segments, length);
  } else {
    rope = new btSoftGrappleConstraint(*body, from, to, segments, length);
  }
  // Registered for drawing before it is handed back; destroyRope deletes it, and deleting null
  // does nothing.
  rope->registerDrawing();
  return rope;
}

void destroyRope(btSoftGrappleConstraint* rope) { delete rope; }

float ropeLength(btSoftGrappleConstraint* rope) { return rope ? rope->length : 0.0f; }

void setRopeLength(btSoftGrappleConstraint* rope, float length, float scale) {
  if (!rope) return;
  rope->length = length;
  // A scale of 1 or a rope without a soft body changes only the stored length.
  if (scale == 1.0f || !rope->rope) return;
  for (int i = 0; i < rope->rope->m_links.size(); ++i) {
    btSoftBody::Link& link = rope->rope->m_links[i];
    link.m_rl *= scale;
    // Bullet keeps m_c1 as the squared rest length, so it is recomputed with each change. For
    // example, rest 0.5 at scale 2 becomes 1.0, and m_c1 becomes 1.0.
    link.m_c1 = link.m_rl * link.m_rl;
  }
}

void updateBody(Mechanism* mechanism) {
  if (machinaPhysici) machinaPhysici->updateMechanism(mechanism);
}

void removeBody(Mechanism* mechanism) {
  if (machinaPhysici) machinaPhysici->removeMechanism(mechanism);
}

void leaveConstruction(Mechanism* mechanism) {
  Construction* c = constructionOf(mechanism->constructionId);
  if (!c) return;
  // A linear search by mechanism id: only the first matching item is removed, and a mechanism
  // found in none leaves the construction as it was.
  for (size_t i = 0; i < c->items.size(); ++i)
    if (c->items[i].mechanismId == mechanism->id) {
      c->removeMechanism(i);
      return;
    }
}

void releaseDrawing(Mechanism* mechanism) {
  if (MechanismDrawing* drawing = MechanismDrawing::link.use()) drawing->releaseMechanism(mechanism);
}

void removeLightSource(int64_t x, int64_t y, int64_t z, int level) {
  if (currentWorld) currentWorld->removeLight(x, y, z, level);
}

void addMechanismLight(int64_t mechanismId) {
  Mechanism* m = currentWorld ? currentWorld->getMechanism(mechanismId) : nullptr;
  if (!m) return;
  const Coord3 cell = m->getBlockPosition();
  const uint8_t* block = currentWorld->getBlock(cell.x, cell.y, cell.z);
  // Light spreads only when the mechanism's cell holds a valid block type that lets light through.
  // A missing block or an opaque one adds no light.
  if (!block || !isBlockId(*block) || !blockTypes[*block].letsLightThrough()) return;
  currentWorld->spreadSourceLight(cell.x, cell.y, cell.z, m->getLightLevel());
}

float lightBrightness(int level) { return LightShading::shade(level); }

TextureRect textureRect(const std::string& name) {
  // Without an atlas, the rectangle spans the whole texture (0,0)-(1,1).
  if (!blockAtlas) return TextureRect(0.0f, 0.0f, 1.0f, 1.0f);
  Texture* texture = GameTextureMap::lookup(name);
  const TextureBlock::TexCoordRect r = blockAtlas->getTexCoordRect(texture);
  return TextureRect(r.x, r.y, r.width, r.height);
}

OrvelWindow* openConfigurationWindow() {
  ConfigurationWindows* windows = ConfigurationWindows::link.use();
  return windows ? windows->openConfigurationWindow() : nullptr;
}

}  // namespace MechanismLinks
}  // namespace Quillmere
