/*
 * Structures are built by appending: addEntity keeps an entity both in subEntities, for file
 * order, and in entityIndex, for lookup by key, so both lookups answer pointers the structure
 * still owns.
 */
#include "core/KTLStructure.h"

KTLStructure::KTLStructure(int32_t position, std::string name, std::string secondName)
    : position(position), name(std::move(name)), secondName(std::move(secondName)) {}

// Deleting children recurses through their destructors, so deleting the root frees the whole tree,
// and pointers from lookup die with it.
KTLStructure::~KTLStructure() {
  for (KTLEntity* entity : subEntities) delete entity;
  for (KTLStructure* child : subStructures) delete child;
}

KTLEntity* KTLStructure::lookup(const std::string& key) const {
  // find may answer any of several equal keys; lower_bound answers the first one inserted.
  auto found = entityIndex.lower_bound(key);
  return found == entityIndex.end() || found->first != key ? nullptr : found->second;
}

std::vector<KTLEntity*> KTLStructure::lookupAll(const std::string& key) const {
  std::vector<KTLEntity*> all;
  auto range = entityIndex.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) all.push_back(it->second);
  return all;
}

void KTLStructure::addEntity(KTLEntity* entity) {
  subEntities.push_back(entity);
  entityIndex.emplace(entity->key, entity);
}

void KTLStructure::addStructure(KTLStructure* structure) { subStructures.push_back(structure); }
