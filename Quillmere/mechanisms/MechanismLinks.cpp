#include "mechanisms/MechanismLinks.h"

#include <algorithm>
#include <cmath>

#include "graphics/TextureBlock.h"
#include "mechanisms/Mechanism.h"
#include "world/BlockTypes.h"

namespace Quillmere {
namespace MechanismLinks {

void floatingOrigin(int64_t block[3], double decimal[3]) {
  for (int a = 0; a < 3; ++a) {
    block[a] = 0;
    decimal[a] = 0;
  }
}

Vertex<3, float> physicsOrigin() { return Vertex<3, float>(); }

bool constructionTransform(int64_t, btTransform& transform) {
  transform.setIdentity();
  return false;
}

btRigidBody* constructionBody(int64_t) { return nullptr; }

void addConstraint(btTypedConstraint*) {}
void removeConstraint(btTypedConstraint*) {}

void rayTest(const btVector3&, const btVector3&, float&, int64_t&) {}

btSoftGrappleConstraint* createRope(int64_t, const btVector3&, int64_t, const btVector3&, int, float) {
  return nullptr;
}
void destroyRope(btSoftGrappleConstraint*) {}
float ropeLength(btSoftGrappleConstraint*) { return 0; }
void setRopeLength(btSoftGrappleConstraint*, float, float) {}

void updateBody(Mechanism*) {}
void removeBody(Mechanism*) {}
void leaveConstruction(Mechanism*) {}
void releaseDrawing(Mechanism*) {}

void removeLightSource(int64_t, int64_t, int64_t, int) {}
void addMechanismLight(int64_t) {}

float lightBrightness(int level) {
  // Shading of light levels: dim at 0, full at 15, brighter beyond for strong sources.
  level = std::max(0, std::min(level, 30));
  if (level >= 15) return 1.0f + 0.05f * float(level - 15);
  return float(std::pow(0.028, double(15 - level) / 15.0));
}

TextureRect textureRect(const std::string& name) {
  if (!blockAtlas) return TextureRect(0.0f, 0.0f, 1.0f, 1.0f);
  Texture* texture = GameTextureMap::lookup(name);
  const TextureBlock::TexCoordRect r = blockAtlas->getTexCoordRect(texture);
  return TextureRect(r.x, r.y, r.width, r.height);
}

OrvelWindow* openConfigurationWindow() { return nullptr; }

}  // namespace MechanismLinks
}  // namespace Quillmere
