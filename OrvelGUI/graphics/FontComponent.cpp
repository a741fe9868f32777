/*
 * Loads the typeface library: load parses the font definition file under the resource folder,
 * readDefinitions turns its top-level "font" and "defaultFont" entries into names and sheet paths,
 * each font is filed under its name, and a heap TextFormat is built around the default font.
 * getDefaultTextFormat hands out copies of that format and falls back to built-in values before
 * load.
 */
#include "graphics/FontComponent.h"

#include "core/KTLParser.h"
#include "core/KTLStructure.h"
#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelTypeface.h"

FontComponent::~FontComponent() { delete defaultTextFormat; }

std::string FontComponent::getName() { return "FontComponent"; }

FontComponent::Definitions FontComponent::readDefinitions(const KTLStructure& root,
                                                          const std::string& resourcesPath) {
  Definitions definitions;
  for (const KTLStructure* structure : root.subStructures) {
    // Structure names match ignoring case and spaces; a sheet "serif.png" under the resource
    // folder "res/" becomes "res/Fonts/serif.png".
    if (equalsIgnoringCaseAndSpace(structure->name, "font")) {
      const KTLEntity* name = structure->lookup("name");
      const KTLEntity* sheet = structure->lookup("path_512");
      if (!name || !sheet) {
        errorPrinter.newLine() << "A \"font\" entry needs \"name\" and \"path_512\"; skipping it";
        continue;
      }
      definitions.fonts.push_back(FontDefinition{name->value, resourcesPath + "Fonts/" + sheet->value});
    } else if (equalsIgnoringCaseAndSpace(structure->name, "defaultFont")) {
      const KTLEntity* name = structure->lookup("name");
      if (!name) {
        errorPrinter.newLine() << "A \"defaultFont\" entry needs \"name\"; skipping it";
        continue;
      }
      // "size" is read by the format's users as 1.0; the entry's value is not used.
      definitions.defaultName = name->value;
    }
  }
  return definitions;
}

void FontComponent::load() {
  // Without a resource library the path is empty, so the file is looked for relative to the
  // working directory.
  const std::string resourcesPath = resourceLibrary ? resourceLibrary->getResourcesPath() : std::string();
  KTLParser parser;
  std::string defaultName;
  // If the file fails to parse, no fonts are added and the default name stays empty, so the
  // format's typeface is whatever get answers for that name.
  if (parser.parseFile(resourcesPath + "Fonts/fonts.ktl") && parser.root) {
    const Definitions definitions = readDefinitions(*parser.root, resourcesPath);
    for (const FontDefinition& font : definitions.fonts) add(font.name, new OrvelTypeface(font.sheetPath));
    defaultName = definitions.defaultName;
  }

  auto* format = new TextFormat(false);
  format->fontSize = 1.0f;
  format->reserved = 0;
  format->fontColor = Vertex<4, float>(0.0f, 0.0f, 0.0f, 1.0f);
  format->typeface = get(defaultName);
  format->letterSpacing = 0.025f;
  format->lineSpacing = 1.0f;
  // The previous format is freed before it is replaced, so a repeated load leaves exactly one
  // owned format.
  delete defaultTextFormat;
  defaultTextFormat = format;
}

TextFormat FontComponent::getDefaultTextFormat() const {
  if (defaultTextFormat) return *defaultTextFormat;
  TextFormat builtIn(false);
  builtIn.fontColor = Vertex<4, float>(0.0f, 0.0f, 0.0f, 1.0f);
  return builtIn;
}
