/*
 * A small gate that outputs one number. Unwired, activation steps the number by 1 and wraps it
 * within -10 to 10; wired, update copies the input into it. openSettings builds a window with a
 * text field whose enter, key and dying signals come back to the gate to set the value or close
 * the window. draw shows the value as a row of glyph faces from the typeface's atlas over a
 * textured box.
 */
#include "mechanisms/ConstantGate.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "geometry/BoxMeshBuilders.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"
#include "graphics/TextureBlock.h"
#include "gui/InputEvent.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/MechanismLinks.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextInput.h"

namespace Quillmere {

namespace {

// Atlas coordinates from 200 up tell the mechanism shader to read the glyph atlas (on unit 2)
// instead of the block atlas.
constexpr float glyphAtlasOffset = 200.0f;

// A character's place in the default typeface's glyph atlas, shifted into the glyph atlas's
// range, and its width over its height. Without a typeface (no resource library) every glyph is
// an empty half-square.
void glyphOf(OrvelTypeface* typeface, char c, TextureRect& rect, float& aspect) {
  rect = TextureRect(0.0f, 0.0f, 0.0f, 0.0f);
  aspect = 0.5f;
  if (!typeface || !typeface->fontTextureBlock) return;
  // Casting to unsigned char keeps characters above 127 from becoming negative.
  Texture* glyph = typeface->glyphTexture(static_cast<unsigned char>(c));
  if (!glyph) return;
  const TextureBlock::TexCoordRect r = typeface->fontTextureBlock->getTexCoordRect(glyph);
  rect = TextureRect(r.x + glyphAtlasOffset, r.y + glyphAtlasOffset, r.width, r.height);
  // A zero-height rect keeps the 0.5 aspect.
  if (r.height > 0) aspect = r.width / r.height;
}

}  // namespace

ConstantGate::ConstantGate(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(ConstantGateType, bx, by, bz, placedFace) {
  setSize(0.33f, 0.33f, 0.33f);
}

ConstantGate::ConstantGate() : Mechanism(ConstantGateType) { size = Vertex<3, float>(0.33f, 0.33f, 0.33f); }

std::string ConstantGate::getName() { return "Constant Gate"; }
std::string ConstantGate::getTooltip() {
  return "Constant Gate\nOutput: A Constant number (use 'e' or right click to change which number)";
}
std::string ConstantGate::getDescription() {
  return "Constant Gate: when unwired, outputs a constant number (initially 1). Interacting with an unwired "
         "constant gate causes the number to cycle through the range [-10,10]. When wired, a constant gate "
         "will "
         "output the value of its input.";
}
int ConstantGate::getNumInputs() { return 1; }
int ConstantGate::getNumOutputs() { return 1; }
MechanismValue ConstantGate::getOutput(int64_t) { return MechanismValue(value); }

void ConstantGate::update() {
  // Only a nonzero inputs[0] replaces the value; otherwise the gate keeps its own.
  if (inputs[0] != 0) value = to_f(getInput(0));
}

void ConstantGate::activate() {
  value += 1;
  // A step past 10 wraps: 10 goes to -10, and a typed 9.5 becomes 10.5 and so also -10.
  if (value > 10) value = -10;
}

// The value is the gate's own record data, so a loaded gate shows what was saved. Records of
// the older form carry none; they keep the new gate's 1.
uint64_t ConstantGate::getExtraDataSize() { return 4; }
void ConstantGate::serializeExtraData(Orvel::stream& stream) { Orvel::writeF32(stream, value); }
void ConstantGate::unserializeExtraData(Orvel::stream& stream) { value = Orvel::readF32(stream); }
bool ConstantGate::extraDataIsOptional() { return true; }

void ConstantGate::openSettings() {
  OrvelWindow* window = createConfigurationWidget();
  // A null window leaves the gate unchanged.
  if (!window) return;
  window->setDimensions(1, 1, 1);
  window->setX(0.5f);
  window->makeProportional(ProportionalX);
  window->orientFromPersonal(Center);
  auto* label = new TextDisplay(window, "Input Constant Value:");
  label->setFontSize(1.5f);
  label->setPosition(0.5f, 0.5f, 0.0f);
  auto* input = new TextInput(window, "");
  input->setFontSize(1.5f);
  // The field starts half a unit past the end of the label's text.
  input->setPosition(0.5f + label->getX() + label->getTextBounds().width, 0.5f, 0.0f);
  input->setDimensions(6.0f, 1.5f, 1.0f);
  window->centerVertically();
  const WidgetBounds bounds = window->getContentBounds();
  // The window grows to the far edge of its contents plus a half-unit margin.
  window->setDimensions(bounds.minimum[0] + bounds.extent[0] + 0.5f,
                        bounds.minimum[1] + bounds.extent[1] + 0.5f, 1.0f);
  // Kept for valueEntered to read; the dying signal clears it, so a dead field is never read.
  valueInput = input;
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(input, "text enter", this, &ConstantGate::valueEntered);
    registry->connect(input, "key pressed", this, &ConstantGate::valueInputKeyPressed);
    registry->connect(input, "dying", this, &ConstantGate::valueInputDied);
  }
  // Typing goes straight into the field.
  if (windowingSystem) windowingSystem->giveFocusTo(input);
}

void ConstantGate::valueEntered() {
  if (!valueInput) return;
  const std::string text = valueInput->getText();
  const char* start = text.c_str();
  char* end = nullptr;
  const float entered = std::strtof(start, &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // strtof skips leading space and the loop skips trailing space, so " 3.5 " is taken. "3.5x", an
  // empty text, or an infinite or not-a-number value is refused, and the window stays open.
  if (end == start || !end || *end != '\0' || !std::isfinite(entered)) {
    errorPrinter.newLine() << "Constant Gate: \"" << text << "\" is not a number; the gate keeps " << value;
    return;
  }
  value = entered;
  closeConfigurationWidget();
}

void ConstantGate::valueInputKeyPressed(InputEvent& event, uint32_t) {
  // Escape closes the window without changing the value.
  if (event.keyCode == EscapeKey) closeConfigurationWidget();
}

void ConstantGate::valueInputDied() { valueInput = nullptr; }

std::string ConstantGate::displayText() const {
  std::string text = toString(value);
  const size_t point = text.find('.');
  // Keeps at most one digit after the point, cutting rather than rounding: "3.14159" becomes
  // "3.1", and "2.5" stays.
  if (point != std::string::npos && point + 2 < text.size()) text.resize(point + 2);
  return text;
}

MeshRange ConstantGate::draw(LLVertexArray& array) {
  const float f = getLightFactor();
  const std::string text = displayText();
  const int64_t n = int64_t(text.size());
  MeshRange range;
  // The background box takes the first 16 vertices and 24 indices, and each character takes 24 of
  // both after them, so one character needs 40 vertices and 48 indices.
  range.vertexCount = 24 * n + 16;
  range.indexCount = 24 * n + 24;
  range.vertexStart = array.allocateVertices(int(range.vertexCount));
  range.indexStart = array.allocateIndices(int(range.indexCount));
  const Vertex<2, float> unturned(0.0f, 0.0f);
  fillBoxFaces(array, range.vertexStart, range.indexStart, position, unturned, size,
               Vertex<4, float>(f, f, f, 1.0f), MechanismLinks::textureRect("ConstantBackground"), false);

  OrvelTypeface* typeface = TextFormat(true).typeface;
  std::vector<TextureRect> rects(text.size());
  std::vector<float> aspects(text.size());
  float d = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    glyphOf(typeface, text[k], rects[k], aspects[k]);
    // Each glyph is 0.75 tall with its aspect times that as width, plus a 0.01 gap.
    d += aspects[k] * 0.75f + 0.01f;
  }
  // A row wider than 1 is scaled down by e to fit the face; the gaps are not scaled.
  const float e = d > 1 ? 1 / d : 1;
  float rowWidth = 0;
  for (size_t k = 0; k < text.size(); ++k) rowWidth += aspects[k] * 0.75f * e + 0.01f;
  // Centres the row: a lone glyph of aspect 0.5 gives a row 0.385 wide starting at x 0.3075.
  float x = (1 - rowWidth) / 2;
  // Slightly larger than the background box, so the glyphs lie outside its faces.
  const Vertex<3, float> glyphBox(size[0] * 1.1f, size[1] * 1.1f, size[2] * 1.1f);
  for (size_t k = 0; k < text.size(); ++k) {
    const float w = aspects[k] * 0.75f * e;
    // Drawn in black, w wide and 0.75 times e tall, raised 0.125 so that an unscaled glyph sits
    // centred in the face's height.
    fillBoxFace(array, range.vertexStart + 16 + 24 * int64_t(k), range.indexStart + 24 + 24 * int64_t(k),
                position, unturned, glyphBox, Vertex<4, float>(0.0f, 0.0f, 0.0f, 1.0f), rects[k],
                Vertex<2, float>(w, 0.75f * e), Vertex<2, float>(x, 0.125f), -1);
    x += w + 0.01f;
  }
  return range;
}

}  // namespace Quillmere
