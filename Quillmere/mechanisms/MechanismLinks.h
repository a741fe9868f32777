// What the mechanisms need of the parts of the game around them: the game widget's floating
// origin and configuration window, the physics world's bodies and constructions, the renderer's
// mechanism arrays and the block atlas. Each call answers a neutral value while the part it
// needs does not exist (no game widget, no physics world), so mechanisms also live in tests.
// The game widget and the renderer are built above the mechanisms: their answers come through
// what they install (ReferencePointKeeper::game, CharacterContext::game, MechanismDrawing,
// ConfigurationWindows, LightShading).
#pragma once

#include <cstdint>
#include <string>

#include "geometry/BoxMeshBuilders.h"
#include "geometry/Vertex.h"

class OrvelWindow;
class btRigidBody;
class btTypedConstraint;

namespace Quillmere {

class btSoftGrappleConstraint;

class Mechanism;

namespace MechanismLinks {

// The floating origin: the whole blocks and the fractions of the physics frame's zero point.
void floatingOrigin(int64_t block[3], double decimal[3]);
// The physics frame's origin in world coordinates.
Vertex<3, float> physicsOrigin();
// The rotation and origin of the construction with that id; false (and identity) when there is
// none.
bool constructionTransform(int64_t constructionId, btTransform& transform);
btRigidBody* constructionBody(int64_t constructionId);

// Joints of the mechanisms' own in the physics world (collisions between the joined bodies stay on).
void addConstraint(btTypedConstraint* constraint);
void removeConstraint(btTypedConstraint* constraint);

// The game's ray test: the fraction of the segment at the nearest hit (left as it is when nothing
// is hit) and the id of the construction hit, 0 for none.
void rayTest(const btVector3& from, const btVector3& to, float& fraction, int64_t& constructionId);

// Ropes of the mounted grapple gun: from a point of one construction to a point of another
// (target id not 0, point in its frame) or to a fixed point of the physics frame (target id 0).
// Null when either body is missing.
btSoftGrappleConstraint* createRope(int64_t constructionId, const btVector3& pivot, int64_t targetId,
                                    const btVector3& target, int segments, float length);
void destroyRope(btSoftGrappleConstraint* rope);
float ropeLength(btSoftGrappleConstraint* rope);
// Sets the rope's length and multiplies every segment's rest length by scale.
void setRopeLength(btSoftGrappleConstraint* rope, float length, float scale);

void updateBody(Mechanism* mechanism);
void removeBody(Mechanism* mechanism);
// Takes the mechanism's item out of its construction.
void leaveConstruction(Mechanism* mechanism);
void releaseDrawing(Mechanism* mechanism);

// Light in the World: a source of that level at the cell has gone; the mechanism's own light
// spreads from its cell.
void removeLightSource(int64_t x, int64_t y, int64_t z, int level);
void addMechanismLight(int64_t mechanismId);

// The brightness a light level shades with (levels above the table's end clamp to it).
float lightBrightness(int level);
// The rectangle of a named game texture in the block atlas; the whole atlas while none exists.
TextureRect textureRect(const std::string& name);

OrvelWindow* openConfigurationWindow();

}  // namespace MechanismLinks
}  // namespace Quillmere
