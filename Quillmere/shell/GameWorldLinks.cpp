/*
 * Supplies the game's functions behind the WorldLinks function pointers: physics registration
 * through machinaPhysici, the player's position from theGame, and the records of mechanisms,
 * characters and constructions on an Orvel::stream. Each writer reports success as the stream not
 * having failed. Each reader builds the object, lets it read itself, and deletes it and answers
 * null when the stream failed. installGameWorldLinks fills only the slots that are still null, so
 * a pointer set earlier stays and a second call changes nothing.
 */
#include "shell/GameWorldLinks.h"

#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "shell/ArsTalpinis.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

namespace {

void registerGameEntity(Character* character) {
  // With no physics world yet, the character is simply not registered.
  if (machinaPhysici != nullptr) machinaPhysici->registerGameEntity(character);
}

bool playerWorldPosition(double position[3]) {
  // Answers false and leaves position untouched when there is no game or no player yet.
  if (theGame == nullptr || theGame->getPlayer() == nullptr) return false;
  const Vertex<3, double> p = theGame->getPlayerPosition();
  for (int i = 0; i < 3; ++i) position[i] = p[i];
  return true;
}

bool writeMechanism(Mechanism* mechanism, Orvel::stream& stream) {
  mechanism->serializeData(stream);
  return !stream.failed();
}

size_t mechanismRecordSize(Mechanism* mechanism) { return mechanism->getSerializedSize(); }

Mechanism* readMechanism(int64_t typeCode, Orvel::stream& stream) {
  return unserializeMechanism(typeCode, stream);
}

void addMechanismBody(Mechanism* mechanism) {
  if (machinaPhysici != nullptr) machinaPhysici->addMechanism(mechanism, false);
}

int32_t characterType(Character* character) { return character->entityType; }

bool writeCharacter(Character* character, Orvel::stream& stream) {
  character->serializeData(stream);
  return !stream.failed();
}

size_t characterRecordSize(Character* character) { return character->getSerializedSize(); }

// The player is the only kind of character there is.
Character* readCharacter(int32_t type, Orvel::stream& stream) {
  // Any type other than 0 answers null without reading from the stream.
  if (type != 0) return nullptr;
  auto* character = new Character();
  character->unserializeData(stream);
  if (stream.failed()) {
    delete character;
    return nullptr;
  }
  return character;
}

bool writeConstruction(Construction* construction, Orvel::stream& stream) {
  construction->serializeData(stream);
  return !stream.failed();
}

// The record enters the construction in the World and gives it its body itself; a refused one
// leaves both again before it goes.
Construction* readConstruction(Orvel::stream& stream, int64_t* id) {
  auto* construction = new Construction();
  construction->unserializeData(stream);
  if (stream.failed()) {
    // The construction is erased from currentWorld only when the entry under its id is this very
    // object, so another construction with the same id stays.
    if (currentWorld != nullptr && currentWorld->getConstruction(construction->id) == construction)
      currentWorld->constructions.erase(construction->id);
    if (machinaPhysici != nullptr) machinaPhysici->removeConstruction(construction);
    delete construction;
    return nullptr;
  }
  // id is optional; when given, it receives the id read from the record.
  if (id != nullptr) *id = construction->id;
  return construction;
}

template <typename F>
void fill(F*& slot, F* function) {
  // Only an empty slot is filled.
  if (slot == nullptr) slot = function;
}

}  // namespace

void installGameWorldLinks() {
  fill(WorldLinks::registerGameEntity, &registerGameEntity);
  fill(WorldLinks::playerWorldPosition, &playerWorldPosition);
  fill(WorldLinks::writeMechanism, &writeMechanism);
  fill(WorldLinks::mechanismRecordSize, &mechanismRecordSize);
  fill(WorldLinks::readMechanism, &readMechanism);
  fill(WorldLinks::addMechanismBody, &addMechanismBody);
  fill(WorldLinks::characterType, &characterType);
  fill(WorldLinks::writeCharacter, &writeCharacter);
  fill(WorldLinks::characterRecordSize, &characterRecordSize);
  fill(WorldLinks::readCharacter, &readCharacter);
  fill(WorldLinks::writeConstruction, &writeConstruction);
  fill(WorldLinks::readConstruction, &readConstruction);
}

}  // namespace Quillmere
