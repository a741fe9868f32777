// The shader component against a real OpenGL context, with the fixture resource folder.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "core/SignalRegistry_t.h"
#include "graphics/Library_t.h"
#include "graphics/ShaderProgramComponent.h"
#include "support/GLTestContext.h"

namespace {

// The folder path ends in a slash, so resource file names are appended to it directly.
const std::string fixtures = std::string(ORVEL_TEST_SOURCE_DIR) + "/tests/OrvelGUI/graphics/fixtures/";
const std::string shaders = fixtures + "Shaders/";

class ShaderComponentGL : public GLTest {
 protected:
  // The program is unbound before the base fixture's teardown, so the next test again starts with
  // no current program, as 174–176 expect.
  void TearDown() override {
    OrvelShaderProgram::unbind();
    GLTest::TearDown();
  }
};

}  // namespace

TEST_F(ShaderComponentGL, LoadsTheDefinitionFile) {
  Library_t library;
  // Only resourcesPath is set and load() is called on the component directly. No signal registry
  // is made for these tests, unlike init() at 226.
  library.resourcesPath = fixtures;
  ShaderProgramComponent& component = library.shaderProgramComponent;
  PrinterCapture errors(errorPrinter);
  component.load();
  OrvelShaderProgram* plain = component.get("plain shader");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->isValid());
  // The value starts at -1, so a query that writes nothing cannot pass the check that loading left
  // no program bound.
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  plain->bind();
  // The test never sets these uniforms, so the values read right after bind must come from the
  // loaded program's defaults.
  EXPECT_EQ(plain->getUniformInt("mode"), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(plain->getUniform("scale")), 1.0f);
  Vertex<3, float> strength;
  plain->getUniform("strength", strength);
  EXPECT_FLOAT_EQ(strength[0], 0.5f);

  // A program that does not build is filed all the same, and its failure is reported.
  OrvelShaderProgram* broken = component.get("broken shader");
  // A program that fails to build is still filed under its name; isValid() tells it apart.
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->isValid());
  EXPECT_TRUE(errors.contains("Shader program \"broken shader\" is unusable"));
  // An unknown name answers null, not a placeholder program.
  EXPECT_EQ(component.get("no such shader"), nullptr);
}

TEST_F(ShaderComponentGL, LoadsNothingWhenShadersAreOff) {
  Library_t library;
  library.resourcesPath = fixtures;
  // The switch is process-wide, so it is saved here and restored at 203. EXPECT failures do not
  // return early, so the restore always runs.
  const bool was = ShaderProgramComponent::shadersDisabled();
  ShaderProgramComponent::disableShaders();
  PrinterCapture out(standardPrinter);
  PrinterCapture errors(errorPrinter);
  library.shaderProgramComponent.load();
  // With shaders off, load() files no entries and prints nothing to either printer.
  EXPECT_TRUE(library.shaderProgramComponent.entries.empty());
  EXPECT_TRUE(out.text().empty());
  EXPECT_TRUE(errors.text().empty());
  ShaderProgramComponent::setShadersDisabled(was);
}

TEST_F(ShaderComponentGL, SecondReaderWarnsWhenAFileLoadsTwice) {
  Library_t library;
  library.resourcesPath = fixtures;
  const std::string file = shaders + "shaders.ktl";
  PrinterCapture errors(errorPrinter);
  // The static loader files programs in the shared shaderPrograms() table, apart from any
  // component.
  EXPECT_TRUE(ShaderProgramComponent::loadShaderResourceFile(file));
  EXPECT_FALSE(errors.contains("may be loading more than once"));
  ASSERT_EQ(ShaderProgramComponent::shaderPrograms().count("plain shader"), 1u);
  // A second load of the same file still answers true, but it warns both about the reload and
  // about the duplicate identifier.
  EXPECT_TRUE(ShaderProgramComponent::loadShaderResourceFile(file));
  EXPECT_TRUE(errors.contains("Resource file \"" + file + "\" may be loading more than once"));
  EXPECT_TRUE(errors.contains("attempted to add resource with identifier"));
  // A file that does not exist answers false.
  EXPECT_FALSE(ShaderProgramComponent::loadShaderResourceFile(shaders + "none.ktl"));
}

// Start-up through the library with the resource folder given on the command line.
TEST_F(ShaderComponentGL, InitLoadsTheComponentFromTheNamedFolder) {
  // Components register through the signal registry, which the application object normally makes.
  SignalRegistry_t registry;
  // The library is declared after the registry, so it is destroyed before the registry it
  // registered with.
  Library_t library;
  PrinterCapture out(standardPrinter);
  // The arguments are given as a command line: the program name, then "-r" and the resource
  // folder.
  library.init({"quillmere", "-r", fixtures});
  EXPECT_TRUE(library.shaderProgramComponent.initialized);
  EXPECT_TRUE(out.contains("Initializing ShaderProgramComponent"));
  EXPECT_TRUE(out.contains("Init Time: "));
  ASSERT_NE(library.shaderProgramComponent.get("plain shader"), nullptr);
  // init() also makes this library the global resourceLibrary.
  EXPECT_EQ(resourceLibrary, &library);
}

// The engine's own resource folder provides the programs the GUI asks for by name.
TEST_F(ShaderComponentGL, TheEnginesProgramsBuild) {
  Library_t library;
  library.resourcesPath = ORVEL_TEST_STAGED_RESOURCES;
  PrinterCapture errors(errorPrinter);
  library.shaderProgramComponent.load();
  for (const char* name : {"windowing system shader", "color picker shader", "standard shader"}) {
    SCOPED_TRACE(name);
    OrvelShaderProgram* program = library.shaderProgramComponent.get(name);
    ASSERT_NE(program, nullptr);
    // The driver's failure log is shown next to a failing program, to explain why it did not
    // build.
    EXPECT_TRUE(program->isValid()) << program->failureLog;
  }
  EXPECT_TRUE(errors.text().empty()) << errors.text();
}
