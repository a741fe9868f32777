// Loaded resources filed under text identifiers, one process-wide map per instantiation, so that
// any part of the program can fetch a resource by name. The map holds but never owns or deletes.
#pragma once

#include <map>
#include <string>
#include <typeinfo>

#include "core/Printer_t.h"

template <typename T, int I>
class ResourceMap {
 public:
  // Identifiers are ordered byte by byte; case and blanks count. Public so that its owner may
  // empty it when the resources go away.
  static inline std::map<std::string, T> resources;

  // A duplicate identifier is reported and then replaced: the later resource wins.
  static void add(const char* identifier, T resource) {
    if (resources.find(identifier) != resources.end()) {
      errorPrinter.newLine() << "ResourceMap<" << typeid(T).name() << "," << I
                             << "> attempted to add resource with identifier \"" << identifier
                             << "\" but a resource with that identifier already exists";
    }
    resources[identifier] = resource;
  }

  // A missing identifier answers the empty resource (null for pointers) and stays in the map
  // with it, so a later add of that identifier is reported as a duplicate.
  static T& lookup(const std::string& identifier) { return resources[identifier]; }
};

// The game's block and dig-progress textures.
class Texture;
typedef ResourceMap<Texture*, 1> TextureMap;
