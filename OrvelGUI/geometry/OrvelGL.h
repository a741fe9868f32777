// Thin out-of-line helpers for OpenGL's immediate mode and the test for an OpenGL extension by name.
// The emit functions belong between the caller's glBegin and glEnd; all of these run on the main
// thread with the context current.
#pragma once

#include "geometry/Vertex.h"

void emitColor(const Vertex<4, float>& color);
void emitNormal(const Vertex<3, float>& normal);
void emitTexCoord(const Vertex<2, float>& coord);
void emitVertex(const Vertex<3, float>& position);
void emitVertex(float x, float y, float z);

// The one light of the fixed pipeline as the program and its model views use it: soft grey ambient,
// diffuse and specular parts, colour-tracking materials with a small shine. `position` is the light's
// homogeneous position (w 0 for a direction).
void setUpStandardLight(const float position[4]);

// Whether the current context lists the extension as a whole blank-separated word. A name that is
// empty or holds a blank is refused without asking OpenGL; without a context the answer is false.
bool isExtensionSupported(const char* name);

// The word search of isExtensionSupported over a given list (null counts as empty).
bool extensionListContains(const char* list, const char* name);
