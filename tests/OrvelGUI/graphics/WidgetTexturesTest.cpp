// The widget-texture component over a small resource folder of its own: packing on the first run,
// reuse of the atlas cache, and rebuilds when the cache is stale, incomplete or damaged.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "GraphicsTestSupport.h"
#include "graphics/Library_t.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "graphics/WidgetTexturesComponent.h"
#include "support/GLTestContext.h"

namespace bfs = boost::filesystem;

namespace {

// Fills a picture with one RGBA colour and saves it; the ASSERT returns only from this helper on
// failure.
void writePicture(const std::string& path, int width, int height, const char* rgba) {
  Texture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::memcpy(picture.pixel(x, y), rgba, 4);
  ASSERT_TRUE(picture.save(path));
}

// Lays out a resource folder of its own: two pictures that the definitions list and unlisted.png,
// which is on disk but listed only when a test adds it.
class WidgetTexturesTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    bfs::create_directories(scratch.file("WidgetTextures/skins"));
    writePicture(scratch.file("WidgetTextures/skins/button.png"), 8, 16, "\x10\x20\x30\xff");
    writePicture(scratch.file("WidgetTextures/skins/box.png"), 6, 6, "\xff\x00\x00\xff");
    writePicture(scratch.file("WidgetTextures/skins/unlisted.png"), 4, 4, "\x00\xff\x00\xff");
    // The component resolves its resource paths against this library's resourcesPath; TearDown
    // releases the library before the GL teardown runs.
    library.reset(new Library_t());
    library->resourcesPath = scratch.path();
    cache = scratch.file("WidgetTextures/widgetTextures.fuc");
    definition = scratch.file("WidgetTextures/widgetTextures.ktl");
  }
  void TearDown() override {
    library.reset();
    GLTest::TearDown();
  }

  void writeDefinition(const std::string& entries) {
    // The paths block maps "skins" to the folder, so entries may write "$skins/..."; entries go
    // inside the widgetTextures block.
    writeFileText(definition, "widgetTextures { paths { skins = WidgetTextures/skins; } " + entries + " }");
  }
  // Sets a file's time relative to the cache's.
  void age(const std::string& path, std::time_t offset) {
    // A negative offset makes the file older than the cache, zero makes it equal and a positive
    // one makes it newer.
    bfs::last_write_time(path, bfs::last_write_time(cache) + offset);
  }
  // Each call makes a fresh component, so successive loads share only the files on disk.
  std::unique_ptr<WidgetTexturesComponent> load() {
    std::unique_ptr<WidgetTexturesComponent> component(new WidgetTexturesComponent());
    component->load();
    return component;
  }

  GraphicsScratch scratch;
  std::unique_ptr<Library_t> library;
  std::string cache, definition;
  // The name with a space must be quoted; the paths use the "$skins" prefix.
  const std::string twoEntries = "\"push button\" = \"$skins/button.png\"; box = \"$skins/box.png\";";
};

