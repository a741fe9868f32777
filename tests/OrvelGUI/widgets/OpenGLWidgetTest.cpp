// The arithmetic of an own-drawing widget's viewport and clip planes, without OpenGL.
#include <gtest/gtest.h>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "widgets/OpenGLWidget.h"

namespace {

class OpenGLWidgetTest : public GuiFixture {};

TEST_F(OpenGLWidgetTest, ANewWidgetUsesTheApplicationsPlanesAndAWholeViewport) {
  OpenGLWidget* view = new OpenGLWidget(nullptr);
  EXPECT_TRUE(view->isOpenGLWidget());
  EXPECT_FLOAT_EQ(view->fieldOfView, 45.0f);
  EXPECT_TRUE((view->viewportAdjust == Vertex<4, float>(0, 0, 0, 0)));
  EXPECT_TRUE((view->composedColor == Vertex<4, float>(0, 0, 0, 0)));
  // chooseClipPlanes writes the widget's own near and far planes into n and f only when both are
  // set, otherwise the two values it is passed.
  float n = 0, f = 0;
  view->chooseClipPlanes(0.1f, 1000.0f, n, f);
  EXPECT_FLOAT_EQ(n, 0.1f);
  EXPECT_FLOAT_EQ(f, 1000.0f);
  // One plane alone is not enough: both come from the application.
  view->nearPlane = 0.01f;
  view->chooseClipPlanes(0.1f, 1000.0f, n, f);
  EXPECT_FLOAT_EQ(n, 0.1f);
  EXPECT_FLOAT_EQ(f, 1000.0f);
  view->farPlane = 10.0f;
  view->chooseClipPlanes(0.1f, 1000.0f, n, f);
  EXPECT_FLOAT_EQ(n, 0.01f);
  EXPECT_FLOAT_EQ(f, 10.0f);
}

TEST_F(OpenGLWidgetTest, TheViewportGainsOnePixelAcrossAndTwoUp) {
  // viewportBetween truncates the start corner and adds 1 across and 2 up before truncating the
  // size: 0 + 1 gives width 1 and 0 + 2 gives height 2.
  const OpenGLWidget::Viewport empty = OpenGLWidget::viewportBetween(30.7, 20.2, 30.7, 20.2);
  EXPECT_EQ(empty.x, 30);
  EXPECT_EQ(empty.y, 20);
  EXPECT_EQ(empty.width, 1) << "a widget of no size still gets a viewport";
  EXPECT_EQ(empty.height, 2);
  // 109.5 - 10 + 1 = 100.5 and 53.5 - 5 + 2 = 50.5 truncate to 100 by 50, while the aspect keeps
  // the unrounded 100.5 / 50.5.
  const OpenGLWidget::Viewport v = OpenGLWidget::viewportBetween(10, 5, 109.5, 53.5);
  EXPECT_EQ(v.width, 100);
  EXPECT_EQ(v.height, 50);
  EXPECT_FLOAT_EQ(v.aspect, 100.5f / 50.5f) << "the aspect ratio before truncation";
}

TEST_F(OpenGLWidgetTest, TheCompositorHandsOverTheColourOfItsAncestors) {
  Widget* window = new Widget(nullptr);
  window->setDimensions(10, 10, 1);
  window->setFamilyColor(0.5f, 1, 1, 0.25f);
  OpenGLWidget* view = new OpenGLWidget(window);
  view->setDimensions(5, 5, 1);
  // Compositing hands the child the window's family colour, red 0.5 and alpha 0.25, as its
  // composedColor.
  compositor->composite();
  EXPECT_FLOAT_EQ(view->composedColor[0], 0.5f);
  EXPECT_FLOAT_EQ(view->composedColor[3], 0.25f);
}

}  // namespace
