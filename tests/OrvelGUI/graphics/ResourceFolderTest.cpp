// The engine's own resource folder, as the build stages it: the library starts from it without an
// error line, files every widget texture the GUI asks for, gives the default text format a
// typeface with a glyph for every printable character, and compiles the start-up shaders.
// A copy is used so that caches written here never race another test program's.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "GraphicsTestSupport.h"
#include "core/SignalRegistry_t.h"
#include "graphics/FontComponent.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/ShaderProgramComponent.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "graphics/WidgetTexturesComponent.h"
#include "support/GLTestContext.h"

namespace bfs = boost::filesystem;

namespace {

void copyFolder(const bfs::path& from, const bfs::path& to) {
  bfs::create_directories(to);
  for (const auto& entry : bfs::recursive_directory_iterator(from)) {
    const bfs::path target = to / bfs::relative(entry.path(), from);
    if (bfs::is_directory(entry.path()))
      bfs::create_directories(target);
    else if (entry.path().extension() != ".fuc")
      bfs::copy_file(entry.path(), target, bfs::copy_option::overwrite_if_exists);
  }
}

// Every widget-texture name the widgets, the windowing system and the game's main menu ask for.
const char* const kWidgetTextureNames[] = {
    "button",
    "alt button",
    "checked box",
    "unchecked box",
    "menu",
    "drop down menu item background",
    "window background",
    "window bar",
    "close button",
    "minimize button",
    "maximize button",
    "back button",
    "list background",
    "list item background",
    "scroll bar",
    "scroll bar slider",
    "scroll arrow",
    "slider",
    "slider bar",
    "resizer corner",
    "arrow cursor",
    "stone2",
};

TEST(ResourceFolder, LibraryStartsFromTheStagedFolderWithoutErrors) {
  ASSERT_TRUE(GLTestContext::ensure()) << GLTestContext::lastError();
  GraphicsScratch scratch;
  copyFolder(ORVEL_TEST_STAGED_RESOURCES, scratch.path());

  // Both live to the end of the program, as in the game; the components answer
  // "register components" through the signal registry.
  if (!getSignalRegistry()) new SignalRegistry_t();
  Library_t* library = new Library_t();
  PrinterCapture errors(errorPrinter);
  library->init({"quillmere", "-r", scratch.path()});
  EXPECT_EQ(errors.text(), "");

  WidgetTexturesComponent& widgets = library->widgetTexturesComponent;
  ASSERT_NE(widgets.widgetTextureBlock, nullptr);
  EXPECT_NE(widgets.widgetTextureBlock->id, 0u);
  for (const char* name : kWidgetTextureNames) {
    SCOPED_TRACE(name);
    Texture* texture = widgets.get(name);
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->width, 0);
    EXPECT_GT(texture->height, 0);
    EXPECT_TRUE(widgets.widgetTextureBlock->hasTexture(texture));
  }
  EXPECT_TRUE(scratch.exists("WidgetTextures/widgetTextures.fuc"));

  FontComponent& fonts = library->fontComponent;
  ASSERT_NE(fonts.defaultTextFormat, nullptr);
  OrvelTypeface* face = fonts.defaultTextFormat->typeface;
  ASSERT_NE(face, nullptr);
  EXPECT_FLOAT_EQ(face->maxGlyphHeight, 0.1f);
  EXPECT_FLOAT_EQ(fonts.defaultTextFormat->lineHeight(), 0.8f);
  for (int code = 33; code <= 131; ++code) {
    EXPECT_GT(face->glyphMetric(code).width, 0.0f) << "code " << code << " has no ink";
    EXPECT_LT(face->glyphMetric(code).width, 0.1f) << "code " << code;
  }
  EXPECT_EQ(face->glyphMetric(' ').width, 0.0f) << "text layout spaces blanks itself";
  EXPECT_TRUE(scratch.exists("Fonts/DejaVuSans.fuc"));

  if (!ShaderProgramComponent::shadersDisabled()) {
    for (const char* name : {"windowing system shader", "standard shader", "color picker shader"}) {
      OrvelShaderProgram* program = library->shaderProgramComponent.get(name);
      ASSERT_NE(program, nullptr) << name;
      EXPECT_TRUE(program->isValid()) << name;
    }
  }

  // A second start reuses both caches and files the same textures.
  PrinterCapture out(standardPrinter);
  WidgetTexturesComponent again;
  again.load();
  FontComponent fontsAgain;
  fontsAgain.load();
  EXPECT_FALSE(out.contains("did not contain")) << out.text();
  EXPECT_EQ(errors.text(), "");
  for (const char* name : kWidgetTextureNames) {
    ASSERT_NE(again.get(name), nullptr) << name;
    EXPECT_EQ(again.get(name)->width, widgets.get(name)->width) << name;
  }
  ASSERT_NE(fontsAgain.defaultTextFormat->typeface, nullptr);
  EXPECT_EQ(fontsAgain.defaultTextFormat->typeface->glyphMetric('W').width, face->glyphMetric('W').width);
}

// The arrow cursor's hot spot is found from the picture: its top row and the leftmost inked
// column of the row a fifth of the way down, which must be the tip's column.
TEST(ResourceFolder, ArrowCursorHasItsTipAtTheTopLeft) {
  Texture cursor(std::string(ORVEL_TEST_STAGED_RESOURCES) + "WidgetTextures/arrowCursor.png");
  ASSERT_TRUE(cursor.reload(false));
  const int row = static_cast<int>(cursor.height * 0.8f) - 2;
  int first = -1;
  for (int x = 0; x < cursor.width && first < 0; ++x)
    if (cursor.pixel(x, row)[3] != 0) first = x;
  EXPECT_EQ(first, 0);
  EXPECT_NE(cursor.pixel(1, cursor.height - 1)[3], 0) << "the tip reaches the top row";
}

}  // namespace
