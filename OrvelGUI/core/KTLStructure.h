// One named structure of a KTL definition file: its entities in file order, its child structures
// in file order, and an index of the entities by key. A structure owns everything below it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/KTLEntity.h"

class KTLStructure {
 public:
  KTLStructure(int32_t position, std::string name, std::string secondName);
  ~KTLStructure();
  KTLStructure(const KTLStructure&) = delete;
  KTLStructure& operator=(const KTLStructure&) = delete;

  // The first entity with exactly this key, in file order; null when there is none.
  KTLEntity* lookup(const std::string& key) const;
  // Every entity with exactly this key, in file order.
  std::vector<KTLEntity*> lookupAll(const std::string& key) const;
  // Both take ownership.
  void addEntity(KTLEntity* entity);
  void addStructure(KTLStructure* structure);

  int32_t position;
  std::string name;
  std::string secondName;
  std::vector<KTLEntity*> subEntities;
  std::vector<KTLStructure*> subStructures;
  // Entities with equal keys stay in insertion order within a multimap.
  std::multimap<std::string, KTLEntity*> entityIndex;
};
