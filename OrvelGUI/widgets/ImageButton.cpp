/*
 * Keeps the pressed flag that drawing reads through the overridden colour and texture getters. A
 * press darkens the family colour and swaps the two textures; a release restores both.
 */
#include "widgets/ImageButton.h"

ImageButton::ImageButton(Widget* parent, Texture* texture, Texture* altTexture) : Widget(parent) {
  this->texture = texture;
  this->altTexture = altTexture;
}

ImageButton::~ImageButton() = default;

bool ImageButton::mousePressed(InputEvent&) {
  pressed = true;
  const Vertex<4, float>& family = Widget::getFamilyColor();
  // Each channel is scaled to 40% and alpha is kept, e.g. (1, 1, 1, 0.8) becomes (0.4, 0.4, 0.4,
  // 0.8).
  pressedColor = Vertex<4, float>(family[0] * 0.4f, family[1] * 0.4f, family[2] * 0.4f, family[3]);
  markChanged();
  return true;
}

bool ImageButton::mouseReleased(InputEvent&) {
  pressed = false;
  markChanged();
  return true;
}

const Vertex<4, float>& ImageButton::getFamilyColor() {
  return pressed ? pressedColor : Widget::getFamilyColor();
}

Texture* const& ImageButton::getTexture() { return pressed && altTexture != nullptr ? altTexture : texture; }

Texture* const& ImageButton::getAltTexture() {
  return pressed && altTexture != nullptr ? texture : altTexture;
}
