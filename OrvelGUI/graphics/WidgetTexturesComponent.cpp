/*
 * Supplies the named widget textures, all drawn from one atlas, and keeps that atlas in a cache
 * file. load reads a definition file whose entries pair a name with a picture path, then either
 * restores the atlas from the cache when it is newer than the definition file and every picture,
 * or loads the pictures, packs them and writes the cache again. Both paths register each name with
 * its member texture through add. The cache stores the raw definition paths, which is how a
 * restored atlas is matched to the definitions; the extra atlas is always made empty.
 */
#include "graphics/WidgetTexturesComponent.h"

#include "core/KTLParser.h"
#include "core/KTLStructure.h"
#include "core/OrvelString.h"
#include "core/PathVariables.h"
#include "core/Printer_t.h"
#include "graphics/Library_t.h"
#include "graphics/ResourceCache.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"

namespace {

// Deletes an atlas read from a cache together with the member textures the reading made.
void discardAtlas(TextureBlock* atlas) {
  // Only for atlases from readCacheFile, whose members were made by the reading and belong to no
  // one else.
  for (Texture* member : atlas->textures) delete member;
  delete atlas;
}

}  // namespace

// The library lives until the process ends; this runs for components made on their own.
WidgetTexturesComponent::~WidgetTexturesComponent() = default;

void WidgetTexturesComponent::getDependencies(std::vector<std::string>& names) {
  names.push_back("FontComponent");
}

std::string WidgetTexturesComponent::getName() { return "WidgetTexturesComponent"; }

std::vector<WidgetTexturesComponent::Definition> WidgetTexturesComponent::readDefinitions(
    const KTLStructure& root, const std::string& resourcesPath) {
  PathVariables variables;
  // Path variables come from the first sub-structure only; each entity's key becomes the name and
  // its value the raw path, with the full path being the resources path plus that value after
  // variable substitution.
  if (!root.subStructures.empty()) variables = makePathVariables(root.subStructures.front());
  std::vector<Definition> definitions;
  for (const KTLEntity* entity : root.subEntities) {
    definitions.push_back(
        Definition{entity->key, entity->value, resourcesPath + applyPathVariables(variables, entity->value)});
  }
  return definitions;
}

void WidgetTexturesComponent::load() {
  // Without a library the prefix is empty, so the paths are used as they are.
  const std::string resourcesPath = resourceLibrary ? resourceLibrary->getResourcesPath() : std::string();
  const std::string cachePath = resourcesPath + "WidgetTextures/widgetTextures.fuc";
  const std::string definitionPath = resourcesPath + "WidgetTextures/widgetTextures.ktl";

  KTLParser parser;
  // Both atlases still exist after a failed read, so later users find objects rather than null
  // pointers.
  if (!parser.parseFile(definitionPath) || !parser.root) {
    errorPrinter.newLine() << "No widget textures: \"" << definitionPath << "\" could not be read";
    widgetTextureBlock = new TextureBlock();
    extraTextureBlock = new TextureBlock();
    return;
  }
  const std::vector<Definition> definitions = readDefinitions(*parser.root, resourcesPath);

  // Freshness is decided from modification times alone, before any picture is read.
  std::vector<std::string> sources{definitionPath};
  for (const Definition& d : definitions) sources.push_back(d.fullPath);
  const bool fresh = ResourceCache::isFresh(cachePath, sources);

  // A stale cache and a cache that cannot be reused both lead to a rebuild, which writes a new
  // cache.
  if (!fresh || !reuseCache(cachePath, definitions)) rebuild(cachePath, definitions);
  extraTextureBlock = new TextureBlock();
}

bool WidgetTexturesComponent::reuseCache(const std::string& cachePath,
                                         const std::vector<Definition>& definitions) {
  auto* atlas = new TextureBlock();
  if (!atlas->readCacheFile(cachePath)) {
    discardAtlas(atlas);
    return false;
  }
  std::vector<Texture*> members;
  for (const Definition& d : definitions) {
    Texture* match = nullptr;
    for (Texture* member : atlas->textures) {
      // Matching is by raw path, ignoring case and spaces, because rebuild stores raw paths in the
      // cache.
      if (member && equalsIgnoringCaseAndSpace(member->path, d.rawPath)) {
        match = member;
        break;
      }
    }
    if (!match) {
      standardPrinter.newLine() << "Saved texture block did not contain texture named \"" << d.name
                                << "\" at path \"" << d.fullPath << "\" recreating saved texture block";
      discardAtlas(atlas);
      return false;
    }
    members.push_back(match);
  }

  // Uploads the stored pixels and levels; no picture file is read on this path.
  atlas->build(false);
  widgetTextureBlock = atlas;
  for (size_t k = 0; k < definitions.size(); ++k) {
    Texture* member = members[k];
    const TextureBlock::TexCoordRect& inner = atlas->getInnerRect(member);
    // Member sizes come back from the inner rectangle: a 512 atlas and inner width 0.0625 give 32
    // pixels, truncated toward zero.
    member->width = static_cast<int32_t>(static_cast<float>(atlas->width) * inner.width);
    member->height = static_cast<int32_t>(static_cast<float>(atlas->height) * inner.height);
    member->columnBytes = 4 * member->height;
    add(definitions[k].name, member);
  }
  return true;
}

void WidgetTexturesComponent::rebuild(const std::string& cachePath,
                                      const std::vector<Definition>& definitions) {
  std::vector<Texture*> members;
  for (const Definition& d : definitions) {
    auto* texture = new Texture(d.fullPath);
    // The picture is read without an upload; only the atlas goes to OpenGL.
    texture->reload(false);
    if (!texture->hasData() || texture->width <= 0 || texture->height <= 0) {
      // The loader has said why; a transparent pixel keeps the name usable and the packing sound.
      delete texture;
      // A 1×1 pixel with alpha 0 stands in, and its path is set so messages can still name the
      // file.
      texture = new Texture(1, 1, new unsigned char[4]{255, 255, 255, 0});
      texture->path = d.fullPath;
    }
    add(d.name, texture);
    members.push_back(texture);
  }
  widgetTextureBlock = new TextureBlock(members);
  widgetTextureBlock->build(true);
  for (const Definition& d : definitions) {
    // Raw paths replace the full ones after packing and before the cache is written, so reuseCache
    // can compare them with rawPath.
    if (Texture* texture = get(d.name)) texture->path = d.rawPath;
  }
  // Its answer is not checked; the atlas just built is used either way.
  widgetTextureBlock->writeCacheFile(cachePath);
}
