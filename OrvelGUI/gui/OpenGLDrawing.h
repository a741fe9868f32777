// OpenGLDrawing: what the compositor knows of a widget that draws its own content with OpenGL
// between the compositor's ranges. Such a widget answers true to Widget::isOpenGLWidget and
// implements this interface; the widget library provides the concrete kind.
#pragma once

#include "geometry/Vertex.h"

class OpenGLDrawing {
 public:
  virtual ~OpenGLDrawing() = default;

  // The colour the compositor computed for the widget from its ancestors, given every time it
  // composes the widget; the widget's own drawing multiplies its colours by it.
  virtual void setInheritedColor(const Vertex<4, float>& color) = 0;
};
