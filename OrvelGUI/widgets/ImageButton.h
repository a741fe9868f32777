// A textured clickable widget: while a mouse button is held on it, it is drawn darker and shows
// its alternate texture. The scroll-bar arrows, the window-bar buttons and Button build on it;
// users act on its "mouse pressed", which fires when the button goes down.
#pragma once

#include "geometry/Vertex.h"
#include "gui/Widget.h"

class Texture;

class ImageButton : public Widget {
 public:
  // From a press on the button until the next release it receives.
  bool pressed = false;
  // The family colour darkened, taken at the press.
  Vertex<4, float> pressedColor{0.0f, 0.0f, 0.0f, 0.0f};

  // Either texture may be null.
  ImageButton(Widget* parent, Texture* texture, Texture* altTexture);
  ~ImageButton() override;

  // Any mouse button presses it.
  bool mousePressed(InputEvent& event) override;
  bool mouseReleased(InputEvent& event) override;
  const Vertex<4, float>& getFamilyColor() override;
  // The alternate texture while pressed, when there is one; getAltTexture answers the other.
  Texture* const& getTexture() override;
  Texture* const& getAltTexture() override;
};
