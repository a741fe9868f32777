// One OpenGL display list: the commands issued between begin and end are compiled into it and
// call replays them. A ResourceWrapper so that it is released with the other GPU resources; it
// has no saved form.
#pragma once

#include <GL/glew.h>

#include "core/ResourceWrapper.h"

class LLDisplayList : public ResourceWrapper {
 public:
  LLDisplayList() = default;
  // Gives the list back to OpenGL if the owner has not released it already.
  ~LLDisplayList() override;

  LLDisplayList(const LLDisplayList&) = delete;
  LLDisplayList& operator=(const LLDisplayList&) = delete;

  // Starts compiling; the first begin obtains the list name, later ones recompile the same list.
  void begin();
  void end();
  void call();
  void releaseGLResources() override;

  GLuint getName() const { return name; }

 private:
  GLuint name = 0;
};
