// One GLSL program of a vertex, a fragment and an optional geometry shader, each read from a file.
// It compiles and links the stages and reports every failure with the paths and the driver's log,
// caches uniform locations by name and applies the default uniform values of shader definitions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ResourceWrapper.h"
#include "core/UseCounter.h"
#include "geometry/Vertex.h"

// One compiled stage; id 0 means the stage is absent.
struct ShaderStage {
  uint32_t id = 0;
  std::string source;
};

// A uniform value applied by setDefaultVariables.
struct DefaultVariable {
  enum Kind : int32_t {
    Int = 0,
    Float = 1,
    Float2 = 2,
    Float3 = 3,
    Float4 = 4,
    Int2 = 5,
    Int3 = 6,
    Int4 = 7
  };
  union Slot {
    int32_t i;
    float f;
  };
  int32_t kind = Int;
  std::string name;
  Slot values[4] = {{0}, {0}, {0}, {0}};
};

class OrvelShaderProgram : public ResourceWrapper, public UseCounter<OrvelShaderProgram> {
 public:
  enum Stage { VertexStage, FragmentStage, GeometryStage };

  OrvelShaderProgram();
  // Loads at once; an empty geometry path means no geometry stage.
  OrvelShaderProgram(const std::string& vertexPath, const std::string& fragmentPath,
                     const std::string& geometryPath = std::string());
  ~OrvelShaderProgram() override;

  OrvelShaderProgram(const OrvelShaderProgram&) = delete;
  OrvelShaderProgram& operator=(const OrvelShaderProgram&) = delete;

  // Compiles and links. Answers whether every stage compiled and the program linked; failures are
  // printed with the stage paths and the driver's log, which failureLog also keeps.
  bool load(const std::string& vertexPath, const std::string& fragmentPath,
            const std::string& geometryPath = std::string());
  // Far beyond any shader source; a larger file is damage and its stage is left uncompiled.
  static constexpr uint64_t maxSourceBytes = 16u << 20;

  void bind();
  static void unbind();

  int32_t getUniformLocation(const char* name);
  int32_t getUniformLocation(const std::string& name) { return getUniformLocation(name.c_str()); }

  // Each acts on the program that is current, so callers bind first.
  void setUniform(const char* name, int32_t value);
  void setUniform(const char* name, float value);
  void setUniform(const char* name, float x, float y);
  void setUniform(const char* name, float x, float y, float z);
  void setUniform(const char* name, float x, float y, float z, float w);
  void setUniform(const char* name, int32_t x, int32_t y);
  void setUniform(const char* name, int32_t x, int32_t y, int32_t z);
  void setUniform(const char* name, int32_t x, int32_t y, int32_t z, int32_t w);
  void setUniform(const char* name, const Vertex<2, float>& v);
  void setUniform(const char* name, const Vertex<3, float>& v);
  void setUniform(const char* name, const Vertex<4, float>& v);
  void setUniform(const char* name, const Vertex<2, int>& v);
  void setUniform(const char* name, const Vertex<3, int>& v);
  void setUniform(const char* name, const Vertex<4, int>& v);
  void setUniform(const char* name, const float* v, int components);
  void setUniform(const char* name, const int32_t* v, int components);

  // The first component read as floats, truncated towards zero.
  int32_t getUniform(const char* name);
  // The first component read as integers.
  int32_t getUniformInt(const char* name);
  // Up to three float components; a uniform with more components must not be read this way.
  void getUniform(const char* name, Vertex<3, float>& out);

  void setDefaultVariables();

  // Stored for the link; passed to OpenGL at once when a geometry stage exists and the driver
  // lists a geometry-shader extension with glProgramParameteriEXT (otherwise the GLSL layout
  // qualifiers decide).
  void setGeometryInputType(uint32_t type);
  void setGeometryOutputType(uint32_t type);
  void setGeometryVerticesOut(uint32_t count);
  void resetGeometryParameters();

  bool getCompilationStatus(const ShaderStage& stage);
  bool getLinkStatus();
  bool isValid() const { return linked && vertexCompiled && fragmentCompiled && geometryCompiled; }

  void printShaderInfoLog(const ShaderStage& stage);
  void printProgramInfoLog();

  ShaderStage vertexStage;
  ShaderStage fragmentStage;
  ShaderStage geometryStage;
  uint32_t programId = 0;
  std::map<std::string, int32_t> uniformLocations;
  std::vector<DefaultVariable> defaultVariables;
  uint32_t geometryInputType = 4;
  uint32_t geometryOutputType = 4;
  uint32_t geometryVerticesOut = 4;
  bool vertexCompiled = false;
  bool fragmentCompiled = false;
  bool geometryCompiled = false;
  bool linked = false;
  // Every failure message and driver log of the last load.
  std::string failureLog;

 private:
  ShaderStage compileStage(uint32_t type, const std::string& path);
  void passGeometryParameter(uint32_t name, uint32_t value);
  static bool driverTakesGeometryParameters();
  void report(const std::string& line);
  void reportInfoLog(const std::string& log);
};
