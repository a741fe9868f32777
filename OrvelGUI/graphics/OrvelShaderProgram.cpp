/*
 * Builds one GLSL program from shader files. load compiles each stage through compileStage and
 * creates the program. It then checks each stage's status, attaches the stages that exist and
 * passes the stored geometry parameters before linking. The results land in the compiled and
 * linked flags that isValid combines. Every failure goes through report or reportInfoLog, which
 * print it and also append it to failureLog. Uniform locations come from a per-name cache that
 * each load empties, and the geometry setters store their values so the next load can apply them
 * before linking.
 */
#include "graphics/OrvelShaderProgram.h"

#include <GL/glew.h>

#include <cassert>
#include <cerrno>
#include <iostream>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "geometry/OrvelGL.h"

OrvelShaderProgram::OrvelShaderProgram() { resetGeometryParameters(); }

OrvelShaderProgram::OrvelShaderProgram(const std::string& vertexPath, const std::string& fragmentPath,
                                       const std::string& geometryPath) {
  resetGeometryParameters();
  load(vertexPath, fragmentPath, geometryPath);
}

// The shader and program objects are left to OpenGL: programs live as long as the context.
OrvelShaderProgram::~OrvelShaderProgram() = default;

// Each line goes to the error printer and also into failureLog, ended with a newline, so a caller
// can show the whole failure text after load returns.
void OrvelShaderProgram::report(const std::string& line) {
  errorPrinter.newLine() << line;
  failureLog += line;
  failureLog += "\n";
}

// Works like report but puts an "Info Log:" heading before the driver's log; the log may be empty
// when the driver wrote nothing.
void OrvelShaderProgram::reportInfoLog(const std::string& log) {
  errorPrinter.newLine() << "Info Log:\n" + log;
  failureLog += "Info Log:\n";
  failureLog += log;
  failureLog += "\n";
}

ShaderStage OrvelShaderProgram::compileStage(uint32_t type, const std::string& path) {
  ShaderStage stage;
  // The shader object is created before the file is read, so a stage whose file is missing or
  // unreadable still has a nonzero id but no source. It is never compiled, so its compile status
  // reads false and load reports it as a failed compile.
  stage.id = glCreateShader(type);
  const FileReadResult read = readWholeFile(path, stage.source, maxSourceBytes);
  // errno is taken straight after the read, before report or string building can overwrite it, so
  // fileReadProblem can describe why the file could not be opened.
  const int openError = errno;
  if (read == FileReadResult::Missing) {
    report("Shader file \"" + path + "\"does not exist");
    return stage;
  }
  if (read == FileReadResult::TooLarge) {
    report("Shader file \"" + path + "\" is larger than any shader source (over " +
           std::to_string(maxSourceBytes) + " bytes), not compiled");
    return stage;
  }
  // Any result other than Read is described by fileReadProblem.
  if (read != FileReadResult::Read) {
    report("Shader file \"" + path + "\" " + fileReadProblem(read, maxSourceBytes, openError) + ", not compiled");
    return stage;
  }
  // Read line by line, every line would end with a line feed, the last one included.
  stage.source += "\n";
  // text points into stage.source, which outlives the glShaderSource call. The null length array
  // makes OpenGL read the string up to its terminating zero.
  const char* text = stage.source.c_str();
  glShaderSource(stage.id, 1, &text, nullptr);
  glCompileShader(stage.id);
  return stage;
}

bool OrvelShaderProgram::getCompilationStatus(const ShaderStage& stage) {
  // A zero id means no stage object exists; it counts as not compiled without asking OpenGL.
  if (stage.id == 0) return false;
  GLint status = 0;
  glGetShaderiv(stage.id, GL_COMPILE_STATUS, &status);
  // GL_COMPILE_STATUS is a boolean, so any value other than 0 or 1 is printed and stops debug
  // builds at the assert.
  if (status != 0 && status != 1) {
    standardPrinter.newLine() << "Compilation Status : " << static_cast<int>(status);
    assert(false && "OrvelGUI/OrvelShaderProgram getCompilationStatus");
  }
  return status == 1;
}

