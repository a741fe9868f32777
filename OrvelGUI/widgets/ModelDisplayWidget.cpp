/*
 * Draws one model into the widget's own rectangle. customDraw narrows the viewport to the widget
 * and loads a 45-degree perspective. It draws a grid, then the model turned and scaled by the
 * owned camera, and afterwards restores the viewport, projection, shader, atlases and GL switches
 * the GUI expects. Key events go to the camera, whose rotation and z translation are read on every
 * draw. The camera is given up through die(): when the widget dies, or in the destructor if it
 * never did.
 */
#include "widgets/ModelDisplayWidget.h"

#include "geometry/OrvelGL.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "geometry/LLVertexArray.h"
#include "graphics/Bone.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelAbstractModel.h"
#include "graphics/OrvelModel.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Skeleton.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/WorldCamera.h"

namespace {

// Null, and so fixed-function drawing, when the resource library is missing or not yet
// initialised, or when the application runs without shaders.
OrvelShaderProgram* shaderNamed(const char* name) {
  if (resourceLibrary == nullptr || !resourceLibrary->shaderProgramComponent.initialized) return nullptr;
  if (conflux != nullptr && conflux->noShaders) return nullptr;
  return resourceLibrary->shaderProgramComponent.get(name);
}

}  // namespace

ModelDisplayWidget::ModelDisplayWidget(Widget* parent, OrvelModel* shown)
    : OpenGLWidget(parent), model(shown) {
  setUp();
}

ModelDisplayWidget::ModelDisplayWidget(Widget* parent, OrvelAbstractModel* shown)
    : OpenGLWidget(parent), abstractModel(shown) {
  setUp();
}

// The camera starts 10 units out, which scaleFor turns into a scale of exactly 1.
void ModelDisplayWidget::setUp() {
  camera = new WorldCamera();
  camera->translation[2] = 10.0f;
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
}

ModelDisplayWidget::~ModelDisplayWidget() {
  // Deleted without dying first (at shutdown): the camera still goes the deferred way.
  if (camera != nullptr) camera->die();
}

// Clearing the pointer keeps the destructor from making the camera die a second time.
void ModelDisplayWidget::die() {
  if (camera != nullptr) {
    camera->die();
    camera = nullptr;
  }
  OpenGLWidget::die();
}

// Without a camera the key is not handled and passes on.
bool ModelDisplayWidget::keyPressed(InputEvent& event) {
  return camera != nullptr && camera->keyPressed(event);
}
bool ModelDisplayWidget::keyReleased(InputEvent& event) {
  return camera != nullptr && camera->keyReleased(event);
}

// For example, a z translation of 10 or -10 gives 1.0, 30 gives 3.0, and anything within 1 of zero
// gives the floor of 0.1.
float ModelDisplayWidget::scaleFor(float zTranslation) {
  return std::max(0.1f, std::fabs(zTranslation) * 0.1f);
}

Vertex<3, float> ModelDisplayWidget::skeletonCentre(const Skeleton* skeleton) {
  Vertex<3, float> sum(0, 0, 0);
  if (skeleton == nullptr || skeleton->bones.empty()) return sum;
  // Each bone's middle is its start plus half its length along its direction; a single bone at the
  // origin pointing along x with length 2 gives a centre of (1, 0, 0).
  for (const Bone* bone : skeleton->bones) sum += bone->position + bone->direction * (bone->length * 0.5f);
  return sum * (1.0f / static_cast<float>(skeleton->bones.size()));
}

void ModelDisplayWidget::setUpLighting() {
  const GLfloat position[] = {0, 100, 0, 0};
  setUpStandardLight(position);
}

void ModelDisplayWidget::drawGrid() {
  const GLfloat white[] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, white);
  glLineWidth(2);
  glColor4f(0.7f, 0.7f, 0.7f, 1);
  glNormal3f(0, 0, 1);
  // Untextured in the shaders' convention.
  glTexCoord2f(-1, -1);
  const float z = -10;
  glBegin(GL_LINES);
  glVertex3f(-50, -50, z);
  glVertex3f(-50, 50, z);
  glVertex3f(-50, -50, z);
  glVertex3f(50, -50, z);
  // The two -50 lines are drawn before the loop, so each axis gets 101 lines one unit apart, from
  // -50 to 50.
  for (int v = -49; v <= 50; ++v) {
    glVertex3f(static_cast<float>(v), -50, z);
    glVertex3f(static_cast<float>(v), 50, z);
    glVertex3f(-50, static_cast<float>(v), z);
    glVertex3f(50, static_cast<float>(v), z);
  }
  glEnd();
}

