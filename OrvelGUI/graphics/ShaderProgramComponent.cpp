/*
 * Turns shader definition files into OpenGL programs. readDefinitions walks a parsed file and
 * yields one Definition per "shader" structure, with stage paths resolved against the resource
 * folder and the path variables seen so far. buildProgram compiles each one and sets its default
 * uniforms. load runs this for the folder's "Shaders/shaders.ktl" and files the programs in the
 * component, while loadShaderResourceFile runs it for any file and files them in ShaderProgramMap.
 */
#include "graphics/ShaderProgramComponent.h"

#include <cstdlib>

#include "core/KTLParser.h"
#include "core/OrvelString.h"
#include "core/PathVariables.h"
#include "core/Printer_t.h"
#include "core/ResourceMap.h"
#include "geometry/OrvelGL.h"
#include "graphics/Library_t.h"
#include "graphics/LibraryHost.h"

namespace {

// The map behind shaderPrograms and loadShaderResourceFile; load files its programs through the
// component's add instead.
typedef ResourceMap<OrvelShaderProgram*, 0> ShaderProgramMap;

// Holds the shader switch only while no LibraryHost is installed; nothing in this file passes it
// on to a host installed later.
bool standInNoShaders = false;

// Reads a whole number text as a float; answers false for anything that is not one.
bool parseNumber(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod skips leading white space, but anything after the number is refused, even a trailing
  // space: " 3" gives 3, while "3 " and "3x" give false.
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return false;
  out = static_cast<float>(value);
  return true;
}

void readDefaultVariable(const KTLStructure& s, std::map<std::string, int32_t>& types,
                         std::vector<DefaultVariable>& out) {
  const KTLEntity* name = s.lookup("name");
  const KTLEntity* type = s.lookup("type");
  const KTLEntity* value = s.lookup("value");
  float number = 0;
  if (!name || !type || !value) {
    errorPrinter.newLine() << "A defaultVariable needs \"name\", \"type\" and \"value\"; skipping it";
    return;
  }
  if (!parseNumber(value->value, number)) {
    errorPrinter.newLine() << "The defaultVariable \"" + name->value +
                                  "\" has a value that is not a number: \"" + value->value + "\"";
    return;
  }
  auto found = types.find(type->value);
  // An unknown type name is stored here as an int kind, so it keeps that kind for the rest of the
  // file.
  if (found == types.end()) found = types.emplace(type->value, DefaultVariable::Int).first;
  DefaultVariable variable;
  variable.kind = found->second;
  variable.name = name->value;
  // Int kinds truncate toward zero: "2.7" stores 2 and "-2.7" stores -2.
  if (variable.kind == DefaultVariable::Float)
    variable.values[0].f = number;
  else
    variable.values[0].i = static_cast<int32_t>(number);
  out.push_back(variable);
}

}  // namespace

std::string ShaderProgramComponent::getName() { return "ShaderProgramComponent"; }

bool ShaderProgramComponent::shadersDisabled() {
  LibraryHost* host = LibraryHost::link.installed();
  return host ? host->shadersDisabled() : standInNoShaders;
}

void ShaderProgramComponent::disableShaders() { setShadersDisabled(true); }

void ShaderProgramComponent::setShadersDisabled(bool disabled) {
  if (LibraryHost* host = LibraryHost::link.installed())
    host->setShadersDisabled(disabled);
  else
    standInNoShaders = disabled;
}

