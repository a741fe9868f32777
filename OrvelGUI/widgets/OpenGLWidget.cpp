/*
 * Gives a subclass a private GL drawing space. beginGLDrawing applies the widget's placement,
 * projects its corners to window pixels, narrows the viewport there, and loads an orthographic or
 * perspective projection. endGLDrawing pops everything beginGLDrawing pushed, so the two must be
 * called in pairs. restoreGUIState rebinds the atlases and turns depth testing off before the GUI
 * draws on.
 */
#include "widgets/OpenGLWidget.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"

OpenGLWidget::OpenGLWidget(Widget* parent) : Widget(parent) {}

OpenGLWidget::~OpenGLWidget() = default;

bool OpenGLWidget::isOpenGLWidget() { return true; }

void OpenGLWidget::setInheritedColor(const Vertex<4, float>& color) { composedColor = color; }

void OpenGLWidget::applyTransformation() {
  // The placement is row-major with the translation in elements 3, 7 and 11; OpenGL reads
  // column-major, so it is handed over transposed.
  const float* m = globalTransform.matrix;
  GLfloat columnMajor[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) columnMajor[c * 4 + r] = m[r * 4 + c];
  glMultMatrixf(columnMajor);
  glTranslatef(getWidth() * 0.5f, getHeight() * 0.5f, 0.0f);
  glScalef(1.0f, -1.0f, 1.0f);
}

OpenGLWidget::Viewport OpenGLWidget::viewportBetween(double x0, double y0, double x2, double y2) {
  Viewport v;
  v.x = static_cast<int>(x0);
  v.y = static_cast<int>(y0);
  // One pixel more across and two more up, so that the rectangle's last row and column are inside.
  const float width = 1.0f + static_cast<float>(x2 - x0);
  const float height = 2.0f + static_cast<float>(y2 - y0);
  // For example, corners at x 10 and 109.5 give a width of 100.5, truncated to 100, while the
  // aspect keeps 100.5 over the height.
  v.width = static_cast<int>(width);
  v.height = static_cast<int>(height);
  v.aspect = width / height;
  return v;
}

void OpenGLWidget::chooseClipPlanes(float fallbackNear, float fallbackFar, float& nearOut,
                                    float& farOut) const {
  // Both or neither: a widget that sets only one plane keeps the application's pair.
  if (nearPlane > 0 && farPlane > 0) {
    nearOut = nearPlane;
    farOut = farPlane;
  } else {
    nearOut = fallbackNear;
    farOut = fallbackFar;
  }
}

void OpenGLWidget::beginGLDrawing(bool orthographic) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  applyTransformation();

  const float width = getWidth();
  const float height = getHeight();
  // viewportAdjust shrinks the rectangle by its third and fourth elements and shifts its centre by
  // the first two; all zeros give the whole widget.
  const float w = width - viewportAdjust[3];
  const float h = height - viewportAdjust[2];
  const float cx = viewportAdjust[0];
  const float cy = viewportAdjust[1];
  const double corners[4][2] = {
      {cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}, {cx - w / 2, cy + h / 2}};

  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double window[4][3] = {};
  for (int i = 0; i < 4; ++i)
    gluProject(corners[i][0], corners[i][1], 0.0, modelview, projection, viewport, &window[i][0],
               &window[i][1], &window[i][2]);

  // Saving the viewport bit lets endGLDrawing's glPopAttrib restore the GUI's viewport.
  glPushAttrib(GL_VIEWPORT_BIT);
  const Viewport v = viewportBetween(window[0][0], window[0][1], window[2][0], window[2][1]);
  glViewport(v.x, v.y, v.width, v.height);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (orthographic) {
    // The orthographic form spans the whole widget in GUI units, even when viewportAdjust has
    // narrowed the viewport.
    gluOrtho2D(-width / 2, width / 2, -height / 2, height / 2);
  } else {
    float zNear = 0.1f;
    float zFar = 1000.0f;
    // Without a conflux, the 0.1 and 1000 defaults are the fallback pair.
    chooseClipPlanes(conflux ? conflux->nearPlane : zNear, conflux ? conflux->farPlane : zFar, zNear, zFar);
    gluPerspective(fieldOfView, v.aspect, zNear, zFar);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void OpenGLWidget::restoreGUIState() {
  glDisable(GL_DEPTH_TEST);
  // The default text format's font atlas goes on unit 2, the extra block on unit 1 and the widget
  // atlas on unit 0.
  const TextFormat defaults(true);
  if (defaults.typeface != nullptr && defaults.typeface->fontTextureBlock != nullptr)
    defaults.typeface->fontTextureBlock->bindToUnit2();
  if (compositor != nullptr) {
    if (TextureBlock* extra = compositor->getExtraTextureBlock()) extra->bindToUnit1();
    if (TextureBlock* widgets = compositor->getWidgetTextureBlock()) widgets->bindToUnit0();
  }
}

void OpenGLWidget::endGLDrawing() {
  // Pops in the reverse order of beginGLDrawing's pushes and ends in modelview mode.
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}
