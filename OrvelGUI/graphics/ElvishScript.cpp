/*
 * Lays out and draws text in a script whose vowels sit over the preceding sign. typesetLine walks
 * the text from a start index, advancing a pen over consonants and placing vowel marks over them
 * without advancing, and answers where the next line starts. renderCharacter turns one character
 * into glyph quads, adding a short carrier stroke when a vowel has no sign before it to sit on.
 */
#include "graphics/ElvishScript.h"

bool ElvishScript::isVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

bool ElvishScript::isWhitespace(char c) { return c == '\n' || c == ' ' || c == '\t'; }

bool ElvishScript::hasGlyph(char c) {
  // Codes above 127 come out of the cast as 128 to 255, so they have no glyph.
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127;
}

bool ElvishScript::carriesMark(char c) { return hasGlyph(c) && c != ' ' && !isVowel(c); }

int32_t ElvishScript::typesetLine(const Display& d, int32_t start, std::vector<Placement>& line) {
  const int32_t length = static_cast<int32_t>(d.text.size());
  if (start < 0) start = 0;
  if (start >= length) return start;
  float x = d.textOffset;
  int32_t lastBreak = -1;

  for (int32_t i = start; i < length; ++i) {
    const char c = d.text[i];
    if (c == ' ') {
      // A break points at the character after the space, clamped to the last index: in "ab cd" the
      // space at 2 gives 3.
      lastBreak = i + 1 < length - 1 ? i + 1 : length - 1;
      x = static_cast<float>(x + 0.3 * d.fontSize);
      continue;
    }
    if (c == '\t') {
      x = static_cast<float>(x + 2.1 * d.fontSize);
      continue;
    }
    if (c == '\n') {
      // A single-line display shows a line feed as nothing rather than failing on it.
      if (d.multiLine) return i + 1;
      continue;
    }
    if (!hasGlyph(c)) continue;

    const float w = d.characterDimensions(c).x();
    const char previous = i > start ? d.text[i - 1] : ' ';
    if (isVowel(c) && i > start && carriesMark(previous)) {
      // The mark is centred over the preceding glyph; the pen stays where it is.
      const double wPrevious = d.characterDimensions(previous).x();
      // The pen x already lies past the previous glyph: with a previous width of 10 placed at 0,
      // no letter spacing and a vowel of width 4, x is 10 and the mark goes at 10 - 7 = 3, so both
      // glyphs centre on 5.
      line.push_back({i, static_cast<float>(x - (wPrevious + w) * 0.5)});
      continue;
    }
    // Marks skip this check, since they never widen the line.
    if (d.multiLine && d.textOffset + x + w >= d.width) {
      if (lastBreak == -1) {
        if (i > start) return i;
        // Not even one glyph fits: it takes the line alone, so that the text still advances.
        line.push_back({i, x});
        return i + 1;
      }
      while (!line.empty() && line.back().index >= lastBreak) line.pop_back();
      return lastBreak;
    }
    line.push_back({i, x});
    x += d.fontSize * d.letterSpacing + w;
  }
  return length;
}

std::vector<ElvishScript::Quad> ElvishScript::renderCharacter(const Display& d,
                                                              const Vertex<3, float>& position,
                                                              int32_t index) {
  std::vector<Quad> quads;
  if (index < 0 || static_cast<size_t>(index) >= d.text.size()) return quads;
  const char c = d.text[index];
  if (!hasGlyph(c)) return quads;
  const float x = position.x(), y = position.y();
  const Vertex<2, float> size = d.characterDimensions(c);
  if (!isVowel(c)) {
    quads.push_back({c - 32, x, y, size.x(), size.y()});
    return quads;
  }
  // A vowel at index 0 gets no carrier; elsewhere the carrier starts at the vowel's horizontal
  // centre and is three quarters of the bar glyph's height.
  if (index > 0) {
    const char previous = d.text[index - 1];
    if (!carriesMark(previous)) {
      const Vertex<2, float> bar = d.characterDimensions('|');
      quads.push_back({carrierGlyph, x + size.x() * 0.5f, y, bar.x(), 0.75f * bar.y()});
    }
  }
  // The vowel's own glyph is shifted by -0.1 of the font size in y.
  quads.push_back({c - 32, x, static_cast<float>(y - 0.1 * d.fontSize), size.x(), size.y()});
  return quads;
}