bool OrvelShaderProgram::getLinkStatus() {
  GLint status = 0;
  glGetProgramiv(programId, GL_LINK_STATUS, &status);
  // Only a status of exactly 1 counts as linked.
  if (status == 1) return true;
  if (status != 0) std::cout << "...";
  return false;
}

void OrvelShaderProgram::printShaderInfoLog(const ShaderStage& stage) {
  // The log is cut to 999 characters plus the terminator. The buffer starts zeroed, so a zero id
  // still yields an empty log, and the last byte is forced to zero whatever the driver wrote.
  char buffer[1000] = {0};
  if (stage.id != 0) glGetShaderInfoLog(stage.id, sizeof(buffer), nullptr, buffer);
  buffer[sizeof(buffer) - 1] = 0;
  reportInfoLog(buffer);
}

void OrvelShaderProgram::printProgramInfoLog() {
  char buffer[1000] = {0};
  // Same as printShaderInfoLog, but with the program's link log.
  if (programId != 0) glGetProgramInfoLog(programId, sizeof(buffer), nullptr, buffer);
  buffer[sizeof(buffer) - 1] = 0;
  reportInfoLog(buffer);
}

bool OrvelShaderProgram::load(const std::string& vertexPath, const std::string& fragmentPath,
                              const std::string& geometryPath) {
  // failureLog keeps only the messages of the latest load.
  failureLog.clear();
  vertexStage = compileStage(GL_VERTEX_SHADER, vertexPath);
  fragmentStage = compileStage(GL_FRAGMENT_SHADER, fragmentPath);
  programId = glCreateProgram();
  // The geometry stage is reset so a geometry shader from an earlier load is not attached when
  // this call has no geometry path.
  geometryStage = ShaderStage();
  // When the driver does not support this shader type, glCreateShader returns 0; the checks below
  // tell that case apart from an empty path.
  if (!geometryPath.empty()) geometryStage = compileStage(GL_GEOMETRY_SHADER_EXT, geometryPath);

  vertexCompiled = getCompilationStatus(vertexStage);
  if (!vertexCompiled) {
    report("Vertex Shader \"" + vertexPath + "\" did not compile correctly\n");
    printShaderInfoLog(vertexStage);
  }
  fragmentCompiled = getCompilationStatus(fragmentStage);
  if (!fragmentCompiled) {
    report("Fragment Shader \"" + fragmentPath + "\" did not compile correctly\n");
    printShaderInfoLog(fragmentStage);
  }
  // There are three cases. A geometry stage exists and is checked. Or a path was given but no
  // stage object could be made. Or no path was given, which counts as compiled so that isValid
  // holds for a program without a geometry shader.
  if (geometryStage.id != 0) {
    geometryCompiled = getCompilationStatus(geometryStage);
    if (!geometryCompiled) {
      report("Geometry Shader \"" + geometryPath + "\" did not compile correctly\n");
      printShaderInfoLog(geometryStage);
    }
  } else if (!geometryPath.empty()) {
    geometryCompiled = false;
    report("Geometry Shader \"" + geometryPath + "\" cannot be made: the driver offers no geometry shaders");
  } else {
    geometryCompiled = true;
  }

  // Only stages with an object are attached. A stage that failed to compile is still attached, so
  // the link then fails and the stage paths are reported.
  if (vertexStage.id != 0) glAttachShader(programId, vertexStage.id);
  if (fragmentStage.id != 0) glAttachShader(programId, fragmentStage.id);
  if (geometryStage.id != 0) {
    glAttachShader(programId, geometryStage.id);
    // These parameters take effect at link time, so they are passed before glLinkProgram. Values
    // set through the setters before this load reach the program here.
    passGeometryParameter(GL_GEOMETRY_INPUT_TYPE_EXT, geometryInputType);
    passGeometryParameter(GL_GEOMETRY_OUTPUT_TYPE_EXT, geometryOutputType);
    passGeometryParameter(GL_GEOMETRY_VERTICES_OUT_EXT, geometryVerticesOut);
  }

  glLinkProgram(programId);
  linked = getLinkStatus();
  if (!linked) {
    report("Shader program didn't link correctly");
    if (vertexStage.id != 0) report("\tVertex Shader Path: " + vertexPath);
    if (fragmentStage.id != 0) report("\tFragment Shader Path: " + fragmentPath);
    if (geometryStage.id != 0) report("\tGeometry Shader Path: " + geometryPath);
    printProgramInfoLog();
  }
  // Cached locations belong to the previous program, so the cache is emptied after every link.
  // This also drops the -1 entries cached while programId was still 0.
  uniformLocations.clear();
  return isValid();
}

