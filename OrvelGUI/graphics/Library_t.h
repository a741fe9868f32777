// The program's one resource library, reached through resourceLibrary: it owns the widget-texture,
// font and shader components and lives until the process ends.
#pragma once

#include "graphics/FontComponent.h"
#include "graphics/LibraryBase_t.h"
#include "graphics/ShaderProgramComponent.h"
#include "graphics/WidgetTexturesComponent.h"

class Library_t : public LibraryBase_t {
 public:
  Library_t();
  ~Library_t() override;

  // Built in this order, which is the order in which they answer "register components".
  WidgetTexturesComponent widgetTexturesComponent;
  FontComponent fontComponent;
  ShaderProgramComponent shaderProgramComponent;
};

extern Library_t* resourceLibrary;
