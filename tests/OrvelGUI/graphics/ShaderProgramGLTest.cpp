// Shader programs against a real OpenGL context: compiling, linking, uniforms and failures.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "GraphicsTestSupport.h"
#include "geometry/OrvelGL.h"
#include "graphics/OrvelShaderProgram.h"
#include "support/GLTestContext.h"
#include "support/SkipOutsideCI.h"

namespace {

const std::string fixtures = std::string(ORVEL_TEST_SOURCE_DIR) + "/tests/OrvelGUI/graphics/fixtures/";
const std::string shaders = fixtures + "Shaders/";

// The GLEW entry point is swapped for this wrapper, which counts calls and forwards them to the
// saved real pointer.
int locationQueries = 0;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
GLint GLAPIENTRY countingGetUniformLocation(GLuint program, const GLchar* name) {
  ++locationQueries;
  return realGetUniformLocation(program, name);
}

int uniformCalls = 0;
// The same counting scheme applies to the scalar ARB uniform setters.
PFNGLUNIFORM1IARBPROC realUniform1i = nullptr;
PFNGLUNIFORM1FARBPROC realUniform1f = nullptr;
void GLAPIENTRY countingUniform1i(GLint location, GLint v) {
  ++uniformCalls;
  realUniform1i(location, v);
}
void GLAPIENTRY countingUniform1f(GLint location, GLfloat v) {
  ++uniformCalls;
  realUniform1f(location, v);
}

// Stands in for glProgramParameteriEXT, which Mesa does not offer, to see what would be passed.
std::vector<std::pair<GLenum, GLint>> geometryParameters;
void GLAPIENTRY recordingProgramParameteri(GLuint, GLenum name, GLint value) {
  // The program id is ignored; only each (parameter, value) pair is kept, in call order.
  geometryParameters.emplace_back(name, value);
}

class ShaderGL : public GLTest {
 protected:
  // The program is unbound so each test starts with no current program.
  void TearDown() override {
    OrvelShaderProgram::unbind();
    GLTest::TearDown();
  }
};

}  // namespace

TEST_F(ShaderGL, CompilesLinksAndSetsUniforms) {
  // The two-path constructor compiles and links only the vertex and fragment stages.
  OrvelShaderProgram program(shaders + "plain.vertex", shaders + "plain.fragment");
  ASSERT_TRUE(program.isValid()) << program.failureLog;
  // When no geometry stage is asked for, geometryCompiled is still true and the stage id stays 0.
  EXPECT_TRUE(program.geometryCompiled);
  EXPECT_EQ(program.geometryStage.id, 0u);
  // The stage keeps the text it read from the file.
  EXPECT_NE(program.vertexStage.source.find("ftransform"), std::string::npos);
  program.bind();
  program.setUniform("mode", 3);
  program.setUniform("strength", 2.75f);
  program.setUniform("tint", Vertex<3, float>(0.25f, 0.5f, 0.75f));
  program.setUniform("cell", Vertex<2, int>(4, 5));
  EXPECT_EQ(program.getUniformInt("mode"), 3);
  // The plain getUniform answers 2 for 2.75, so its result drops the fraction.
  EXPECT_EQ(program.getUniform("strength"), 2);
  Vertex<3, float> tint;
  program.getUniform("tint", tint);
  EXPECT_FLOAT_EQ(tint[2], 0.75f);
  // For an ivec2, getUniformInt answers the first component, 4.
  EXPECT_EQ(program.getUniformInt("cell"), 4);
}

