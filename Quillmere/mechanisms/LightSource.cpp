/*
 * Sets one OpenGL fixed-function light and the front-face material from the fields, and draws a
 * flat red cube at the light's position. apply must run while the matrix the position is given in
 * is current, because OpenGL transforms a light position by the modelview matrix when it is set.
 */
#include "mechanisms/LightSource.h"

#include <GL/glew.h>

#include "graphics/Texture.h"

namespace Quillmere {

LightSource::LightSource(int index) : lightIndex(index) {}

void LightSource::apply() {
  // lightIndex must stay within the lights the context supports.
  const GLenum light = GLenum(GL_LIGHT0 + lightIndex);
  glLightfv(light, GL_AMBIENT, ambient);
  glLightfv(light, GL_DIFFUSE, diffuse);
  glLightfv(light, GL_SPECULAR, specular);
  glLightfv(light, GL_POSITION, lightPosition);
  glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
  glMateriali(GL_FRONT, GL_SHININESS, shininess);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
}

void LightSource::drawMarker(float s) {
  // Texture's own record of the unit 0 binding is kept and bound again at the end, since the cube
  // is drawn with no texture.
  const GLuint kept = Texture::boundTextureIds[0];
  glBindTexture(GL_TEXTURE_2D, 0);
  glTexCoord2f(-1, -1);
  glColor4f(0.7f, 0.1f, 0.1f, 1.0f);
  // Example: s = 0.2 gives a cube reaching from 0.1 below to 0.1 above the position on each axis.
  const float h = s / 2;
  const float x0 = lightPosition[0] - h, x1 = lightPosition[0] + h;
  const float y0 = lightPosition[1] - h, y1 = lightPosition[1] + h;
  const float z0 = lightPosition[2] - h, z1 = lightPosition[2] + h;
  glBegin(GL_QUADS);
  // Bottom, top, low y, high y, high x, low x; each wound to face out of the cube.
  glNormal3f(0, 0, -1);
  glVertex3f(x0, y0, z0), glVertex3f(x0, y1, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y0, z0);
  glNormal3f(0, 0, 1);
  glVertex3f(x0, y0, z1), glVertex3f(x1, y0, z1), glVertex3f(x1, y1, z1), glVertex3f(x0, y1, z1);
  glNormal3f(0, -1, 0);
  glVertex3f(x0, y0, z0), glVertex3f(x1, y0, z0), glVertex3f(x1, y0, z1), glVertex3f(x0, y0, z1);
  glNormal3f(0, 1, 0);
  glVertex3f(x0, y1, z0), glVertex3f(x0, y1, z1), glVertex3f(x1, y1, z1), glVertex3f(x1, y1, z0);
  glNormal3f(1, 0, 0);
  glVertex3f(x1, y0, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y1, z1), glVertex3f(x1, y0, z1);
  glNormal3f(-1, 0, 0);
  glVertex3f(x0, y0, z0), glVertex3f(x0, y0, z1), glVertex3f(x0, y1, z1), glVertex3f(x0, y1, z0);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, kept);
}

}  // namespace Quillmere