TEST_F(WidgetTexturesTest, FirstRunPacksAndWritesTheCacheWhichTheNextRunReuses) {
  writeDefinition(twoEntries);
  // Standard output is captured so the second load can be shown not to report a missing member.
  PrinterCapture out(standardPrinter);
  PrinterCapture errors(errorPrinter);
  auto first = load();
  EXPECT_EQ(errors.text(), "");
  ASSERT_TRUE(bfs::exists(cache));
  const std::time_t written = bfs::last_write_time(cache);
  ASSERT_NE(first->widgetTextureBlock, nullptr);
  EXPECT_NE(first->widgetTextureBlock->id, 0u);
  ASSERT_NE(first->extraTextureBlock, nullptr);
  // Every listed picture went into the widget atlas, so the extra block holds nothing.
  EXPECT_TRUE(first->extraTextureBlock->textures.empty());
  Texture* button = first->get("push button");
  ASSERT_NE(button, nullptr);
  // The member keeps the path as written, with "$skins" unexpanded.
  EXPECT_EQ(button->path, "$skins/button.png") << "members remember the path as written";
  EXPECT_TRUE(first->widgetTextureBlock->hasTexture(button));
  EXPECT_EQ(first->get("Push Button"), nullptr) << "names are case-sensitive";

  auto second = load();
  EXPECT_FALSE(out.contains("did not contain")) << out.text();
  // An unchanged cache time shows the second load read the cache instead of packing again.
  EXPECT_EQ(bfs::last_write_time(cache), written) << "a reused cache is left alone";
  struct Expected {
    const char* name;
    int width, height;
  };
  for (const Expected& e : {Expected{"push button", 8, 16}, Expected{"box", 6, 6}}) {
    SCOPED_TRACE(e.name);
    Texture* t = second->get(e.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, e.width);
    EXPECT_EQ(t->height, e.height);
    EXPECT_TRUE(second->widgetTextureBlock->hasTexture(t));
    // Both runs place each member at the same inner position, so the cache preserves the packing.
    const auto& a = first->widgetTextureBlock->getInnerRect(first->get(e.name));
    const auto& b = second->widgetTextureBlock->getInnerRect(t);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
  EXPECT_NE(second->widgetTextureBlock->id, 0u);
  EXPECT_TRUE(second->extraTextureBlock->textures.empty());
  // The reused atlas holds the pictures' pixels: the box is red.
  const auto& placed = second->widgetTextureBlock->getPixelRect(second->get("box"));
  // Samples the centre of the box's pixel rect: red there shows the cache carried the pixels and
  // not only the rectangles.
  const unsigned char* p =
      second->widgetTextureBlock->pixel(placed.x + placed.width / 2, placed.y + placed.height / 2);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
}

TEST_F(WidgetTexturesTest, OnlyNewerListedFilesMakeTheCacheStale) {
  writeDefinition(twoEntries);
  load();
  // Only these files count toward staleness: the definition and the two pictures it lists.
  const char* const listed[] = {"WidgetTextures/widgetTextures.ktl", "WidgetTextures/skins/box.png",
                                "WidgetTextures/skins/button.png"};
  struct Case {
    std::string touched;
    std::time_t offset;  // from the cache's time
    bool rebuilt;
  };
  const Case cases[] = {
      {"WidgetTextures/skins/unlisted.png", 5, false},
      {"WidgetTextures/widgetTextures.ktl", 0, false},  // equal times keep the cache
      {"WidgetTextures/skins/box.png", 5, true},
      {"WidgetTextures/widgetTextures.ktl", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.touched);
    // Start each case from a cache well in the past with every listed file older still.
    bfs::last_write_time(cache, bfs::last_write_time(cache) - 100);
    for (const char* f : listed) age(scratch.file(f), -10);
    const std::time_t before = bfs::last_write_time(cache);
    // Worked case: box.png at +5 is newer than the cache and forces a rebuild, which changes the
    // cache's time; unlisted.png at +5 changes nothing because it is not listed.
    age(scratch.file(c.touched), c.offset);
    auto component = load();
    // A rebuild is detected only by the cache's time changing.
    EXPECT_EQ(bfs::last_write_time(cache) != before, c.rebuilt);
    // Whether rebuilt or reused, the listed member must be available.
    EXPECT_NE(component->get("box"), nullptr);
  }
}

TEST_F(WidgetTexturesTest, CacheWithoutAListedPictureIsRebuilt) {
  writeDefinition(twoEntries);
  load();
  // An older definition file that lists a picture the cache does not hold.
  writeDefinition(twoEntries + " extra = \"$skins/unlisted.png\";");
  // The definition is made older than the cache, so a time check alone would keep it; only the
  // entry missing from the cache can cause the rebuild.
  age(definition, -10);
  PrinterCapture out(standardPrinter);
  auto component = load();
  // The message names the missing entry and its expanded full path.
  EXPECT_TRUE(out.contains("Saved texture block did not contain texture named \"extra\" at path \"" +
                           scratch.file("WidgetTextures/skins/unlisted.png") +
                           "\" recreating saved texture block"))
      << out.text();
  for (const char* name : {"push button", "box", "extra"}) {
    ASSERT_NE(component->get(name), nullptr) << name;
    EXPECT_TRUE(component->widgetTextureBlock->hasTexture(component->get(name))) << name;
  }
  // The new member's width of 4 comes from unlisted.png.
  EXPECT_EQ(component->get("extra")->width, 4);
}

TEST_F(WidgetTexturesTest, RawPathsMatchTheCacheIgnoringCaseAndBlanks) {
  writeDefinition(twoEntries);
  load();
  // Upper-case letters and surrounding blanks in the raw paths; age 0 gives the definition the
  // cache's own time, which keeps the cache.
  writeDefinition("\"push button\" = \"$SKINS/Button.PNG\"; box = \" $skins/box.png \";");
  age(definition, 0);
  PrinterCapture out(standardPrinter);
  auto component = load();
  // No "did not contain" message means the changed paths still matched the cached members.
  EXPECT_FALSE(out.contains("did not contain")) << out.text();
  ASSERT_NE(component->get("push button"), nullptr);
  EXPECT_EQ(component->get("push button")->width, 8);
}

TEST_F(WidgetTexturesTest, DamagedCacheIsRebuiltWithoutStopping) {
  writeDefinition(twoEntries);
  load();
  const std::vector<unsigned char> whole = readFileBytes(cache);
  // Truncates to half the file, to 12 bytes and to nothing.
  for (size_t keep : {whole.size() / 2, size_t(12), size_t(0)}) {
    SCOPED_TRACE(keep);
    PrinterCapture errors(errorPrinter);
    writeFileBytes(cache, std::vector<unsigned char>(whole.begin(), whole.begin() + keep));
    // The sources are aged after writing each damaged cache, against its new time, so staleness
    // never causes the rebuild.
    age(definition, -10);
    for (const char* f : {"WidgetTextures/skins/box.png", "WidgetTextures/skins/button.png"})
      age(scratch.file(f), -10);
    auto component = load();
    ASSERT_NE(component->get("box"), nullptr);
    EXPECT_EQ(component->get("box")->width, 6);
    // A rebuild writes a full-size cache again.
    EXPECT_EQ(readFileBytes(cache).size(), whole.size()) << "a whole cache was written again";
  }
}

// A cache newer than its sources is trusted, so values in it that the atlas never writes must fail
// the reading and send the component back to its sources: a NaN rectangle would become a member's
// size in pixels, and levels that disagree with their limit or the picture draw the menu black.
TEST_F(WidgetTexturesTest, CacheTheAtlasNeverWritesIsRebuiltFromItsSources) {
  // Each case reads a sound cache, changes one field and writes it back with writeCacheFile, so
  // the file is well formed but holds a value the atlas never writes.
  struct Case {
    const char* name;
    std::function<void(TextureBlock&)> change;
  } cases[] = {
      {"a NaN rectangle",
       [](TextureBlock& a) { a.innerRects[0].height = std::numeric_limits<float>::quiet_NaN(); }},
      {"a level limit of 31", [](TextureBlock& a) { a.maxLevel = 31; }},
      {"no levels",
       [](TextureBlock& a) {
         // Each level is freed before the list is cleared.
         for (OrvelImage* level : a.mipLevels) delete level;
         a.mipLevels.clear();
       }},
      {"no atlas pixels",
       [](TextureBlock& a) {
         delete[] a.image_data;
         a.image_data = nullptr;
       }},
  };
  writeDefinition(twoEntries);
  load();
  // The sound copy is restored before every case, so the changes never pile up.
  const std::vector<unsigned char> sound = readFileBytes(cache);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes(cache, sound);
    {
      // A scoped atlas; the textures created by reading are deleted by hand at the end of the
      // scope.
      TextureBlock atlas;
      ASSERT_TRUE(atlas.readCacheFile(cache));
      // The definition has two members, so innerRects[0] exists for the NaN case.
      ASSERT_EQ(atlas.innerRects.size(), 2u);
      c.change(atlas);
      ASSERT_TRUE(atlas.writeCacheFile(cache));
      for (Texture* t : atlas.textures) delete t;
    }
    age(definition, -10);
    for (const char* f : {"WidgetTextures/skins/box.png", "WidgetTextures/skins/button.png"})
      age(scratch.file(f), -10);

    PrinterCapture errors(errorPrinter);
    auto component = load();
    // Both the record's error and the file's error must be printed.
    EXPECT_TRUE(errors.contains("Texture atlas record is damaged")) << errors.text();
    EXPECT_TRUE(errors.contains("widgetTextures.fuc\" is damaged")) << errors.text();
    for (const auto& expected : {std::make_pair("push button", 8), std::make_pair("box", 6)}) {
      Texture* t = component->get(expected.first);
      ASSERT_NE(t, nullptr) << expected.first;
      EXPECT_EQ(t->width, expected.second) << expected.first;
      EXPECT_TRUE(component->widgetTextureBlock->hasTexture(t)) << expected.first;
    }
    EXPECT_NE(component->widgetTextureBlock->id, 0u);
    EXPECT_NE(component->widgetTextureBlock->image_data, nullptr);
    // After the rebuild the number of mip levels matches maxLevel again.
    EXPECT_EQ(component->widgetTextureBlock->mipLevels.size(), component->widgetTextureBlock->maxLevel);
    TextureBlock rebuilt;
    // The rewritten cache must itself read back.
    EXPECT_TRUE(rebuilt.readCacheFile(cache)) << "the rebuild wrote a sound cache";
    for (Texture* t : rebuilt.textures) delete t;
  }
}

