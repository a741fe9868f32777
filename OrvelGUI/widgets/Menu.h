// A titled panel with a column of entries: plain widgets, buttons, and folding entries whose
// button opens a content widget or a whole submenu beside the menu. A submenu swings open about
// its vertical axis while it fades in and stretches to its full height, and swings shut the
// reverse way; while its own animation runs it takes no input. At most one entry is open at a
// time, and Escape closes the open one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Widget.h"

class AnimationChain;
class Button;
class TextDisplay;
class Transition;
class VerticalArranger;
template <typename T>
class Animation;

enum EntryState : int32_t {
  Unfolding = 0,
  Unfolded = 1,
  Folding = 2,
  Folded = 3,
  Static = 4,
};

class Menu : public Widget {
 public:
  // Column order; each entry is a child of the menu.
  std::vector<Widget*> entries;
  // What each entry opens (a content widget or a submenu), or null.
  std::vector<Widget*> contents;
  std::vector<int32_t> entryStates;
  // The menu's own opening and closing, run by a parent menu's chains; kept for the menu's life.
  Transition* foldTransition = nullptr;
  // Members of foldTransition whose keys follow the present geometry.
  Animation<float>* widthAnimation = nullptr;
  Animation<float>* heightAnimation = nullptr;
  Animation<float>* alphaAnimation = nullptr;
  float margin = 0.5f;
  TextDisplay* nameDisplay = nullptr;
  std::unique_ptr<VerticalArranger> arranger;

  Menu(Widget* parent, const std::string& title);
  ~Menu() override;
  // Refused: each entry has its place in the column, the arranger and the open states.
  bool destroyAddedChildren() override;

  // Escape closes the open entries (not the menu) when nothing is moving; other keys pass on.
  bool keyPressed(InputEvent& event) override;

  // Adopts the widget when it belongs elsewhere and adds it as a static entry.
  Widget* addWidget(Widget* widget);
  Button* addButton(const std::string& text);
  // A button that opens the content beside the menu; returns the content.
  Widget* addFoldingButton(const std::string& text, Widget* content);
  // A button that opens a new submenu of that title; returns the submenu.
  Menu* addSubmenu(const std::string& text);

  void toggleEntry(int index);
  // The slots "fold" and "unfold": add the menu's own closing or opening to the chain.
  void fold(AnimationChain* chain);
  void unfold(AnimationChain* chain);
  // Adds the closing of every open entry to the chain.
  void foldContents(AnimationChain* chain);
  void subAnimationEnded(int index);
  // Centres the column and sizes the menu around the title and the entries.
  void layout();
  void updateAnimationValues();
  // Whether any entry is opening or closing.
  bool isMoving();

 private:
  void buildTransition();
  int appendEntry(Widget* entry, Widget* content, int32_t state);
  // The bool animation that shows a content widget (run forward) or hides it (run backward).
  AnimationBase* contentAnimation(int index);
  // Adds the closing (or opening) of the entry's content to the chain.
  void addContentStep(AnimationChain* chain, int index, bool open);
  AnimationChain* newChain();
  void contentDied(int index);
  std::vector<AnimationBase*> contentAnimations;
};