void ModelDisplayWidget::customDraw() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  applyTransformation();

  const double w = getWidth(), h = getHeight();
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The widget's corners around its centre, in the GUI units that applyTransformation sets up;
  // corners 0 and 2 give the viewport's origin and size.
  const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  double window[4][3] = {};
  for (int i = 0; i < 4; ++i)
    gluProject(corners[i][0], corners[i][1], 0, modelview, projection, viewport, &window[i][0], &window[i][1],
               &window[i][2]);
  const int vx = static_cast<int>(window[0][0]);
  const int vy = static_cast<int>(window[0][1]);
  const int vw = static_cast<int>(window[2][0] - window[0][0]);
  const int vh = static_cast<int>(window[2][1] - window[0][1]);
  glViewport(vx, vy, vw, vh);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float zNear = conflux != nullptr ? conflux->nearPlane : 0.1f;
  const float zFar = conflux != nullptr ? conflux->farPlane : 1000.0f;
  // A widget squeezed to no pixels still gets a finite projection.
  gluPerspective(45, vh > 0 ? static_cast<double>(vw) / vh : 1.0, zNear, zFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Together with the grid's z of -10, this puts the grid 30 units before the eye, behind the
  // model at 5.
  glTranslatef(0, 0, -20);

  OrvelShaderProgram* standard = shaderNamed("standard shader");
  if (standard != nullptr && conflux != nullptr) {
    conflux->pushShader(standard);
    standard->bind();
    standard->setUniform("useBounds", 0);
    standard->setUniform("tex0", 0);
    standard->setUniform("tex1", 1);
  }

  drawGrid();
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  // Pops back to the GUI's modelview matrix from before the draw; the model then gets a fresh
  // identity matrix of its own.
  glPopMatrix();

  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, 0, -5);
  setUpLighting();
  if (camera != nullptr) {
    glRotatef(camera->rotation[0], 1, 0, 0);
    glRotatef(camera->rotation[1], 0, 1, 0);
    glRotatef(camera->rotation[2], 0, 0, 1);
    const float scale = scaleFor(camera->translation[2]);
    glScalef(scale, scale, scale);
  }
  if (abstractModel != nullptr) {
    const Vertex<3, float> centre = skeletonCentre(abstractModel->skeleton);
    // Centres the posed mesh on its skeleton, so the camera turns it about that point.
    glTranslatef(-centre[0], -centre[1], -centre[2]);
    abstractModel->draw(true, false, false);
  } else if (model != nullptr) {
    model->draw();
  }
  glPopMatrix();

  glEnable(GL_NORMALIZE);
  LLVertexArray::unbind();
  if (compositor != nullptr) {
    if (TextureBlock* extra = compositor->getExtraTextureBlock()) extra->bindToUnit1();
    if (TextureBlock* widgets = compositor->getWidgetTextureBlock()) widgets->bindToUnit0();
  }
  glDisable(GL_DEPTH_TEST);
  // The GUI goes on drawing after this widget; without shaders it would be lit too.
  glDisable(GL_LIGHTING);

  // Puts back the viewport and projection read on entry; the projection was overwritten, not
  // pushed, so it is reloaded from the saved copy.
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMultMatrixd(projection);
  glMatrixMode(GL_MODELVIEW);

  if (standard != nullptr && conflux != nullptr) {
    // Returns to the shader that was current before, and sets the GUI shader's samplers and bounds
    // switch back to what the GUI draws with.
    conflux->popShader();
    conflux->applyShader();
    if (OrvelShaderProgram* gui = shaderNamed("windowing system shader")) {
      gui->setUniform("tex0", 0);
      gui->setUniform("tex1", 1);
      gui->setUniform("useBounds", 0);
    }
  }
}
