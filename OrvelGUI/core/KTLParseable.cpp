/*
 * The default walk over a parsed KTL tree: handleStructure takes a structure's own entities before
 * its child structures, and each child goes back through the virtual handleStructure, so a
 * subclass override applies at every depth.
 */
#include "core/KTLParseable.h"

#include "core/KTLStructure.h"
#include "core/Printer_t.h"

KTLParseable::~KTLParseable() = default;

void KTLParseable::handleEntities(KTLStructure* structure) {
  for (KTLEntity* entity : structure->subEntities) handleEntity(entity);
}

void KTLParseable::handleStructures(KTLStructure* structure) {
  for (KTLStructure* child : structure->subStructures) handleStructure(child);
}

void KTLParseable::handleStructure(KTLStructure* structure) {
  handleEntities(structure);
  handleStructures(structure);
}

void KTLParseable::handleEntity(KTLEntity* entity) {
  standardPrinter.newLine() << "Unhandled entity :";
  standardPrinter.indent(1);
  standardPrinter.newLine() << "Key: " << entity->key;
  standardPrinter.newLine() << "Value: " << entity->value;
  // Undoes the indent(1) above, so that later output of the same printer is not left shifted.
  standardPrinter.indent(-1);
}
