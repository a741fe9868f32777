/*
 * Wraps one display list name, where 0 means none: call does nothing before the first begin or
 * after a release, and releasing twice is harmless.
 */
#include "geometry/LLDisplayList.h"

LLDisplayList::~LLDisplayList() { LLDisplayList::releaseGLResources(); }

void LLDisplayList::begin() {
  if (name == 0) name = glGenLists(1);
  glNewList(name, GL_COMPILE);
}

void LLDisplayList::end() { glEndList(); }

void LLDisplayList::call() {
  if (name != 0) glCallList(name);
}

void LLDisplayList::releaseGLResources() {
  if (name == 0) return;
  glDeleteLists(name, 1);
  name = 0;
}
