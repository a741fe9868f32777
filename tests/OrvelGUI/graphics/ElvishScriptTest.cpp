#include <gtest/gtest.h>

#include "graphics/ElvishScript.h"

namespace {

// Glyphs 1 unit wide and 2 high, except 'w' (3 wide) and the bar (0.5 by 4).
ElvishScript::Display display(const std::string& text, bool multiLine = false, float width = 0) {
  ElvishScript::Display d;
  d.text = text;
  d.fontSize = 2;
  d.letterSpacing = 0.25f;  // the pen advances 0.5 + width
  d.multiLine = multiLine;
  d.width = width;
  d.characterDimensions = [](char c) {
    if (c == 'w') return Vertex<2, float>(3.0f, 2.0f);
    if (c == '|') return Vertex<2, float>(0.5f, 4.0f);
    return Vertex<2, float>(1.0f, 2.0f);
  };
  return d;
}

using Placements = std::vector<ElvishScript::Placement>;

std::vector<int32_t> indices(const Placements& p) {
  std::vector<int32_t> r;
  for (const auto& e : p) r.push_back(e.index);
  return r;
}

TEST(ElvishScript, CharacterClasses) {
  for (char c : std::string("aeiouy")) EXPECT_TRUE(ElvishScript::isVowel(c)) << c;
  for (char c : std::string("AEIOUYbz1 |")) EXPECT_FALSE(ElvishScript::isVowel(c)) << c;
  for (char c : std::string("\n \t")) EXPECT_TRUE(ElvishScript::isWhitespace(c));
  EXPECT_FALSE(ElvishScript::isWhitespace('\r'));
}

TEST(ElvishScript, VowelAfterConsonantIsAMarkOverIt) {
  auto d = display("ba");
  d.textOffset = 4;
  Placements line;
  EXPECT_EQ(ElvishScript::typesetLine(d, 0, line), 2);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_FLOAT_EQ(line[0].x, 4);
  // The pen after b is 4 + 0.5 + 1; the mark sits half the sum of both widths back.
  EXPECT_FLOAT_EQ(line[1].x, 5.5f - 1);
  // The pen did not move for the mark: a following consonant comes right after b.
  Placements three;
  ElvishScript::typesetLine(display("bac"), 0, three);
  EXPECT_FLOAT_EQ(three[2].x, 1.5f);

  auto quads = ElvishScript::renderCharacter(d, Vertex<3, float>(3.5f, 10, 0), 1);
  ASSERT_EQ(quads.size(), 1u);  // raised, no carrier
  EXPECT_EQ(quads[0].glyph, 'a' - 32);
  EXPECT_FLOAT_EQ(quads[0].y, 10 - 0.2f);
}

TEST(ElvishScript, VowelsWithoutAConsonantStandAloneOnACarrier) {
  struct Case {
    const char* text;
    int32_t vowel;
    bool carrier;
  };
  const Case cases[] = {
      {" a", 1, true},   // after a blank
      {"ae", 1, true},   // after another vowel
      {"a", 0, false},   // at the text's start: raised only
      {"bA", 1, false},  // upper case is an ordinary glyph
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = display(c.text);
    Placements line;
    ElvishScript::typesetLine(d, 0, line);
    // An ordinary glyph advances the pen: the vowel does not sit over its predecessor.
    ASSERT_FALSE(line.empty());
    if (line.size() == 2) {
      EXPECT_FLOAT_EQ(line[1].x, line[0].x + 1.5f);
    }

    auto quads = ElvishScript::renderCharacter(d, Vertex<3, float>(7, 10, 0), c.vowel);
    bool isVowel = ElvishScript::isVowel(c.text[c.vowel]);
    ASSERT_EQ(quads.size(), c.carrier ? 2u : 1u);
    if (c.carrier) {
      EXPECT_EQ(quads[0].glyph, ElvishScript::carrierGlyph);
      EXPECT_FLOAT_EQ(quads[0].x, 7.5f);  // from the middle of the vowel's box
      EXPECT_FLOAT_EQ(quads[0].w, 0.5f);
      EXPECT_FLOAT_EQ(quads[0].h, 3.0f);  // three quarters of the bar
    }
    EXPECT_FLOAT_EQ(quads.back().y, isVowel ? 9.8f : 10.0f);
  }
}

TEST(ElvishScript, BlanksAndTabsMoveThePen) {
  Placements line;
  ElvishScript::typesetLine(display("b \tc"), 0, line);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_FLOAT_EQ(line[1].x, 1.5f + 0.6f + 4.2f);
}

TEST(ElvishScript, FullLinesBreakAfterTheLastBlank) {
  // Each glyph advances 1.5; a character fits while offset + x + w stays below the width.
  struct Case {
    const char* text;
    float width;
    int32_t next;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {"ab cd", 5.5f, 3, {0, 1}},      // d does not fit: c goes to the next line
      {"ab wc", 6.0f, 3, {0, 1}},      // overflow right after the blank: nothing else removed
      {"b c\tdw", 10.0f, 2, {0}},      // a tab inside the word does not move the break
      {"bbbbbb", 4.5f, 3, {0, 1, 2}},  // no blank: the line ends where the text overflows
      {"w", 2.0f, 1, {0}},             // not even one glyph fits: it still takes the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Placements line;
    EXPECT_EQ(ElvishScript::typesetLine(display(c.text, true, c.width), 0, line), c.next);
    EXPECT_EQ(indices(line), c.kept);
  }
}

TEST(ElvishScript, TrailingBlankBreaksAtTheLastIndex) {
  // The break never lies past the text: a final blank sets it to the last index.
  Placements line;
  auto d = display("bbb ", true, 4.0f);
  EXPECT_EQ(ElvishScript::typesetLine(d, 0, line), 2);  // no break yet when b 3 overflows
  Placements tail;
  EXPECT_EQ(ElvishScript::typesetLine(d, 2, tail), 4);
  EXPECT_EQ(indices(tail), (std::vector<int32_t>{2}));
}

TEST(ElvishScript, LineFeedsEndMultiLineLinesAndVanishOtherwise) {
  Placements line;
  EXPECT_EQ(ElvishScript::typesetLine(display("ab\ncd", true, 100), 0, line), 3);
  Placements single;
  EXPECT_EQ(ElvishScript::typesetLine(display("ab\ncd"), 0, single), 5);
  EXPECT_EQ(indices(single), (std::vector<int32_t>{0, 1, 3, 4}));
}

TEST(ElvishScript, WithoutMultiLineAnyWidthStaysOnOneLine) {
  std::string text(200, 'w');
  Placements line;
  EXPECT_EQ(ElvishScript::typesetLine(display(text, false, 1), 0, line), 200);
  EXPECT_EQ(line.size(), 200u);
}

TEST(ElvishScript, LayoutOfAnyTextAdvances) {
  // Repeated typesetting, as a display's layout does it, always consumes the text.
  for (std::string text : {std::string("ww ww ww"), std::string("a e i o u"), std::string("\n\n\n"),
                           std::string("b\x01\xff"
                                       "a\r"),
                           std::string(" ")}) {
    auto d = display(text, true, 2.5f);
    int32_t at = 0, lines = 0;
    while (at < static_cast<int32_t>(text.size()) && lines < 100) {
      Placements line;
      int32_t next = ElvishScript::typesetLine(d, at, line);
      ASSERT_GT(next, at) << text;
      for (const auto& p : line) EXPECT_TRUE(ElvishScript::hasGlyph(text[p.index]));
      at = next;
      ++lines;
    }
  }
}

TEST(ElvishScript, CharactersWithoutGlyphDrawNothing) {
  auto d = display(std::string("\x01\xe9", 2));
  EXPECT_TRUE(ElvishScript::renderCharacter(d, Vertex<3, float>(), 0).empty());
  EXPECT_TRUE(ElvishScript::renderCharacter(d, Vertex<3, float>(), 1).empty());
  EXPECT_TRUE(ElvishScript::renderCharacter(d, Vertex<3, float>(), 5).empty());
}

}  // namespace
