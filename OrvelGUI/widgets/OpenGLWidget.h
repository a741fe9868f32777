// A widget that draws its own content with OpenGL between the compositor's ranges: the game view,
// item, model and colour displays. It narrows the viewport to its own rectangle and sets up an
// orthographic or perspective projection there, so a subclass draws as if it owned a window.
#pragma once

#include "geometry/Vertex.h"
#include "gui/OpenGLDrawing.h"
#include "gui/Widget.h"

class OpenGLWidget : public Widget, public OpenGLDrawing {
 public:
  // Clipping distances of the perspective form; unless both are above 0 the application's are used.
  float nearPlane = -1.0f;
  float farPlane = -1.0f;
  // The colour the compositor computed for the widget from its ancestors, written every time it
  // composes the widget; own drawing multiplies its colours by it to fade and tint with its window.
  Vertex<4, float> composedColor{0.0f, 0.0f, 0.0f, 0.0f};
  // The compositor's name for the same colour.
  Vertex<4, float>& inheritedColor = composedColor;
  // Centre offset x, centre offset y, height reduction, width reduction of the viewport rectangle.
  Vertex<4, float> viewportAdjust{0.0f, 0.0f, 0.0f, 0.0f};
  // Vertical field of view of the perspective form, in degrees.
  float fieldOfView = 45.0f;

  explicit OpenGLWidget(Widget* parent);
  ~OpenGLWidget() override;

  bool isOpenGLWidget() override;
  void setInheritedColor(const Vertex<4, float>& color) override;

  // Multiplies the modelview matrix by the widget's last composed placement, then moves the origin
  // to the widget's centre with y pointing up, in GUI units.
  virtual void applyTransformation();
  // Pushes the modelview and projection matrices and the viewport, narrows the viewport to the
  // widget and loads the projection; leaves an identity modelview matrix current.
  virtual void beginGLDrawing(bool orthographic);
  // Turns depth testing off and binds the three atlases the GUI shader reads, as the compositor
  // does before its batches.
  virtual void restoreGUIState();
  // Pops what beginGLDrawing pushed; the matrix mode is left at modelview.
  virtual void endGLDrawing();

  // The viewport beginGLDrawing chooses from the window coordinates of the rectangle's first and
  // third corners, with the aspect ratio before truncation.
  struct Viewport {
    int x, y, width, height;
    float aspect;
  };
  static Viewport viewportBetween(double x0, double y0, double x2, double y2);
  // The near and far planes the perspective form uses: the widget's when both are above 0,
  // else the given fallback pair.
  void chooseClipPlanes(float fallbackNear, float fallbackFar, float& nearOut, float& farOut) const;
};
