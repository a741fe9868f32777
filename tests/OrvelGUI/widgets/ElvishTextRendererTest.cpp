// The vowel-mark script through a real text display: what the display's lines hold and which
// quads it hands the compositor once the renderer is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "widgets/ElvishTextRenderer.h"

namespace {

class ElvishTextRendererTest : public TextFixture {
 protected:
  TextDisplay* elvish(const std::string& text, int32_t styles = 0, float width = -1, float height = -1) {
    TextDisplay* d = display(nullptr, "", styles, width, height);
    d->setRenderer(new ElvishTextRenderer());
    d->setText(text);
    return d;
  }
  // The quads of the display as (left, top, width, height), in the order emitted.
  std::vector<std::vector<float>> quads(TextDisplay* d) {
    compositor->composite();
    std::vector<std::vector<float>> out;
    for (const auto& polygon : compositor->widgetEntries.at(d).polygons) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (const auto& e : polygon.edges) {
        x0 = std::min(x0, e.start.position[0]);
        y0 = std::min(y0, e.start.position[1]);
        x1 = std::max(x1, e.start.position[0]);
        y1 = std::max(y1, e.start.position[1]);
      }
      out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return out;
  }
  void expectQuad(const std::vector<float>& got, std::vector<float> want) {
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "value " << i;
  }
};

TEST_F(ElvishTextRendererTest, AnswersItsQuestionsAndClassifiesCharacters) {
  ElvishTextRenderer r;
  EXPECT_FALSE(r.overridesLayout());
  EXPECT_TRUE(r.overridesTypesetting());
  EXPECT_TRUE(r.overridesRendering());
  EXPECT_TRUE(ElvishTextRenderer::isVowel('y'));
  EXPECT_FALSE(ElvishTextRenderer::isVowel('A'));
  EXPECT_TRUE(ElvishTextRenderer::isWhitespace('\t'));
}

TEST_F(ElvishTextRendererTest, AVowelAfterAConsonantIsARaisedMarkOverIt) {
  TextDisplay* d = elvish("ba");
  ASSERT_EQ(d->lines.size(), 1u);
  ASSERT_EQ(d->lines[0].glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(d->lines[0].glyphs[0].x, 0.0f);
  // The pen stands after b (at 1); the mark is centred over b.
  EXPECT_FLOAT_EQ(d->lines[0].glyphs[1].x, 0.0f);
  const auto q = quads(d);
  ASSERT_EQ(q.size(), 2u) << "no carrier";
  expectQuad(q[0], {0, 0, 1, 1});
  expectQuad(q[1], {0, -0.1f, 1, 1});
}

TEST_F(ElvishTextRendererTest, ANewTextOfTheSameLengthIsDrawnAsItStands) {
  TextDisplay* d = elvish("ba");
  EXPECT_EQ(quads(d).size(), 2u);
  // The second a follows a vowel: it stands on a carrier.
  d->setText("aa");
  EXPECT_EQ(quads(d).size(), 3u);
}

TEST_F(ElvishTextRendererTest, AVowelAfterABlankStandsOnACarrier) {
  TextDisplay* d = elvish(" a");
  ASSERT_EQ(d->lines[0].glyphs.size(), 1u);
  EXPECT_FLOAT_EQ(d->lines[0].glyphs[0].x, 0.3f);
  const auto q = quads(d);
  ASSERT_EQ(q.size(), 2u);
  // The bar starts at the middle of the vowel and is three quarters of its glyph high.
  expectQuad(q[0], {0.3f + 0.5f, 0, 1, 0.75f});
  expectQuad(q[1], {0.3f, -0.1f, 1, 1});
}

TEST_F(ElvishTextRendererTest, WrappingDropsThePartOfTheWordAfterTheLastBlank) {
  // a, b, blank, c fit in 4.2 units; d does not.
  TextDisplay* d = elvish("ab cd", MultiLine, 4.2f, 10);
  ASSERT_EQ(d->lines.size(), 2u);
  EXPECT_EQ(d->lines[0].glyphs.size(), 2u);
  EXPECT_EQ(d->lines[1].glyphs.front().index, 3);
}

TEST_F(ElvishTextRendererTest, ACharacterWiderThanTheLineStillAdvancesTheLayout) {
  TextDisplay* d = elvish("WWW", MultiLine, 1, 10);
  EXPECT_EQ(d->lines.size(), 3u);
  // A line feed in a single-line display is passed over rather than stopping the program.
  TextDisplay* one = elvish("b\nc");
  EXPECT_EQ(one->lines.size(), 1u);
  EXPECT_EQ(one->lines[0].glyphs.size(), 2u);
}

}  // namespace
