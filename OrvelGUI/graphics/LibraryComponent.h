// A resource-library component that keeps its resources in a name index. T is a resource
// pointer (Texture*, OrvelTypeface*, OrvelShaderProgram*); an unknown name answers null.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/LibraryComponentBase.h"

template <typename T>
class LibraryComponent : public LibraryComponentBase {
 public:
  struct Entry {
    T resource;
    bool prepared;
  };

  // Nothing calls it; a place for a component's own maintenance.
  virtual void spareHook() {}
  // Called by get the first time an entry is fetched.
  virtual void prepareEntry(Entry& entry) {}
  // What get answers for a name that was never added.
  virtual T missingResource() { return T(); }
  // Files a resource under a name. A later resource of the same name hides the earlier one,
  // which stays in entries and is not destroyed.
  virtual void add(const std::string& name, T resource) {
    entries.push_back(Entry{resource, false});
    index[name] = static_cast<int32_t>(entries.size() - 1);
  }

  // The named resource (case-sensitive), or missingResource; no message either way.
  T get(const std::string& name) {
    auto found = index.find(name);
    if (found == index.end()) return missingResource();
    Entry& entry = entries[static_cast<size_t>(found->second)];
    if (!entry.prepared) {
      prepareEntry(entry);
      entry.prepared = true;
    }
    return entry.resource;
  }

  std::vector<Entry> entries;
  std::map<std::string, int32_t> index;
};
