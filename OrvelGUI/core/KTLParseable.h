// A base for walking a parsed KTL tree: by default a walk visits every entity and then every
// child structure, and reports each entity that a subclass did not take.
#pragma once

class KTLEntity;
class KTLStructure;

class KTLParseable {
 public:
  virtual ~KTLParseable();
  virtual void handleEntities(KTLStructure* structure);
  virtual void handleStructures(KTLStructure* structure);
  virtual void handleStructure(KTLStructure* structure);
  virtual void handleEntity(KTLEntity* entity);
};
