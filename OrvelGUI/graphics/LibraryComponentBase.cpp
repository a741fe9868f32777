#include "graphics/LibraryComponentBase.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "graphics/LibraryHost.h"

namespace {
// Fires "register components" while the program has no application object (tools, tests).
Principis standInSender;
}  // namespace

Principis* LibraryComponentBase::registrationSender() {
  LibraryHost* host = LibraryHost::link.installed();
  return host ? host->application() : &standInSender;
}

LibraryComponentBase::LibraryComponentBase() {
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(registrationSender(), "register components", this,
                      &LibraryComponentBase::registerComponent);
}

// The library lives until the process ends, so this runs only for components made on their own
// (tools, tests); the tables must not keep a dangling entry then.
LibraryComponentBase::~LibraryComponentBase() {
  auto& registry = componentRegistry();
  for (auto it = registry.begin(); it != registry.end();) {
    if (it->second == this)
      it = registry.erase(it);
    else
      ++it;
  }
  auto& components = registeredComponents();
  components.erase(std::remove(components.begin(), components.end(), this), components.end());
}

void LibraryComponentBase::getDependencies(std::vector<std::string>&) {}

void LibraryComponentBase::load() {}

std::string LibraryComponentBase::getName() { return "DefaultName"; }

void LibraryComponentBase::registerComponent() {
  const std::string name = getName();
  componentRegistry()[name] = this;
  registeredComponents().push_back(this);
}

std::map<std::string, LibraryComponentBase*>& LibraryComponentBase::componentRegistry() {
  static std::map<std::string, LibraryComponentBase*> registry;
  return registry;
}

std::vector<LibraryComponentBase*>& LibraryComponentBase::registeredComponents() {
  static std::vector<LibraryComponentBase*> components;
  return components;
}
