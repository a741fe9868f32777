// The application object's OpenGL set-up and projection, on a hidden window of the test display.
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gui/Conflux_t.h"
#include "support/SkipOutsideCI.h"

namespace {

// Fixture: each test starts SDL video on the X11 driver, makes a hidden window with a current
// OpenGL 2.1 compatibility context, and only then creates a fresh Conflux_t.
class ConfluxGL : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL_HINT_OVERRIDE makes this choice win over any SDL_VIDEODRIVER value already set in the
    // environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // When SDL cannot start video, the test goes through ORVEL_SKIP_OUTSIDE_CI with SDL's error
    // text.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) ORVEL_SKIP_OUTSIDE_CI("no display: " << SDL_GetError());
    // The compatibility profile at 2.1 is needed because the tests query fixed-function state
    // (alpha test, lights, material) that core profiles do not have. The attributes must be set
    // before the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Hidden, so nothing shows on the display; 64x64 is enough because pixel() reads only the
    // corner pixel.
    window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    app = new Conflux_t();
  }
  // Reverse order of SetUp. When an ASSERT in SetUp failed, app is still nullptr and the null
  // checks skip whatever was never made.
  void TearDown() override {
    delete app;
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  // Reads the bottom-left pixel and packs it as 0xRRGGBB, dropping alpha; pure red (255, 0, 0)
  // gives 0xff0000.
  static uint32_t pixel() {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
  }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Conflux_t* app = nullptr;
};

// The red clear marks the buffer: draw() before initGL() must leave it red, and after initGL() it
// must clear to clearColor's blue, 0x0000ff.
TEST_F(ConfluxGL, DrawClearsOnlyOnceOpenGLIsSetUp) {
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  app->clearColor = Vertex<4, float>(0.0f, 0.0f, 1.0f, 1.0f);
  app->draw();
  EXPECT_EQ(pixel(), 0xff0000u);
  app->initGL();
  EXPECT_TRUE(app->glReady);
  app->draw();
  EXPECT_EQ(pixel(), 0x0000ffu);
}

// The final glGetError check makes sure that neither initGL nor these queries raised a GL error.
TEST_F(ConfluxGL, InitGLLeavesTheFixedStateTheGUIRelieson) {
  app->initGL();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  GLfloat alphaRef = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
  EXPECT_NEAR(alphaRef, 0.001f, 1e-6f);
  GLfloat diffuse[4] = {};
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[0], 0.6f);
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 20.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConfluxGL, ReshapeKeepsTheViewportAndPerspectiveOpenGLReports) {
  app->initGL();
  app->reshape(800, 600);
  EXPECT_FLOAT_EQ(app->windowWidth, 800);
  EXPECT_FLOAT_EQ(app->windowHeight, 600);
  EXPECT_EQ(app->viewport[2], 800);
  EXPECT_EQ(app->viewport[3], 600);
  // Cotangent of half of a 45° field of view, about 2.4142. Element 5 is f, and element 0 is f
  // divided by the aspect: 2.4142 * 600 / 800 ≈ 1.8107.
  const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
  EXPECT_NEAR(app->projectionMatrix[5], f, 1e-5);
  EXPECT_NEAR(app->projectionMatrix[0], f * 600.0 / 800.0, 1e-5);
  const double n = 0.1, far = 1000.0;
  // (1000.1) / (-999.9) ≈ -1.0002, from the near and far planes of 0.1 and 1000.
  EXPECT_NEAR(app->projectionMatrix[10], (far + n) / (n - far), 1e-5);

  // A zero height keeps the window's height but draws into one row.
  app->reshape(640, 0);
  // windowHeight keeps the 0 it was given, while the viewport uses a height of 1. The aspect
  // becomes 640 / 1, so element 0 is 2.4142 / 640 ≈ 0.00377.
  EXPECT_FLOAT_EQ(app->windowHeight, 0);
  EXPECT_EQ(app->viewport[2], 640);
  EXPECT_EQ(app->viewport[3], 1);
  EXPECT_NEAR(app->projectionMatrix[0], f / 640.0, 1e-7);
}

}  // namespace
