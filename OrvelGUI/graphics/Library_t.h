// The program's one resource library, reached through resourceLibrary: it owns the widget-texture,
// font and shader components and lives until the process ends.
#pragma once

#include "graphics/LibraryBase_t.h"
#include "graphics/ShaderProgramComponent.h"

class Library_t : public LibraryBase_t {
 public:
  Library_t();
  ~Library_t() override;

  ShaderProgramComponent shaderProgramComponent;
};

extern Library_t* resourceLibrary;
