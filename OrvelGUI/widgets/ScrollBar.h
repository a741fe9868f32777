// A thin bar along the bottom or right edge of its parent that scrolls the parent's content: an
// arrow at each end, a slider that shows how far the parent is scrolled, presses and drags on the
// bar and the mouse wheel over the parent. It keeps no position of its own: it reads and writes
// the parent's sub-position.
#pragma once

#include <set>

#include "gui/Widget.h"

class ImageButton;

enum ScrollBarOrientation : int32_t {
  HorizontalScrollBar = 0,
  VerticalScrollBar = 1,
};

class ScrollBar : public Widget {
 public:
  // Scrolls toward the start of the content; a child placed before the bar.
  ImageButton* decreaseArrow = nullptr;
  // Scrolls toward the end of the content; a child placed after the bar.
  ImageButton* increaseArrow = nullptr;
  // The bar's extent across its axis and the side of both arrow squares.
  const float thickness = 0.8f;

  // The parent is required; orientation is 0 (horizontal) or 1 (vertical).
  ScrollBar(Widget* parent, int orientation);
  ~ScrollBar() override;

  // A press or drag on the bar scrolls the parent so that the point pressed maps to the scroll
  // fraction, the bar's first half unit showing the start of the content.
  bool mousePressed(InputEvent& event) override;
  bool mouseDragged(InputEvent& event) override;
  // The wheel over the parent, passed on to the bar as the parent's listener.
  bool mouseScrolled(InputEvent& event) override;
  // The slider, over the track.
  void drawOverlay() override;
  void collectTextures(std::set<Texture*>& textures) override;
  // Stops listening to the parent, which outlives the bar when it switches its bars off.
  void die() override;

  // Sizes and places the bar and its arrows along the parent's edge.
  void fitToParent();

 private:
  void scrollToPoint(const Vertex<3, float>& guiPoint);
};
