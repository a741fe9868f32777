// A widget that draws its own content with OpenGL between the compositor's ranges: the game view,
// item, model and colour displays. The compositor hands it the colour inherited from its
// ancestors, which its own drawing applies.
#pragma once

#include "geometry/Vertex.h"
#include "gui/Widget.h"

class OpenGLWidget : public Widget {
 public:
  // Written by the compositor every time it composes the widget.
  Vertex<4, float> inheritedColor{0.0f, 0.0f, 0.0f, 0.0f};

  explicit OpenGLWidget(Widget* parent);
  ~OpenGLWidget() override;

  bool isOpenGLWidget() override;
};
