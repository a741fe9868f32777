// LibraryHost: what the resource library takes from the running application object without
// knowing its class: the object that fires "register components" and the application's switch
// for shader use ("-noShaders"). The application object fills it for as long as it exists;
// without one (tools, tests) the library uses stand-ins of its own.
#pragma once

class Principis;

struct LibraryHost {
  // The application object; not owned.
  Principis* application = nullptr;
  // The application's own "no shaders" flag, shared so that either side sees the other's change.
  bool* noShaders = nullptr;
};

// The one host record; empty while no application object exists.
extern LibraryHost libraryHost;