TEST_F(WidgetTexturesTest, MissingPicturesAndDefinitionFilesAreReported) {
  writeDefinition(twoEntries + " gone = \"$skins/gone.png\";");
  std::unique_ptr<WidgetTexturesComponent> component;
  {
    PrinterCapture out(standardPrinter);
    PrinterCapture loaderErrors(errorPrinter);
    component = load();
    // Either printer may carry the image loader's report, so both are checked.
    EXPECT_TRUE(out.contains("gone.png") || loaderErrors.contains("gone.png"))
        << "the image loader reports it";
  }
  // An entry whose picture is missing still gets a texture in the atlas under its name.
  ASSERT_NE(component->get("gone"), nullptr) << "the name stays usable";
  EXPECT_TRUE(component->widgetTextureBlock->hasTexture(component->get("gone")));

  // With no definition file the component still creates both blocks but knows no names.
  bfs::remove(definition);
  PrinterCapture errors(errorPrinter);
  auto empty = load();
  EXPECT_TRUE(errors.contains("widgetTextures.ktl")) << errors.text();
  ASSERT_NE(empty->widgetTextureBlock, nullptr);
  ASSERT_NE(empty->extraTextureBlock, nullptr);
  EXPECT_EQ(empty->get("box"), nullptr);
}

}  // namespace
