// Text formats on a real typeface, and the font component over definition files of its own.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <memory>

#include "TypefaceTestSupport.h"
#include "graphics/FontComponent.h"
#include "graphics/Library_t.h"
#include "graphics/TextFormat.h"

namespace bfs = boost::filesystem;

namespace {

// TextFormat(true) with no font library loaded has no typeface, so lineHeight() is 0 while the
// other built-in defaults still apply.
TEST(TextFormatDefaults, WithoutALibraryTheBuiltInStyleHasNoLineHeight) {
  const TextFormat format(true);
  EXPECT_EQ(format.typeface, nullptr);
  EXPECT_EQ(format.fontSize, 1.0f);
  EXPECT_EQ(format.letterSpacing, 0.025f);
  EXPECT_EQ(format.lineSpacing, 1.0f);
  EXPECT_EQ(format.fontColor[3], 1.0f);
  EXPECT_EQ(format.lineHeight(), 0.0f);
}

// Line height is fontSize x lineSpacing x the tallest glyph's height: 1 x 1 x 0.8, then 2 x 1 x
// 0.8 = 1.6, then 2 x 2 x 0.8 = 3.2.
TEST_F(TypefaceTest, LineHeightFollowsSizeSpacingAndTheTallestGlyph) {
  OrvelTypeface face(sheet);
  TextFormat format(false);
  format.typeface = &face;
  format.fontSize = 1.0f;
  format.lineSpacing = 1.0f;
  EXPECT_FLOAT_EQ(format.lineHeight(), 0.8f);
  format.fontSize = 2.0f;
  EXPECT_FLOAT_EQ(format.lineHeight(), 1.6f);
  format.lineSpacing = 2.0f;
  EXPECT_FLOAT_EQ(format.lineHeight(), 3.2f);

  // A typeface over an absent file reports errors, captured here so they do not print, and gives a
  // line height of 0.
  PrinterCapture errors(errorPrinter);
  OrvelTypeface blank(scratch.file("absent.png"));
  format.typeface = &blank;
  EXPECT_EQ(format.lineHeight(), 0.0f) << "without ink every line lies on the one before";
}

// The font component over definition files written by the test.
class FontComponentTest : public TypefaceTest {
 protected:
  // SetUp places a Fonts folder holding a copy of the sheet in the scratch folder and points a
  // fresh Library_t at it, so that fonts.ktl written by writeFonts is what a load reads.
  void SetUp() override {
    TypefaceTest::SetUp();
    bfs::create_directories(scratch.file("Fonts"));
    bfs::copy_file(sheet, scratch.file("Fonts/sheet.png"));
    library.reset(new Library_t());
    library->resourcesPath = scratch.path();
  }
  void TearDown() override {
    // The library is released before the base fixture's TearDown, the reverse of SetUp's order.
    library.reset();
    TypefaceTest::TearDown();
  }
  void writeFonts(const std::string& text) { writeFileText(scratch.file("Fonts/fonts.ktl"), text); }
  std::unique_ptr<Library_t> library;
};

// Declares one font named Plain, with every size-specific path naming the same sheet.
const char* kFont =
    "font { name = Plain; path_1024 = sheet.png; path_512 = sheet.png; path_256 = sheet.png;"
    " path_128 = sheet.png; path_64 = sheet.png; }";

// The default entry may come after or before the font entry, or be spelt "DEFAULT font". Each
// layout must load without errors and give a default format on Plain that keeps the built-in size
// rather than the entry's.
TEST_F(FontComponentTest, DefaultFormatNamesItsTypefaceWhereverTheEntryStands) {
  const std::string layouts[] = {
      std::string("fonts { ") + kFont + " defaultFont { name = Plain; size = 20; } }",
      std::string("fonts { defaultFont { name = Plain; size = 12; } ") + kFont + " }",
      std::string("fonts { ") + kFont + " DEFAULT font { name = Plain; size = 12; } }",
  };
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    writeFonts(layout);
    FontComponent fonts;
    PrinterCapture errors(errorPrinter);
    fonts.load();
    EXPECT_EQ(errors.text(), "");
    OrvelTypeface* plain = fonts.get("Plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fonts.defaultTextFormat, nullptr);
    const TextFormat& format = *fonts.defaultTextFormat;
    EXPECT_EQ(format.typeface, plain);
    EXPECT_EQ(format.fontSize, 1.0f) << "the entry's size is not used";
    EXPECT_EQ(format.letterSpacing, 0.025f);
    EXPECT_EQ(format.lineSpacing, 1.0f);
    EXPECT_EQ(format.fontColor[0], 0.0f);
    EXPECT_EQ(format.fontColor[3], 1.0f);
    EXPECT_FLOAT_EQ(format.lineHeight(), 0.8f);
    EXPECT_EQ(fonts.getDefaultTextFormat().typeface, plain);
  }
}

// Once the library's font component is loaded, TextFormat(true) copies its default format,
// including the typeface.
TEST_F(FontComponentTest, FormatsWithDefaultsCopyTheLibrarysDefaultFormat) {
  writeFonts(std::string("fonts { ") + kFont + " defaultFont { name = Plain; size = 12; } }");
  library->fontComponent.load();
  const TextFormat format(true);
  EXPECT_EQ(format.typeface, library->fontComponent.get("Plain"));
  EXPECT_EQ(format.fontColor[3], 1.0f);
  EXPECT_FLOAT_EQ(format.lineHeight(), 0.8f);
}

// A key in the wrong case, or a font with no paths, is reported as an error. A default naming an
// unknown font, or no default entry at all, is not reported. Every case still yields a default
// format without a typeface.
TEST_F(FontComponentTest, IncompleteEntriesAndUnknownNamesLeaveNoTypeface) {
  struct Case {
    std::string text;
    bool reported;
  };
  const Case cases[] = {
      // Keys are matched exactly: "Name" is not "name".
      {"fonts { font { Name = Plain; path_512 = sheet.png; } defaultFont { name = Plain; size = 1; } }",
       true},
      {"fonts { font { name = Plain; } defaultFont { name = Plain; size = 1; } }", true},
      {std::string("fonts { ") + kFont + " defaultFont { name = Other; size = 1; } }", false},
      {std::string("fonts { ") + kFont + " }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeFonts(c.text);
    FontComponent fonts;
    PrinterCapture errors(errorPrinter);
    fonts.load();
    EXPECT_EQ(!errors.text().empty(), c.reported) << errors.text();
    ASSERT_NE(fonts.defaultTextFormat, nullptr);
    EXPECT_EQ(fonts.defaultTextFormat->typeface, nullptr);
    EXPECT_EQ(fonts.defaultTextFormat->lineHeight(), 0.0f);
  }
}

// With no fonts.ktl the error names the file, and load still creates a default format.
TEST_F(FontComponentTest, MissingDefinitionFileStillGivesADefaultFormat) {
  FontComponent fonts;
  PrinterCapture errors(errorPrinter);
  fonts.load();
  EXPECT_TRUE(errors.contains("fonts.ktl")) << errors.text();
  ASSERT_NE(fonts.defaultTextFormat, nullptr);
  EXPECT_EQ(fonts.defaultTextFormat->typeface, nullptr);
}

}  // namespace