bool OrvelShaderProgram::driverTakesGeometryParameters() {
  // The entry point may resolve (to a stub of another function) even where the driver does not
  // list the extension, so the extension string decides. Mesa lists neither: there the shaders
  // declare their layout in GLSL.
  if (!glProgramParameteriEXT) return false;
  return isExtensionSupported("GL_EXT_geometry_shader4") || isExtensionSupported("GL_ARB_geometry_shader4");
}

void OrvelShaderProgram::passGeometryParameter(uint32_t name, uint32_t value) {
  // Nothing is sent when there is no geometry stage or no program, or when the driver lacks the
  // extension; the stored value still waits for the next load.
  if (geometryStage.id == 0 || programId == 0 || !driverTakesGeometryParameters()) return;
  glProgramParameteriEXT(programId, name, static_cast<GLint>(value));
}

void OrvelShaderProgram::bind() { glUseProgram(programId); }

void OrvelShaderProgram::unbind() { glUseProgram(0); }

// Every answer is cached by name, including a missing uniform's -1, so the driver is asked once
// per name per program. OpenGL ignores uniform calls at location -1, so the setters need no check
// of their own.
int32_t OrvelShaderProgram::getUniformLocation(const char* name) {
  auto found = uniformLocations.find(name);
  if (found != uniformLocations.end()) return found->second;
  const int32_t location = programId != 0 ? glGetUniformLocation(programId, name) : -1;
  uniformLocations[name] = location;
  return location;
}

void OrvelShaderProgram::setUniform(const char* name, int32_t value) {
  glUniform1iARB(getUniformLocation(name), value);
}

void OrvelShaderProgram::setUniform(const char* name, float value) {
  glUniform1fARB(getUniformLocation(name), value);
}

void OrvelShaderProgram::setUniform(const char* name, float x, float y) {
  glUniform2fARB(getUniformLocation(name), x, y);
}

void OrvelShaderProgram::setUniform(const char* name, float x, float y, float z) {
  glUniform3fARB(getUniformLocation(name), x, y, z);
}

void OrvelShaderProgram::setUniform(const char* name, float x, float y, float z, float w) {
  glUniform4fARB(getUniformLocation(name), x, y, z, w);
}

void OrvelShaderProgram::setUniform(const char* name, int32_t x, int32_t y) {
  glUniform2iARB(getUniformLocation(name), x, y);
}

void OrvelShaderProgram::setUniform(const char* name, int32_t x, int32_t y, int32_t z) {
  glUniform3iARB(getUniformLocation(name), x, y, z);
}

void OrvelShaderProgram::setUniform(const char* name, int32_t x, int32_t y, int32_t z, int32_t w) {
  glUniform4iARB(getUniformLocation(name), x, y, z, w);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<2, float>& v) {
  setUniform(name, v[0], v[1]);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<3, float>& v) {
  setUniform(name, v[0], v[1], v[2]);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<4, float>& v) {
  setUniform(name, v[0], v[1], v[2], v[3]);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<2, int>& v) {
  setUniform(name, v[0], v[1]);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<3, int>& v) {
  setUniform(name, v[0], v[1], v[2]);
}

void OrvelShaderProgram::setUniform(const char* name, const Vertex<4, int>& v) {
  setUniform(name, v[0], v[1], v[2], v[3]);
}

namespace {
// Uniform arrays arrive with their length at run time; hand them to the fixed-arity setters.
template <typename T>
void setUniformComponents(OrvelShaderProgram& program, const char* name, const T* v, int components) {
  // Counts outside 1 to 4 set nothing. For example, an array of three floats with components 3
  // goes to the three-float setter.
  switch (components) {
    case 1:
      program.setUniform(name, v[0]);
      break;
    case 2:
      program.setUniform(name, v[0], v[1]);
      break;
    case 3:
      program.setUniform(name, v[0], v[1], v[2]);
      break;
    case 4:
      program.setUniform(name, v[0], v[1], v[2], v[3]);
      break;
    default:
      break;
  }
}
}  // namespace

