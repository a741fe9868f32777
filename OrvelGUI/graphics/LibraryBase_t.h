// The resource library's frame: it knows the resource folder that every definition file,
// image, shader source and model path is built on, and brings up the registered components in
// dependency order, timing each.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/Principis.h"

class LibraryComponentBase;

class LibraryBase_t : public Principis {
 public:
  LibraryBase_t();
  ~LibraryBase_t() override;

  // arguments: the program's command line, the program path first. Reads the resource-folder
  // options ("-r", "--resourcesPath", "--resourcePath"), fires "register components" and
  // initialises every registered component.
  virtual void init(const std::vector<std::string>& arguments);
  // Initialises the component's dependencies, then the component, once.
  virtual void initializeComponent(LibraryComponentBase* component);
  // The resource folder, ending in "/": the one named on the command line, else the program's
  // folder followed by "../Resources/Resources/".
  virtual std::string getResourcesPath();

  // Only reads the options, without loading anything.
  void readArguments(const std::vector<std::string>& arguments);

  // The default resource folder for a program at that path.
  static std::string defaultResourcesPath(const std::string& programPath);
  // The running executable's own path (from /proc/self/exe); empty where it cannot be read.
  static std::string executablePath();

  std::string programPath;
  std::string resourcesPath;

 private:
  std::set<LibraryComponentBase*> initializing;
};
