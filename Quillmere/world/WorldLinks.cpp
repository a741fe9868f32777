#include "world/WorldLinks.h"

namespace Quillmere {

void (*WorldLinks::queueChunkRebuild)(uint64_t) = nullptr;
void (*WorldLinks::chunkSlotEmptied)(uint64_t) = nullptr;
void (*WorldLinks::wakeMechanismsNear)(int64_t, int64_t, int64_t) = nullptr;
void (*WorldLinks::registerGameEntity)(Character*) = nullptr;
bool (*WorldLinks::entityOnGround)(const GameEntity*) = nullptr;
bool (*WorldLinks::playerWorldPosition)(double[3]) = nullptr;
bool (*WorldLinks::writeMechanism)(Mechanism*, Orvel::stream&) = nullptr;
size_t (*WorldLinks::mechanismRecordSize)(Mechanism*) = nullptr;
Mechanism* (*WorldLinks::readMechanism)(int64_t, Orvel::stream&) = nullptr;
void (*WorldLinks::addMechanismBody)(Mechanism*) = nullptr;
int32_t (*WorldLinks::characterType)(Character*) = nullptr;
bool (*WorldLinks::writeCharacter)(Character*, Orvel::stream&) = nullptr;
size_t (*WorldLinks::characterRecordSize)(Character*) = nullptr;
Character* (*WorldLinks::readCharacter)(int32_t, Orvel::stream&) = nullptr;
bool (*WorldLinks::writeConstruction)(Construction*, Orvel::stream&) = nullptr;
Construction* (*WorldLinks::readConstruction)(Orvel::stream&, int64_t*) = nullptr;

}  // namespace Quillmere
