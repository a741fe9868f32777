/*
 * Checks that an LLDisplayList records drawing without showing it, replays it on call, keeps its
 * GL list name when recompiled, and gives the name back on release, after which begin and end make
 * a new list. Each test draws into a black 64 by 64 back buffer with identity matrices, and
 * centreIsRed reads its middle pixel.
 */
#include <gtest/gtest.h>

#include "geometry/LLDisplayList.h"
#include "support/GLTestContext.h"

namespace {

bool centreIsRed() {
  unsigned char rgba[4] = {0, 0, 0, 0};
  // glFinish makes the read wait for every queued draw, so a list that was just called shows in
  // the pixel.
  glFinish();
  glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[0] > 200 && rgba[1] < 50;
}

void fullScreenQuad(float red, float green) {
  glColor4f(red, green, 0, 1);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
}

class DisplayListTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

TEST_F(DisplayListTest, RecordsOnceAndReplaysOnCall) {
  LLDisplayList list;
  EXPECT_EQ(list.getName(), 0u);
  list.begin();
  fullScreenQuad(1, 0);
  list.end();
  const GLuint name = list.getName();
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(glIsList(name));
  EXPECT_FALSE(centreIsRed()) << "compiling draws nothing";
  list.call();
  EXPECT_TRUE(centreIsRed());

  list.begin();
  fullScreenQuad(0, 1);
  list.end();
  EXPECT_EQ(list.getName(), name) << "recompiling keeps the name";
  list.call();
  EXPECT_FALSE(centreIsRed());
}

TEST_F(DisplayListTest, ReleaseGivesTheNameBack) {
  LLDisplayList never;
  // Releasing a list that was never compiled leaves its name at zero.
  never.releaseGLResources();
  EXPECT_EQ(never.getName(), 0u);

  LLDisplayList list;
  list.begin();
  fullScreenQuad(1, 0);
  list.end();
  const GLuint name = list.getName();
  list.releaseGLResources();
  EXPECT_EQ(list.getName(), 0u);
  EXPECT_FALSE(glIsList(name));
  list.call();
  EXPECT_FALSE(centreIsRed()) << "a released list draws nothing";
  list.begin();
  fullScreenQuad(1, 0);
  list.end();
  EXPECT_NE(list.getName(), 0u);
  list.call();
  EXPECT_TRUE(centreIsRed());
}

}  // namespace
