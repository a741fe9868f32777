/*
 * Out-of-line wrappers that pass vectors to immediate-mode calls, a fixed-pipeline setup of light
 * 0 and its material, and an extension test that screens the name, fetches GL_EXTENSIONS and
 * searches it word by word.
 */
#include "geometry/OrvelGL.h"

#include <GL/glew.h>

#include <cstring>

void emitColor(const Vertex<4, float>& color) { glColor4fv(color.data()); }

void emitNormal(const Vertex<3, float>& normal) { glNormal3fv(normal.data()); }

void emitTexCoord(const Vertex<2, float>& coord) { glTexCoord2fv(coord.data()); }

void emitVertex(const Vertex<3, float>& position) { glVertex3fv(position.data()); }

void emitVertex(float x, float y, float z) {
  const float p[3] = {x, y, z};
  glVertex3fv(p);
}

namespace {
// An empty name would match at the start of any list, and a name with a blank could span two
// entries.
bool isAcceptableName(const char* name) { return name && *name && !std::strchr(name, ' '); }
}  // namespace

bool extensionListContains(const char* list, const char* name) {
  if (!isAcceptableName(name) || !list) return false;
  const size_t len = std::strlen(name);
  const char* start = list;
  for (;;) {
    // Example: list "GL_A_x GL_A", name "GL_A": the hit at 0 is followed by '_', so the search
    // resumes, and the hit at 7 follows a blank and ends at '\0'.
    const char* hit = std::strstr(start, name);
    if (!hit) return false;
    // hit == list is tested first, so hit[-1] never reads before the buffer.
    const bool startsWord = hit == list || hit[-1] == ' ';
    const char after = hit[len];
    if (startsWord && (after == ' ' || after == '\0')) return true;
    // A rejected hit inside a longer name: the real word may follow further on.
    start = hit + len;
  }
}

void setUpStandardLight(const float position[4]) {
  const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
  const GLfloat diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
  const GLfloat specular[] = {0.35f, 0.35f, 0.35f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  const GLfloat materialSpecular[] = {0.5f, 0.5f, 0.5f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
}

bool isExtensionSupported(const char* name) {
  if (!isAcceptableName(name)) return false;
  // glGetString is a plain GL 1.1 entry point; it answers null without a current context.
  const GLubyte* list = glGetString(GL_EXTENSIONS);
  return extensionListContains(reinterpret_cast<const char*>(list), name);
}
