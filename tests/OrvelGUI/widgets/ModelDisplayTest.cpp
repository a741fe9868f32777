// The model display without OpenGL: its scale and centre, its camera and the keys it feeds it.
#include <gtest/gtest.h>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "graphics/Bone.h"
#include "graphics/Skeleton.h"
#include "gui/WorldCamera.h"
#include "widgets/ModelDisplayWidget.h"

namespace {

class ModelDisplayTest : public GuiFixture {};

TEST_F(ModelDisplayTest, ScaleFollowsTheCameraDistanceWithAFloor) {
  struct Case {
    float z, scale;
  } cases[] = {{10, 1}, {0, 0.1f}, {-1, 0.1f}, {1, 0.1f}, {20, 2}, {-20, 2}, {0.5f, 0.1f}};
  // scaleFor is the distance over 10 with a floor of 0.1: 10 gives 1, 20 and -20 give 2, and 0.5
  // would give 0.05, so it is raised to 0.1.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ModelDisplayWidget::scaleFor(c.z), c.scale) << "z " << c.z;
}

TEST_F(ModelDisplayTest, TheViewCentresOnTheMiddlesOfTheBones) {
  EXPECT_TRUE((ModelDisplayWidget::skeletonCentre(nullptr) == Vertex<3, float>(0, 0, 0)));
  Skeleton skeleton;
  EXPECT_TRUE((ModelDisplayWidget::skeletonCentre(&skeleton) == Vertex<3, float>(0, 0, 0)))
      << "no bones: the origin";
  Bone* a = new Bone();
  a->position = Vertex<3, float>(0, 0, 0);
  a->direction = Vertex<3, float>(1, 0, 0);
  a->length = 4;
  Bone* b = new Bone();
  b->position = Vertex<3, float>(0, 2, 0);
  b->direction = Vertex<3, float>(0, 0, 1);
  b->length = 2;
  skeleton.bones = {a, b};
  // The centre is the mean of the bone midpoints, position plus half of length times direction: a
  // at (2, 0, 0), b at (0, 2, 1), mean (1, 1, 0.5).
  const Vertex<3, float> centre = ModelDisplayWidget::skeletonCentre(&skeleton);
  EXPECT_FLOAT_EQ(centre[0], 1.0f);
  EXPECT_FLOAT_EQ(centre[1], 1.0f);
  EXPECT_FLOAT_EQ(centre[2], 0.5f);
}

TEST_F(ModelDisplayTest, ANewDisplayOwnsACameraTenUnitsOutAndFeedsItKeys) {
  // The cast selects the constructor overload that takes an OrvelModel pointer.
  ModelDisplayWidget* view = new ModelDisplayWidget(nullptr, static_cast<OrvelModel*>(nullptr));
  ASSERT_NE(view->camera, nullptr);
  EXPECT_FLOAT_EQ(view->camera->translation[2], 10.0f);
  EXPECT_TRUE(view->hasDrawingFlag(DoubleSegmented));
  EXPECT_TRUE(view->isOpenGLWidget());
  // Each keyPressed call gets its own copy of the same unbound 'q' press.
  InputEvent unbound = keyEvent(KeyPress, 'q');
  InputEvent probe = unbound;
  EXPECT_EQ(view->keyPressed(unbound), view->camera->keyPressed(probe)) << "the camera's answer";

  WorldCamera* camera = view->camera;
  view->die();
  EXPECT_TRUE(app->pendingDeletions.count(camera)) << "the camera dies with the widget";
}

}  // namespace