std::vector<ShaderProgramComponent::Definition> ShaderProgramComponent::readDefinitions(
    const KTLStructure& root, const std::string& resourcesPath) {
  // The type map starts with both spellings of each kind and is shared by every shader of the
  // file.
  std::map<std::string, int32_t> types = {{"i", 0}, {"f", 1}, {"int", 0}, {"float", 1}};
  std::vector<Definition> definitions;
  PathVariables variables;
  for (const KTLStructure* structure : root.subStructures) {
    if (equalsIgnoringCaseAndSpace(structure->name, "paths")) {
      // Path variables apply only to the shader structures after them; a later "paths" structure
      // replaces the earlier set.
      variables = makePathVariables(structure);
    } else if (equalsIgnoringCaseAndSpace(structure->name, "shader")) {
      Definition d;
      // Keys match ignoring case and spaces; a repeated key keeps its last value, and a stage
      // never named keeps an empty path, with no resource folder in front.
      for (const KTLEntity* entity : structure->subEntities) {
        const std::string& key = entity->key;
        if (equalsIgnoringCaseAndSpace(key, "vertexShader"))
          d.vertexPath = resourcesPath + applyPathVariables(variables, entity->value);
        else if (equalsIgnoringCaseAndSpace(key, "fragmentShader"))
          d.fragmentPath = resourcesPath + applyPathVariables(variables, entity->value);
        else if (equalsIgnoringCaseAndSpace(key, "geometryShader"))
          d.geometryPath = resourcesPath + applyPathVariables(variables, entity->value);
        else if (equalsIgnoringCaseAndSpace(key, "name"))
          d.name = entity->value;
      }
      for (const KTLStructure* sub : structure->subStructures) {
        if (equalsIgnoringCaseAndSpace(sub->name, "defaultVariable"))
          readDefaultVariable(*sub, types, d.defaultVariables);
      }
      definitions.push_back(d);
    }
  }
  return definitions;
}

OrvelShaderProgram* ShaderProgramComponent::buildProgram(const Definition& definition) {
  // The program is always returned, so the caller always files it. Only a failed load that also
  // did not link skips binding and defaults.
  auto* program = new OrvelShaderProgram();
  program->defaultVariables = definition.defaultVariables;
  if (!program->load(definition.vertexPath, definition.fragmentPath, definition.geometryPath)) {
    errorPrinter.newLine() << "Shader program \"" + definition.name + "\" is unusable";
    // A program that did not link cannot be made current or take uniforms.
    if (!program->linked) return program;
  }
  // Bound first because uniform values go to the current program.
  program->bind();
  program->setDefaultVariables();
  return program;
}

void ShaderProgramComponent::load() {
  // Missing any of the three extensions switches shaders off through the same switch that
  // shadersDisabled reads.
  if (!isExtensionSupported("GL_ARB_vertex_shader") || !isExtensionSupported("GL_ARB_fragment_shader") ||
      !isExtensionSupported("GL_ARB_shader_objects")) {
    standardPrinter.newLine() << "Shaders not supported, disabling shader usage";
    disableShaders();
  }
  if (shadersDisabled()) return;
  // Without a resource library the folder is empty, and the file path is just
  // "Shaders/shaders.ktl".
  const std::string folder = resourceLibrary ? resourceLibrary->getResourcesPath() : std::string();
  KTLParser parser;
  if (!parser.parseFile(folder + "Shaders/shaders.ktl") || !parser.root) return;
  for (const Definition& d : readDefinitions(*parser.root, folder)) {
    OrvelShaderProgram* program = buildProgram(d);
    add(d.name, program);
    // Unbinding after each build leaves no program current when loading ends.
    OrvelShaderProgram::unbind();
  }
}

std::map<std::string, OrvelShaderProgram*>& ShaderProgramComponent::shaderPrograms() {
  return ShaderProgramMap::resources;
}

std::set<std::string>& ShaderProgramComponent::loadedResourceFiles() {
  static std::set<std::string> files;
  return files;
}

bool ShaderProgramComponent::loadShaderResourceFile(const std::string& path) {
  // A repeated path only gets a warning: its programs are built again and filed under the same
  // names.
  if (loadedResourceFiles().count(path))
    errorPrinter.newLine() << "Resource file \"" + path + "\" may be loading more than once";
  // Stage paths are resolved against the resource folder, not against the folder of `path`.
  const std::string folder = resourceLibrary ? resourceLibrary->getResourcesPath() : std::string();
  KTLParser parser;
  bool parsed = parser.parseFile(path) && parser.root;
  if (parsed) {
    for (const Definition& d : readDefinitions(*parser.root, folder)) {
      OrvelShaderProgram* program = buildProgram(d);
      ShaderProgramMap::add(d.name.c_str(), program);
      OrvelShaderProgram::unbind();
    }
  }
  // Recorded even when parsing failed, so a retry at the same path also warns.
  loadedResourceFiles().insert(path);
  return parsed;
}
