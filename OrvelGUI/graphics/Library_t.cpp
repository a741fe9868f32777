/*
 * Keeps resourceLibrary pointing at the most recently built library until that one is destroyed.
 */
#include "graphics/Library_t.h"

Library_t* resourceLibrary = nullptr;

Library_t::Library_t() { resourceLibrary = this; }

Library_t::~Library_t() {
  if (resourceLibrary == this) resourceLibrary = nullptr;
}
