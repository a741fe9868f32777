// The resource-library component of the GUI's skins and cursors: every picture named in
// "WidgetTextures/widgetTextures.ktl" is filed by name and packed into one atlas, kept in the
// cache "WidgetTextures/widgetTextures.fuc" while that is newer than the file and the pictures.
// It also makes the empty extra atlas that the compositor fills with other textures at run time.
#pragma once

#include <string>
#include <vector>

#include "graphics/LibraryComponent.h"

class KTLStructure;
class Texture;
class TextureBlock;

class WidgetTexturesComponent : public LibraryComponent<Texture*> {
 public:
  // One entry of the definition file.
  struct Definition {
    std::string name;      // as widgets ask for it, case-sensitive
    std::string rawPath;   // as written; the atlas record stores this to tell its members apart
    std::string fullPath;  // on the resource folder, path variables applied
  };

  WidgetTexturesComponent() = default;
  ~WidgetTexturesComponent() override;

  void getDependencies(std::vector<std::string>& names) override;
  void load() override;
  std::string getName() override;

  // The entries of a parsed definition file: the first top-level structure holds the path
  // variables, every top-level entity is one texture. Works without OpenGL.
  static std::vector<Definition> readDefinitions(const KTLStructure& root, const std::string& resourcesPath);

  // Owned; null before load.
  TextureBlock* widgetTextureBlock = nullptr;
  TextureBlock* extraTextureBlock = nullptr;

 private:
  // Files every definition from the cached atlas; false (nothing filed) when the cache cannot be
  // read or lacks one of the pictures.
  bool reuseCache(const std::string& cachePath, const std::vector<Definition>& definitions);
  void rebuild(const std::string& cachePath, const std::vector<Definition>& definitions);
};
