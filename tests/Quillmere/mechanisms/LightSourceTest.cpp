// The fixed-function light read back from OpenGL after apply, and the marker cube's pixels.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "graphics/Texture.h"
#include "mechanisms/LightSource.h"
#include "support/GLTestContext.h"

using Quillmere::LightSource;

namespace {

// The viewport is side by side pixels over the -2..2 view set up below, so one world unit covers 8
// pixels and world x lands on pixel (x + 2) * 8.
constexpr int side = 32;

// Each test starts from an orthographic view with the identity model view, so the light position
// read back and the marker's pixels follow directly from the values the test sets.
class LightSourceGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, side, side);
  }
  // Turns off what the tests switch on and clears the entry in Texture::boundTextureIds, so a
  // later test in the same context does not start with this texture bound or colour material on;
  // the texture is deleted only when a test made one.
  void TearDown() override {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    Texture::boundTextureIds[0] = 0;
    if (texture) glDeleteTextures(1, &texture);
    GLTest::TearDown();
  }

  // Window pixel (x, y) as 8-bit red, green, blue.
  static void pixel(int x, int y, unsigned char out[3]) {
    unsigned char p[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    for (int i = 0; i < 3; ++i) out[i] = p[i];
  }

  GLuint texture = 0;
};

// Checks only as many components as the list holds, so actual must point at no fewer floats than
// that.
void expectVector(const float* actual, std::initializer_list<float> expected, const char* what) {
  int i = 0;
  for (float e : expected) {
    EXPECT_FLOAT_EQ(actual[i], e) << what << " component " << i;
    ++i;
  }
}

}  // namespace

TEST_F(LightSourceGL, ApplyLoadsItsLightAndTheFrontMaterial) {
  LightSource light(1);
  light.lightPosition[0] = 1.5f;
  light.lightPosition[1] = -2.0f;
  light.lightPosition[2] = 3.0f;
  light.diffuse[1] = 0.4f;
  light.apply();

  float v[4];
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
  expectVector(v, {0.2f, 0.2f, 0.2f, 1.0f}, "ambient");
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
  // Only green was changed, so the other components show the 0.8 the light starts with.
  expectVector(v, {0.8f, 0.4f, 0.8f, 1.0f}, "diffuse");
  glGetLightfv(GL_LIGHT1, GL_SPECULAR, v);
  expectVector(v, {0.0f, 0.0f, 0.0f, 1.0f}, "specular");
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  // OpenGL stores a light position transformed by the model view current at the call; with the
  // identity that is the value set, and w of 1 marks a positional light.
  expectVector(v, {1.5f, -2.0f, 3.0f, 1.0f}, "position (identity model view)");
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  // OpenGL's default position for light 0 has z of 1, so finding it there shows apply wrote only
  // to light 1.
  EXPECT_FLOAT_EQ(v[2], 1.0f) << "light 0 keeps OpenGL's default: the index chooses the light";

  glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
  expectVector(v, {0.0f, 0.0f, 0.0f, 1.0f}, "front specular material");
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_FLOAT_EQ(v[0], 20.0f);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  GLint colorMaterial = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colorMaterial);
  EXPECT_EQ(colorMaterial, GL_AMBIENT_AND_DIFFUSE);
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &colorMaterial);
  EXPECT_EQ(colorMaterial, GL_FRONT);
}

TEST_F(LightSourceGL, MarkerIsAnUntexturedRedCubeAtTheLightAndTheTextureComesBack) {
  // A green texture bound on unit 0 with texturing on: the marker must not take its colour.
  const unsigned char green[4] = {0, 255, 0, 255};
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
  // Keeps the cache in step with the real binding; the last check expects this texture bound again
  // after drawMarker.
  Texture::boundTextureIds[0] = texture;
  glEnable(GL_TEXTURE_2D);
  // With lighting, depth test and culling off, only the marker's own colour and the clear colour
  // can reach the pixels.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  LightSource light(0);
  light.lightPosition[0] = 1.0f;
  light.lightPosition[1] = 1.0f;
  light.drawMarker(1.0f);

  // The cube spans x and y from 0.5 to 1.5 of the -2..2 view: pixels 20 to 28 of 32.
  unsigned char p[3];
  // Pixel 24 is world 1.0, the light's position and the cube's centre: a dim red near (178, 25,
  // 25), within 3, so neither the green texture nor the blue clear shows through.
  pixel(24, 24, p);
  EXPECT_NEAR(p[0], 178, 3);
  EXPECT_NEAR(p[1], 25, 3);
  EXPECT_NEAR(p[2], 25, 3);
  // Pixel 16 is world 0, half a unit left of and below the cube's edge at pixel 20.
  pixel(16, 16, p);
  EXPECT_EQ(p[2], 255) << "the centre of the view is outside the marker";
  EXPECT_EQ(p[0], 0);
  // Pixel 14 is world -0.25 on y, under the cube's lower edge at world 0.5.
  pixel(24, 14, p);
  EXPECT_EQ(p[2], 255) << "below the marker";

  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), texture);
}
