// The resource-library component of typefaces: it reads "Fonts/fonts.ktl" of the resource folder,
// builds one typeface per "font" entry, files each by name and makes the default text format
// that every text display starts from.
#pragma once

#include <string>
#include <vector>

#include "graphics/LibraryComponent.h"
#include "graphics/TextFormat.h"

class KTLStructure;
class OrvelTypeface;

class FontComponent : public LibraryComponent<OrvelTypeface*> {
 public:
  struct FontDefinition {
    std::string name;
    std::string sheetPath;  // on the resource folder
  };
  struct Definitions {
    std::vector<FontDefinition> fonts;
    std::string defaultName;  // the last "defaultFont" entry's name
  };

  FontComponent() = default;
  ~FontComponent() override;

  void load() override;
  std::string getName() override;

  // Reads the entries of a parsed definition file's top-level structures, without OpenGL.
  // Entries lacking "name" or "path_512" are reported and skipped.
  static Definitions readDefinitions(const KTLStructure& root, const std::string& resourcesPath);

  // A copy of the default format (the built-in defaults before load).
  TextFormat getDefaultTextFormat() const;

  // Made by load, owned; null before.
  TextFormat* defaultTextFormat = nullptr;
};
