// One family of shared resources in the resource library (typefaces, shader programs, widget
// textures). A component registers itself by name when "register components" fires and is
// loaded once by the library, after the components it depends on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/Principis.h"

class LibraryComponentBase : public Principis {
 public:
  // Connects registerComponent to "register components" of the application object (or of the
  // library's stand-in sender while no application object exists).
  LibraryComponentBase();
  ~LibraryComponentBase() override;

  LibraryComponentBase(const LibraryComponentBase&) = delete;
  LibraryComponentBase& operator=(const LibraryComponentBase&) = delete;

  // Appends the names of the components that must be loaded before this one.
  virtual void getDependencies(std::vector<std::string>& names);
  virtual void load();
  virtual std::string getName();
  virtual void registerComponent();

  // Set once load has run.
  bool initialized = false;

  // Process-wide tables filled by registerComponent; components never leave them.
  static std::map<std::string, LibraryComponentBase*>& componentRegistry();
  static std::vector<LibraryComponentBase*>& registeredComponents();

  // The object that fires "register components": the application object when there is one.
  static Principis* registrationSender();
};
