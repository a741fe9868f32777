// LibraryHost: what the resource library takes from the running application object without
// knowing its class: the object that fires "register components" and the application's switch
// for shader use ("-noShaders"). The application object installs one for as long as it exists.
// The library also serves programs that have none (tools, tests): it then uses stand-ins of its
// own without a word, as that is a way of using it, not a missing installation.
#pragma once

#include "core/LinkSlot.h"

class Principis;

class LibraryHost {
 public:
  virtual ~LibraryHost() = default;
  // The application object; not owned.
  virtual Principis* application() = 0;
  // The application's own "no shaders" flag, so that either side sees the other's change.
  virtual bool shadersDisabled() const = 0;
  virtual void setShadersDisabled(bool disabled) = 0;

  static LinkSlot<LibraryHost> link;
};
