// The resource-library component of named shader programs: it reads "Shaders/shaders.ktl" of the
// resource folder, builds one program per "shader" entry with its default uniform values, and
// switches shader use off for the run when the driver lacks the shader extensions.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/LibraryComponent.h"
#include "graphics/OrvelShaderProgram.h"

class KTLStructure;

class ShaderProgramComponent : public LibraryComponent<OrvelShaderProgram*> {
 public:
  // One "shader" entry of a definition file, with its stage paths already on the resource folder.
  struct Definition {
    std::string name;
    std::string vertexPath;
    std::string fragmentPath;
    std::string geometryPath;
    std::vector<DefaultVariable> defaultVariables;
  };

  void load() override;
  std::string getName() override;

  // Reads the definitions of a parsed file's top-level structures, without OpenGL.
  static std::vector<Definition> readDefinitions(const KTLStructure& root, const std::string& resourcesPath);
  // Builds, binds, applies the defaults to and unbinds one program.
  static OrvelShaderProgram* buildProgram(const Definition& definition);

  // A second reader of the same format that files the programs into shaderPrograms; it takes a
  // whole path and tests neither the extensions nor the shader switch.
  static bool loadShaderResourceFile(const std::string& path);
  // Programs filed by loadShaderResourceFile, by name; a later program replaces an earlier one.
  static std::map<std::string, OrvelShaderProgram*>& shaderPrograms();

  // Whether shader use is off for the run: set by "-noShaders" (through the application object)
  // or by this component when an extension is missing.
  static bool shadersDisabled();
  static void disableShaders();
  static void setShadersDisabled(bool disabled);

 private:
  static std::set<std::string>& loadedResourceFiles();
};
