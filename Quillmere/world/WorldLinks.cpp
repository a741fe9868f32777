/*
 * Defines the four static link slots of WorldLinks, each constructed with a short text naming the
 * work that slot stands for.
 */
#include "world/WorldLinks.h"

namespace Quillmere {

LinkSlot<WorldLinks::Meshes> WorldLinks::meshes("rebuild the meshes of changed chunks");
LinkSlot<WorldLinks::Physics> WorldLinks::physics("give the world's things their bodies and records");
LinkSlot<WorldLinks::MechanismRecords> WorldLinks::mechanismRecords("write and read mechanism records");
LinkSlot<WorldLinks::Player> WorldLinks::player("tell where the player is");

}  // namespace Quillmere
