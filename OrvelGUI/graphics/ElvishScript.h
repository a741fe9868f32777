// The rules of the script in which the vowels a, e, i, o, u and y are marks set over the preceding
// consonant, or over a short carrier stroke when no consonant precedes them. Pure functions over
// the display's text and glyph sizes, so that a text renderer can apply them to any display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Vertex.h"

class ElvishScript {
 public:
  // What typesetting and drawing read of a text display.
  struct Display {
    std::string text;
    float fontSize = 1;
    float letterSpacing = 0;
    bool multiLine = false;
    float textOffset = 0;  // the horizontal text offset
    float width = 0;       // the display's width
    // The width and height of a character's glyph at the display's font size.
    std::function<Vertex<2, float>(char)> characterDimensions;
  };
  struct Placement {
    int32_t index;
    float x;
  };
  // One textured quad: the glyph of character code glyph + 32 at (x, y) of size (w, h).
  struct Quad {
    int32_t glyph;
    float x, y, w, h;
  };

  static bool isVowel(char c);
  static bool isWhitespace(char c);
  // Codes 32 to 127: the characters that have a glyph a signed byte can reach.
  static bool hasGlyph(char c);
  // Whether a vowel after this character is set over it: any sign with a glyph but the blank
  // and the vowels.
  static bool carriesMark(char c);

  // Appends the placements of the line starting at `start` and answers where the next line starts.
  // A line always takes at least one character, so a layout loop always comes to an end.
  static int32_t typesetLine(const Display& d, int32_t start, std::vector<Placement>& line);
  // The quads that draw the character at `index` with its left edge at `position`.
  static std::vector<Quad> renderCharacter(const Display& d, const Vertex<3, float>& position, int32_t index);

  static constexpr int32_t carrierGlyph = 124 - 32;  // the vertical bar
};
