// Text layout, alignment, bounds, signals, commands and the quads a text display gives the
// compositor, measured with the fixture's typeface of whole-unit glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "graphics/TextRenderer.h"

namespace {

class TextDisplayTest : public TextFixture {};

std::vector<int32_t> indices(const TextLine& line) {
  std::vector<int32_t> out;
  for (const PlacedGlyph& g : line.glyphs) out.push_back(g.index);
  return out;
}

std::vector<float> xs(const TextLine& line) {
  std::vector<float> out;
  for (const PlacedGlyph& g : line.glyphs) out.push_back(g.x);
  return out;
}

void expectXs(const TextLine& line, std::vector<float> want) {
  std::vector<float> got = xs(line);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "glyph " << i;
}

TEST_F(TextDisplayTest, SingleLinePlacesGlyphsAndAdvancesOverBlanksAndTabs) {
  TextDisplay* d = display(nullptr, "ab c\td");
  ASSERT_EQ(d->lines.size(), 1u);
  EXPECT_EQ(indices(d->lines[0]), (std::vector<int32_t>{0, 1, 3, 5}));
  expectXs(d->lines[0], {0, 1, 2.3f, 3.3f + 1.2f});
  const TextBounds b = d->getTextBounds();
  EXPECT_NEAR(b.width, 5.5f, 1e-5);
  EXPECT_NEAR(b.height, 1.0f, 1e-5);
  // The constructor and matchTextDimensions size the display to its text.
  EXPECT_NEAR(d->getWidth(), 5.5f, 1e-5);
  EXPECT_NEAR(d->getHeight(), 1.0f, 1e-5);

  // Letter spacing adds size x spacing after every glyph; the text offset moves every line.
  d->format.letterSpacing = 0.5f;
  d->format.fontSize = 2.0f;
  d->setTextOffsets(0.25f, 0.5f, 0);
  expectXs(d->lines[0], {0.25f, 3.25f, 6.85f, 12.25f});
  EXPECT_FLOAT_EQ(d->lines[0].y, 0.5f);
}

TEST_F(TextDisplayTest, MultiLineBreaksAtLineFeedsWithoutATrailingEmptyLine) {
  TextDisplay* d = display(nullptr, "ab\n\ncd", MultiLine, 20, 10);
  ASSERT_EQ(d->lines.size(), 3u);
  EXPECT_EQ(indices(d->lines[0]), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(d->lines[1].glyphs.empty());
  EXPECT_EQ(indices(d->lines[2]), (std::vector<int32_t>{4, 5}));
  EXPECT_FLOAT_EQ(d->lines[1].y, 0.8f);
  EXPECT_FLOAT_EQ(d->lines[2].y, 1.6f);
  EXPECT_NEAR(d->getTextBounds().height, 1.0f + 1.6f, 1e-5);

  d->setText("ab\n");
  EXPECT_EQ(d->lines.size(), 1u);
}

TEST_F(TextDisplayTest, WrappingMovesWholeWordsAndCutsWordsLongerThanTheLine) {
  // "bbb" would end at 5.3: it goes to the next line whole, and the blank's line keeps "aa".
  TextDisplay* d = display(nullptr, "aa bbb", MultiLine, 5, 10);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(indices(d->lines[0]), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(indices(d->lines[1]), (std::vector<int32_t>{3, 4, 5}));
  expectXs(d->lines[1], {0, 1, 2});

  // Without a blank the word is cut at the margin, character by character.
  d->setDimensions(3.5f, 10, 1);
  d->setText("aaaaaaa");
  ASSERT_EQ(d->lines.size(), 3u);
  EXPECT_EQ(d->lines[0].glyphs.size(), 3u);
  EXPECT_EQ(d->lines[1].glyphs.size(), 3u);
  EXPECT_EQ(d->lines[2].glyphs.size(), 1u);

  // The x offset is also kept as the right margin.
  d->setTextOffsets(0.5f, 0, 0);
  EXPECT_EQ(d->lines[0].glyphs.size(), 2u);

  // A blank as the last character never names a break beyond the text.
  d->setTextOffsets(0, 0, 0);
  d->setText("aaa ");
  EXPECT_EQ(d->lines.size(), 1u);
}

TEST_F(TextDisplayTest, ACharacterWiderThanTheLineStillTakesALineOfItsOwn) {
  // Every "W" is 3 units on a line 1 unit wide: each takes a line alone instead of the layout
  // never moving on.
  struct Case {
    const char* text;
    size_t lines;
  } cases[] = {{"W", 1}, {"WWW", 3}, {"   W", 2}, {"W aW", 3}, {"aW", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextDisplay* d = display(nullptr, c.text, MultiLine, 1, 10);
    EXPECT_EQ(d->lines.size(), c.lines);
    size_t glyphs = 0;
    for (const TextLine& line : d->lines) {
      EXPECT_LE(line.glyphs.size(), 1u);
      glyphs += line.glyphs.size();
    }
    EXPECT_EQ(glyphs,
              std::string(c.text).size() - std::count(c.text, c.text + std::string(c.text).size(), ' '));
  }
}

TEST_F(TextDisplayTest, HorizontalAlignmentUsesTheLastVisibleGlyph) {
  TextDisplay* d = display(nullptr, "ab  ", 0, 10, 2);
  d->setHorizontalTextAlignment(RightAligned);
  d->rebuildGlyphs();
  expectXs(d->lines[0], {8, 9});
  d->setHorizontalTextAlignment(Centered);
  d->rebuildGlyphs();
  expectXs(d->lines[0], {4, 5});

  // Line by line in a MultiLine text; empty lines stay as they are.
  d->addTextStyle(MultiLine);
  d->setText("a\n\nbbbb");
  ASSERT_EQ(d->lines.size(), 3u);
  expectXs(d->lines[0], {4.5f});
  expectXs(d->lines[2], {3, 4, 5, 6});
}

TEST_F(TextDisplayTest, VerticalAlignmentPlacesTheBlockOfLines) {
  TextDisplay* d = display(nullptr, "a\nb", MultiLine, 10, 10);
  d->setTextOffsets(0, 0.5f, 0);
  EXPECT_FLOAT_EQ(d->lines[0].y, 0.5f);
  // (H - n LH + y offset) / 2 with n = 2, LH = 0.8.
  d->setVerticalTextAlignment(Centered);
  d->rebuildGlyphs();
  EXPECT_NEAR(d->lines[0].y, (10 - 1.6f + 0.5f) * 0.5f, 1e-5);
  EXPECT_NEAR(d->lines[1].y, (10 - 1.6f + 0.5f) * 0.5f + 0.8f, 1e-5);
  d->setVerticalTextAlignment(BottomAligned);
  d->rebuildGlyphs();
  EXPECT_NEAR(d->lines[0].y, 10 - (1.6f - 0.5f), 1e-5);

  // A single line ignores the vertical alignment.
  TextDisplay* one = display(nullptr, "a", 0, 10, 10);
  one->setVerticalTextAlignment(Centered);
  one->rebuildGlyphs();
  EXPECT_FLOAT_EQ(one->lines[0].y, 0.0f);
}

TEST_F(TextDisplayTest, BoundsOfTextWithoutGlyphs) {
  TextDisplay* fresh = useFace(new TextDisplay(nullptr, ""));
  const TextBounds none = fresh->getTextBounds();
  EXPECT_EQ(none.width, 0.0f);
  EXPECT_EQ(none.height, 0.0f) << "never laid out";

  // Blanks only: no width, one line's height, so a caption sized from it keeps its height.
  TextDisplay* blanks = display(nullptr, "  \t ");
  EXPECT_EQ(blanks->getTextBounds().width, 0.0f);
  EXPECT_FLOAT_EQ(blanks->getTextBounds().height, 1.0f);
  blanks->setText("");
  EXPECT_EQ(blanks->getTextBounds().width, 0.0f);
  EXPECT_FLOAT_EQ(blanks->getTextBounds().height, 1.0f);
}

TEST_F(TextDisplayTest, CharactersWithoutAGlyphTakeNoRoomAndDrawNothing) {
  // A control character, the bytes of an accented letter in UTF-8 and a byte beyond the arrows.
  const std::string text = std::string("a\x01") + "\xc3\xa9" + "\xf0" + "b";
  TextDisplay* d = display(nullptr, text);
  ASSERT_EQ(d->lines.size(), 1u);
  const TextLine& line = d->lines[0];
  ASSERT_EQ(line.glyphs.size(), 6u);
  EXPECT_FLOAT_EQ(line.glyphs.back().x, 1.0f);
  // Bytes 128 to 131 are the arrows.
  EXPECT_FLOAT_EQ(d->getCharacterDimensions('\x80')[0], 1.0f);
  EXPECT_FLOAT_EQ(d->getCharacterDimensions('\x84')[0], 0.0f);

  compositor->composite();
  EXPECT_EQ(compositor->widgetEntries.at(d).polygons.size(), 2u) << "one quad for a and one for b";

  // Without a typeface at all no glyph has a size (only the letter spacing remains), and nothing
  // breaks.
  TextDisplay* bare = new TextDisplay(nullptr, "abc");
  EXPECT_LT(bare->getTextBounds().width, 0.1f);
  EXPECT_EQ(bare->getTextBounds().height, 0.0f);
  compositor->composite();
}

TEST_F(TextDisplayTest, TextChangedFollowsEveryRealChange) {
  TextDisplay* d = display(nullptr, "ab");
  SignalCounter changed(d, "text changed");
  d->setText("ab");
  EXPECT_EQ(changed.emissions, 0) << "same text";
  d->appendText("");
  EXPECT_EQ(changed.emissions, 1) << "an empty addition still counts";
  d->setFontSize(2);
  d->setTextOffsets(1, 0, 0);
  EXPECT_EQ(changed.emissions, 3);
  d->setFontColor(1, 0, 0, 1);
  d->setHorizontalTextAlignment(Centered);
  EXPECT_EQ(changed.emissions, 3) << "colour and alignment do not relay out";
  EXPECT_EQ(d->getText(), "ab");
}

TEST_F(TextDisplayTest, MultiLineWithoutDimensionsReportsAndShowsNothing) {
  TextDisplay* d = useFace(new TextDisplay(nullptr, ""));
  d->addTextStyle(MultiLine);
  d->setDimensions(0.1f, 5, 1);
  errorPrinter.echoToConsole = true;
  {
    Capture errors(errorPrinter);
    d->setText("hello");
    EXPECT_EQ(errors.count("MultiLine Text displays must be provided with dimensions"), 1u);
    EXPECT_EQ(errors.count("Text: hello"), 1u);
    EXPECT_EQ(errors.count("Dims: 0.1 x 5"), 1u);
  }
  EXPECT_TRUE(errorPrinter.echoToConsole) << "the echo flag is restored";
  errorPrinter.echoToConsole = false;
  EXPECT_TRUE(d->lines.empty());
  EXPECT_EQ(d->getTextBounds().width, 0.0f);

  // An empty text asks for nothing.
  Capture quiet(errorPrinter);
  d->setText("");
  EXPECT_TRUE(quiet.text().empty());
}

TEST_F(TextDisplayTest, CommandsAndTheirArgumentWords) {
  TextDisplay* d = display(nullptr, "ab");
  Capture errors(errorPrinter);
  const char* const wrong = "failed, incorrect arguments";

  EXPECT_EQ(d->runCommand("getText"), "ab");
  d->runCommand("setText \"abcd\",true");
  EXPECT_EQ(d->getText(), "abcd");
  EXPECT_FLOAT_EQ(d->getWidth(), 4.0f) << "the flag matches the dimensions";
  EXPECT_EQ(d->runCommand("getTextWidth"), toString(4.0f));
  EXPECT_EQ(d->runCommand("getTextHeight"), toString(1.0f));
  d->runCommand("appendText ef");
  EXPECT_EQ(d->getText(), "abcdef");
  EXPECT_FLOAT_EQ(d->getWidth(), 4.0f) << "without the flag the size stays";

  d->runCommand("setFontColor 1,0.5,0");
  EXPECT_TRUE((d->format.fontColor == Vertex<4, float>(1, 0.5f, 0, 1)));
  d->runCommand("setFontColor 1,0.5,0,0.25");
  EXPECT_FLOAT_EQ(d->format.fontColor[3], 0.25f);
  d->runCommand("setHorizontalTextAlignment \" right Aligned\"");
  EXPECT_EQ(d->horizontalAlignment, RightAligned);
  d->runCommand("setVerticalTextAlignment centered");
  EXPECT_EQ(d->verticalAlignment, Centered);
  d->runCommand("setTextOffsets 1,2,3");
  EXPECT_TRUE((d->textOffsets == Vertex<3, float>(1, 2, 3)));
  d->runCommand("setFontSize 2");
  EXPECT_FLOAT_EQ(d->format.fontSize, 2.0f);
  d->runCommand("addTextStyle LineWrap");
  EXPECT_EQ(d->textStyles, LineWrap);
  EXPECT_FLOAT_EQ(d->outlineWidth(), 0.0f);
  EXPECT_EQ(errors.count(wrong), 0u);

  // Wrong words and counts print the command error, change nothing and still count as handled.
  // The outline is a style of the game's code only: its name is as unknown to the commands as any.
  d->runCommand("addTextStyle multiline");
  d->runCommand("addTextStyle Outlined");
  d->runCommand("setHorizontalTextAlignment TopAligned");
  d->runCommand("setFontColor 1,2");
  d->runCommand("setTextOffsets 1,2");
  d->runCommand("setFontSize");
  EXPECT_EQ(errors.count(wrong), 6u);
  EXPECT_EQ(errors.count("unrecognized command"), 0u);
  EXPECT_EQ(d->textStyles, LineWrap);
  EXPECT_FLOAT_EQ(d->outlineWidth(), 0.0f);
  EXPECT_EQ(d->horizontalAlignment, RightAligned);
  d->addTextStyle(Outlined);
  EXPECT_GT(d->outlineWidth(), 0.0f) << "from code an outline reaches beyond the glyphs";

  // Names it does not know go on to the widget's own commands.
  d->runCommand("setPosition 1,2,3");
  EXPECT_TRUE((d->getPosition() == Vertex<3, float>(1, 2, 3)));
}

TEST_F(TextDisplayTest, ComposesOneQuadPerGlyphInTheFontColour) {
  Widget* window = new Widget(nullptr);
  window->setDimensions(20, 20, 1);
  window->setFamilyColor(1, 1, 1, 0.5f);
  TextDisplay* d = display(window, "ab c");
  d->setPosition(2, 3, 0);
  d->setFontColor(1, 0, 0.5f, 1);
  compositor->composite();

  const WidgetEntry& entry = compositor->widgetEntries.at(d);
  ASSERT_EQ(entry.vertexCount, 3 * 6);
  std::vector<Vertex<3, float>> corners = arrayPositions();
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int i = entry.firstVertex; i < entry.firstVertex + entry.vertexCount; ++i) {
    minX = std::min(minX, corners[i][0]);
    maxX = std::max(maxX, corners[i][0]);
    minY = std::min(minY, corners[i][1]);
    maxY = std::max(maxY, corners[i][1]);
    const float* c = compositor->vertexArray->accC(i);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 0.5f) << "faded with its window";
  }
  EXPECT_NEAR(minX, 2.0f, 1e-4);
  EXPECT_NEAR(maxX, 5.3f, 1e-4);
  EXPECT_NEAR(minY, 3.0f, 1e-4);
  EXPECT_NEAR(maxY, 4.0f, 1e-4);
}

TEST_F(TextDisplayTest, ClipRegionIsTheTextUnlessABackgroundIsDrawn) {
  TextDisplay* d = display(nullptr, "ab", 0, 10, 4);
  d->setTextOffsets(1, 1, 0);
  auto box = [](const RegionPolygon& r) {
    std::vector<float> b = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& e : r.edges) {
      b[0] = std::min(b[0], e.start[0]);
      b[1] = std::min(b[1], e.start[1]);
      b[2] = std::max(b[2], e.start[0]);
      b[3] = std::max(b[3], e.start[1]);
    }
    return b;
  };
  EXPECT_EQ(box(d->getClipRegion()), (std::vector<float>{1, 1, 3, 2}));
  d->removeDrawingFlag(NoBackground);
  EXPECT_EQ(box(d->getClipRegion()), (std::vector<float>{0, 0, 10, 4}));
}

TEST_F(TextDisplayTest, FillParentTakesTheParentsSize) {
  Widget* button = new Widget(nullptr);
  button->setDimensions(6, 2, 1);
  TextDisplay* caption = display(button, "ok");
  caption->fillParent();
  EXPECT_FLOAT_EQ(caption->getWidth(), 6.0f);
  button->setDimensions(8, 3, 1);
  EXPECT_FLOAT_EQ(caption->getWidth(), 8.0f);
  EXPECT_FLOAT_EQ(caption->getHeight(), 3.0f);

  TextDisplay* top = display(nullptr, "ok");
  top->fillParent();
  EXPECT_FLOAT_EQ(top->getWidth(), 2.0f) << "without a parent nothing changes";
}

// A renderer that typesets nothing and answers its own start: the layout must still end.
class StuckRenderer : public TextRenderer {
 public:
  bool overridesLayout() override { return false; }
  bool overridesTypesetting() override { return true; }
  bool overridesRendering() override { return true; }
  void layout(TextDisplay*, std::vector<TextLine>&) override {}
  int32_t typesetLine(TextDisplay*, int32_t start, TextLine& line) override {
    line.glyphs.push_back(PlacedGlyph{start, 0});
    return start;
  }
  void renderCharacter(TextDisplay*, const Vertex<3, float>&, int32_t index) override {
    drawn.push_back(index);
  }
  std::vector<int32_t> drawn;
};

TEST_F(TextDisplayTest, ARendererIsAskedFirstAndOwnedByTheDisplay) {
  TextDisplay* d = display(nullptr, "abc", MultiLine, 10, 10);
  auto* renderer = new StuckRenderer();
  d->setRenderer(renderer);
  d->rebuildGlyphs();
  EXPECT_EQ(d->lines.size(), 3u);
  compositor->composite();
  EXPECT_EQ(renderer->drawn, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(compositor->widgetEntries.at(d).polygons.empty());
}

}  // namespace