void OrvelShaderProgram::setUniform(const char* name, const float* v, int components) {
  setUniformComponents(*this, name, v, components);
}

void OrvelShaderProgram::setUniform(const char* name, const int32_t* v, int components) {
  setUniformComponents(*this, name, v, components);
}

int32_t OrvelShaderProgram::getUniform(const char* name) {
  // Room for the largest uniform OpenGL may write, a 4 x 4 matrix.
  GLfloat values[16] = {0};
  // A missing uniform answers 0 without calling OpenGL. The value is read from programId itself,
  // so this program need not be the bound one.
  const int32_t location = getUniformLocation(name);
  if (location < 0) return 0;
  glGetUniformfv(programId, location, values);
  return static_cast<int32_t>(values[0]);
}

int32_t OrvelShaderProgram::getUniformInt(const char* name) {
  GLint values[16] = {0};
  const int32_t location = getUniformLocation(name);
  if (location < 0) return 0;
  glGetUniformiv(programId, location, values);
  return values[0];
}

void OrvelShaderProgram::getUniform(const char* name, Vertex<3, float>& out) {
  GLfloat values[16] = {0};
  // out is zeroed first, so a uniform the program lacks reads as (0, 0, 0).
  out = Vertex<3, float>();
  const int32_t location = getUniformLocation(name);
  if (location < 0) return;
  glGetUniformfv(programId, location, values);
  out = Vertex<3, float>(values[0], values[1], values[2]);
}

void OrvelShaderProgram::setDefaultVariables() {
  // Each entry is applied to whichever program is in use, with its location taken from the cache.
  // kind picks which union member of values is read and how many of the four, and a kind outside
  // the enum is skipped.
  for (const DefaultVariable& d : defaultVariables) {
    const int32_t location = getUniformLocation(d.name);
    switch (d.kind) {
      case DefaultVariable::Int:
        glUniform1iARB(location, d.values[0].i);
        break;
      case DefaultVariable::Float:
        glUniform1fARB(location, d.values[0].f);
        break;
      case DefaultVariable::Float2:
        glUniform2fARB(location, d.values[0].f, d.values[1].f);
        break;
      case DefaultVariable::Float3:
        glUniform3fARB(location, d.values[0].f, d.values[1].f, d.values[2].f);
        break;
      case DefaultVariable::Float4:
        glUniform4fARB(location, d.values[0].f, d.values[1].f, d.values[2].f, d.values[3].f);
        break;
      case DefaultVariable::Int2:
        glUniform2iARB(location, d.values[0].i, d.values[1].i);
        break;
      case DefaultVariable::Int3:
        glUniform3iARB(location, d.values[0].i, d.values[1].i, d.values[2].i);
        break;
      case DefaultVariable::Int4:
        glUniform4iARB(location, d.values[0].i, d.values[1].i, d.values[2].i, d.values[3].i);
        break;
      default:
        break;
    }
  }
}

void OrvelShaderProgram::setGeometryInputType(uint32_t type) {
  // The value is kept so that the next load passes it before linking; a value passed now to an
  // already linked program takes effect only at its next link.
  geometryInputType = type;
  passGeometryParameter(GL_GEOMETRY_INPUT_TYPE_EXT, type);
}

void OrvelShaderProgram::setGeometryOutputType(uint32_t type) {
  geometryOutputType = type;
  passGeometryParameter(GL_GEOMETRY_OUTPUT_TYPE_EXT, type);
}

void OrvelShaderProgram::setGeometryVerticesOut(uint32_t count) {
  geometryVerticesOut = count;
  passGeometryParameter(GL_GEOMETRY_VERTICES_OUT_EXT, count);
}

// Restores the same values the member initializers give; both constructors call it before any
// load.
void OrvelShaderProgram::resetGeometryParameters() {
  geometryInputType = 4;
  geometryOutputType = 4;
  geometryVerticesOut = 4;
}
