// A hidden SDL2 window with an OpenGL 2.1 compatibility context and GLEW initialised, shared by
// every test of one test program that needs OpenGL. Run such tests under Xvfb (label "gl").
// Add tests/support/GLTestContext.cpp to the test's SOURCES and derive fixtures from GLTest.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

class GLTestContext {
 public:
  // Creates the window and context on first use and makes the context current; false (with
  // the reason in lastError) when no display or no suitable context is available.
  static bool ensure();
  static const char* lastError();
  // Drains the OpenGL error flags so a test starts clean; returns the first error found.
  static GLenum drainErrors();
};

// Fixture for tests that need a current OpenGL context; a test fails at once without one.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GLTestContext::ensure()) << GLTestContext::lastError();
    GLTestContext::drainErrors();
  }
  void TearDown() override { EXPECT_EQ(GLTestContext::drainErrors(), static_cast<GLenum>(GL_NO_ERROR)); }
};
