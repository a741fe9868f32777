// A wide panel with a horizontal strip of items (any widgets, or picture buttons) between two
// arrow buttons. The strip clips its items; holding an arrow scrolls it towards that end. Items
// may rise towards the viewer and brighten while the mouse is over them. A parent's animation
// chain folds and unfolds the panel through its slots "fold" and "unfold": it swings about its
// vertical axis, widens from nothing and fades in, four times slower while shift is held.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/Widget.h"

class AnimationChain;
class HorizontalArranger;
class ImageButton;
class Transition;
template <typename T>
class Animation;

class SideMenu : public Widget {
 public:
  // Left to right; each is a child of the container.
  std::vector<Widget*> items;
  std::unique_ptr<HorizontalArranger> arranger;
  // Kept for the menu's life; its members' keys are renewed before every run.
  Transition* foldTransition = nullptr;
  Animation<float>* widthAnimation = nullptr;
  Animation<float>* rotationAnimation = nullptr;
  Animation<float>* alphaAnimation = nullptr;
  Animation<bool>* shownAnimation = nullptr;
  // Holds the items and clips them to the strip between the arrows.
  Widget* container = nullptr;
  ImageButton* leftArrow = nullptr;
  ImageButton* rightArrow = nullptr;
  bool raiseOnMouseOver = false;

  // The name under which an item keeps its rising and sinking.
  static const char* const raisingAnimationName;

  explicit SideMenu(Widget* parent);
  ~SideMenu() override;
  // The items in the strip go with any other added children; the strip and arrows stay.
  bool destroyAddedChildren() override;

  // "addWidgetItem" id, "addTextureItem" texture id, "setRaiseOnMouseOver" true|false,
  // "setItemSpacing" number; each answers true, also after an argument error.
  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;

  virtual void buildTransition();
  // Renews the fold's keys from the present width and alpha, and its length from the shift key.
  virtual void refreshFoldAnimation();
  // Moves the widget into the strip at the strip's height; its width stays.
  virtual Widget* addWidgetItem(Widget* widget);
  // A square picture button with the texture (which may be null).
  virtual ImageButton* addTextureItem(Texture* texture);
  virtual void addItem(Widget* widget);
  virtual void itemMousedOver(int index, bool entered);
  virtual void setRaiseOnMouseOver(bool raise);
  virtual void setItemSpacing(float spacing);
  virtual void fold(AnimationChain* chain);
  virtual void unfold(AnimationChain* chain);
  // Gives the container and the arrows their sizes again.
  virtual void restoreLayout();

 private:
  void scrollLeft();
  void scrollRight();
  void stopStripScroll();
  void itemDied(Widget* item);
};
