/*
 * Tests the OpenGL helpers inside a hidden SDL window whose context stays current for each test.
 * They check the extension lookup against the context's own GL_EXTENSIONS list, and that the
 * colour, normal and texture-coordinate emitters set the current attributes. Both vertex emitters
 * are used between glBegin and glEnd.
 */
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "geometry/OrvelGL.h"

namespace {
// A hidden window with a compatibility context, current for the whole test.
class GLContext : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("gl helpers", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
  }
  // When an assertion in SetUp fails, SetUp returns early but TearDown still runs, so each handle
  // is checked before it is released.
  void TearDown() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};
}  // namespace

// Only whole names match: the first and last names in the list are found, while the first name
// with its last letter cut off and two names joined by a space are not.
TEST_F(GLContext, ExtensionTestAgreesWithTheContextsList) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(list, nullptr);
  std::istringstream words(list);
  std::string first, last, word;
  words >> first;
  last = first;
  while (words >> word) last = word;
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(isExtensionSupported(first.c_str()));
  EXPECT_TRUE(isExtensionSupported(last.c_str()));
  EXPECT_FALSE(isExtensionSupported(first.substr(0, first.size() - 1).c_str()));
  EXPECT_FALSE(isExtensionSupported("GL_QUILLMERE_no_such_extension"));
  EXPECT_FALSE(isExtensionSupported((first + " " + last).c_str()));
}

TEST_F(GLContext, EmittersSetTheCurrentAttributes) {
  emitColor(Vertex<4, float>(0.25f, 0.5f, 0.75f, 1.0f));
  emitNormal(Vertex<3, float>(0, 1, 0));
  emitTexCoord(Vertex<2, float>(0.5f, 0.125f));
  float color[4], normal[3], coord[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coord);
  EXPECT_FLOAT_EQ(color[2], 0.75f);
  EXPECT_FLOAT_EQ(normal[1], 1.0f);
  EXPECT_FLOAT_EQ(coord[1], 0.125f);

  // glGetError must report no error after both vertex overloads are used inside glBegin/glEnd.
  glBegin(GL_POINTS);
  emitVertex(Vertex<3, float>(0, 0, 0));
  emitVertex(1, 2, 3);
  glEnd();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