TEST_F(ShaderGL, EachUniformLocationIsAskedOnce) {
  OrvelShaderProgram program(shaders + "plain.vertex", shaders + "plain.fragment");
  ASSERT_TRUE(program.isValid());
  // The wrapper goes in only after construction, so lookups made while building the program are
  // not counted.
  realGetUniformLocation = glGetUniformLocation;
  __glewGetUniformLocation = countingGetUniformLocation;
  locationQueries = 0;
  const GLint first = program.getUniformLocation("strength");
  const GLint second = program.getUniformLocation("strength");
  const GLint missing = program.getUniformLocation("noSuchUniform");
  program.getUniformLocation("noSuchUniform");
  // The real pointer is restored before any assertion, so a failure cannot leave the wrapper
  // installed.
  __glewGetUniformLocation = realGetUniformLocation;
  // Four lookups cost two queries, one per distinct name. The -1 of a missing uniform is cached as
  // well, as 437 shows.
  EXPECT_EQ(locationQueries, 2);
  EXPECT_GE(first, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(program.uniformLocations.at("noSuchUniform"), -1);
}

TEST_F(ShaderGL, DefaultVariablesAreApplied) {
  OrvelShaderProgram program(shaders + "plain.vertex", shaders + "plain.fragment");
  program.bind();
  realUniform1i = glUniform1iARB;
  realUniform1f = glUniform1fARB;
  __glewUniform1iARB = countingUniform1i;
  __glewUniform1fARB = countingUniform1f;
  uniformCalls = 0;
  // With no default variables, applying them makes no uniform calls.
  program.setDefaultVariables();
  const int withEmptyList = uniformCalls;
  DefaultVariable mode;
  mode.kind = DefaultVariable::Int;
  mode.name = "mode";
  mode.values[0].i = 7;
  DefaultVariable tint;
  tint.kind = DefaultVariable::Float3;
  tint.name = "tint";
  tint.values[0].f = 0.1f;
  tint.values[1].f = 0.2f;
  tint.values[2].f = 0.3f;
  DefaultVariable unknownKind;
  // This entry with an unknown kind also names "mode" and comes after the int 7. Since mode still
  // reads 7, the unknown kind set nothing.
  unknownKind.kind = 42;
  unknownKind.name = "mode";
  program.defaultVariables = {mode, tint, unknownKind};
  program.setDefaultVariables();
  // The real setters are restored before the checks.
  __glewUniform1iARB = realUniform1i;
  __glewUniform1fARB = realUniform1f;
  EXPECT_EQ(withEmptyList, 0);
  EXPECT_EQ(program.getUniformInt("mode"), 7);
  Vertex<3, float> v;
  program.getUniform("tint", v);
  EXPECT_FLOAT_EQ(v[1], 0.2f);
}

TEST_F(ShaderGL, MissingStageFileIsReportedAsFailure) {
  OrvelShaderProgram program;
  PrinterCapture errors(errorPrinter);
  // The vertex file is missing, but the fragment stage still compiles, and linking is still tried
  // and reported.
  EXPECT_FALSE(program.load(shaders + "absent.vertex", shaders + "plain.fragment"));
  EXPECT_FALSE(program.isValid());
  EXPECT_FALSE(program.vertexCompiled);
  EXPECT_TRUE(program.fragmentCompiled);
  EXPECT_TRUE(errors.contains("Shader file \"" + shaders + "absent.vertex\"does not exist"));
  EXPECT_TRUE(errors.contains("Vertex Shader \"" + shaders + "absent.vertex\" did not compile correctly"));
  EXPECT_TRUE(errors.contains("Shader program didn't link correctly"));
  EXPECT_TRUE(errors.contains("\tVertex Shader Path: " + shaders + "absent.vertex"));
  EXPECT_TRUE(errors.contains("\tFragment Shader Path: " + shaders + "plain.fragment"));
  // When no geometry stage was given, the failure report names no geometry path.
  EXPECT_FALSE(errors.contains("Geometry"));
  EXPECT_NE(program.failureLog.find("Info Log:"), std::string::npos);
}

// A stage file far larger than any shader source (a sparse or runaway file) is refused before it
// is read, and the program fails as with a missing file.
TEST_F(ShaderGL, OversizedStageFileIsRefusedUnread) {
  GraphicsScratch scratch;
  const std::string vast = scratch.file("vast.vertex");
  { std::ofstream(vast) << "void main() { gl_Position = ftransform(); }\n"; }
  // The small file is grown to one byte past the limit, so only its size decides whether it is
  // refused.
  boost::filesystem::resize_file(vast, OrvelShaderProgram::maxSourceBytes + 1);
  OrvelShaderProgram program;
  PrinterCapture errors(errorPrinter);
  EXPECT_FALSE(program.load(vast, shaders + "plain.fragment"));
  EXPECT_FALSE(program.isValid());
  EXPECT_FALSE(program.vertexCompiled);
  EXPECT_TRUE(program.fragmentCompiled);
  EXPECT_TRUE(errors.contains("Shader file \"" + vast + "\" is larger than any shader source"))
      << errors.text();
  // The size is unchanged, so the load neither truncated nor rewrote the file.
  EXPECT_EQ(boost::filesystem::file_size(vast), OrvelShaderProgram::maxSourceBytes + 1);
}

TEST_F(ShaderGL, CompileErrorCarriesTheDriversLog) {
  OrvelShaderProgram program;
  PrinterCapture errors(errorPrinter);
  EXPECT_FALSE(program.load(shaders + "plain.vertex", shaders + "broken.fragment"));
  EXPECT_TRUE(program.vertexCompiled);
  EXPECT_FALSE(program.fragmentCompiled);
  // One failed stage leaves the program unlinked.
  EXPECT_FALSE(program.linked);
  EXPECT_TRUE(
      errors.contains("Fragment Shader \"" + shaders + "broken.fragment\" did not compile correctly"));
  // The driver names the offending identifier in its log.
  EXPECT_NE(program.failureLog.find("undeclaredColour"), std::string::npos) << program.failureLog;
}

TEST_F(ShaderGL, GeometryStageWithItsLayoutInGLSL) {
  // Without GL 3.2 the test is skipped, except under CI.
  if (!GLEW_VERSION_3_2) ORVEL_SKIP_OUTSIDE_CI("no geometry shaders in this context");
  // The real entry point is kept so that 559 can restore it.
  PFNGLPROGRAMPARAMETERIEXTPROC real = glProgramParameteriEXT;
  OrvelShaderProgram program;
  EXPECT_TRUE(
      program.load(shaders + "layered.vertex", shaders + "layered.fragment", shaders + "layered.geometry"))
      << program.failureLog;
  EXPECT_NE(program.geometryStage.id, 0u);
  EXPECT_TRUE(program.geometryCompiled);

  // The stored values go to the driver during load, in order, and later ones at once; but only
  // where the driver lists a geometry-shader extension, since the entry point may resolve to a
  // stub of another function elsewhere (Mesa).
  const bool listed =
      isExtensionSupported("GL_EXT_geometry_shader4") || isExtensionSupported("GL_ARB_geometry_shader4");
  // The recorder goes in after the first program has loaded, so only the second program's
  // parameters are recorded.
  __glewProgramParameteriEXT = recordingProgramParameteri;
  geometryParameters.clear();
  OrvelShaderProgram withParameters;
  withParameters.setGeometryVerticesOut(3);
  // Setting a value before load only stores it; nothing is passed yet.
  EXPECT_TRUE(geometryParameters.empty());
  withParameters.load(shaders + "layered.vertex", shaders + "layered.fragment", shaders + "layered.geometry");
  withParameters.setGeometryOutputType(GL_LINE_STRIP);
  if (listed) {
    ASSERT_EQ(geometryParameters.size(), 4u);
    // Load passes the stored input type, output type and vertex count in that order. The output
    // type set after load is passed at once, as the fourth pair.
    EXPECT_EQ(geometryParameters[0], std::make_pair(static_cast<GLenum>(GL_GEOMETRY_INPUT_TYPE_EXT), 4));
    EXPECT_EQ(geometryParameters[1], std::make_pair(static_cast<GLenum>(GL_GEOMETRY_OUTPUT_TYPE_EXT), 4));
    EXPECT_EQ(geometryParameters[2], std::make_pair(static_cast<GLenum>(GL_GEOMETRY_VERTICES_OUT_EXT), 3));
    EXPECT_EQ(geometryParameters[3], std::make_pair(static_cast<GLenum>(GL_GEOMETRY_OUTPUT_TYPE_EXT),
                                                    static_cast<GLint>(GL_LINE_STRIP)));
  } else {
    EXPECT_TRUE(geometryParameters.empty());
  }
  // The value is stored whether or not the driver listed the extension.
  EXPECT_EQ(withParameters.geometryOutputType, static_cast<uint32_t>(GL_LINE_STRIP));

  // Without a geometry stage nothing is passed.
  geometryParameters.clear();
  OrvelShaderProgram plain(shaders + "plain.vertex", shaders + "plain.fragment");
  // A program without a geometry stage stores the value but passes nothing to the driver.
  plain.setGeometryInputType(GL_LINES);
  __glewProgramParameteriEXT = real;
  EXPECT_TRUE(geometryParameters.empty());
  EXPECT_EQ(plain.geometryInputType, static_cast<uint32_t>(GL_LINES));
  plain.resetGeometryParameters();
  // The reset puts the stored input type back to 4.
  EXPECT_EQ(plain.geometryInputType, 4u);
}
