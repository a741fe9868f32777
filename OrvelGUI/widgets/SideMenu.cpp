/*
 * Builds a menu panel with a horizontal strip of items in a container between two arrows, and
 * folds it with one reusable transition. The constructor lays out the arrows and container, makes
 * the arranger, publishes the fold and unfold slots and wires the arrows to scroll the container
 * while held, then builds the transition. Each fold or unfold first renews the transition's keys
 * from the menu's current width and alpha and from the shift key, then sets its direction and
 * hands it to the caller's chain. Each item's index in the list is bound into its mouse-over
 * connections, so a dying item leaves a null behind instead of shifting the others.
 */
#include "widgets/FoldingAnimations.h"
#include "widgets/SideMenu.h"

#include <algorithm>
#include <cstdlib>

#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/LATexture.h"
#include "gui/Animation.h"
#include "gui/AnimationChain.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/HorizontalArranger.h"
#include "gui/Transition.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/ImageButton.h"

const char* const SideMenu::raisingAnimationName = "raising animation";

using FoldingAnimations::recompose;
using FoldingAnimations::relayTicks;

namespace {

// Lengths are in animation frames; the fold's alpha fade always takes the first half of whatever
// length is in use.
const double kFoldFrames = 20;
// Holding shift slows folding down to a quarter of its speed.
const double kSlowFoldFrames = 80;
const double kRaiseFrames = 10;

}  // namespace

SideMenu::SideMenu(Widget* parent) : Widget(parent) {
  leftArrow = new ImageButton(this, nullptr, nullptr);
  addOwnPart(leftArrow);
  leftArrow->setPosition(0.1f, 0.5f, 0);
  leftArrow->setWidth(0.9f);
  leftArrow->setPersonalColor(0.2f, 0.2f, 0.2f, 9.0f);

  rightArrow = new ImageButton(this, nullptr, nullptr);
  addOwnPart(rightArrow);
  rightArrow->orientFromParent(TopRight);
  rightArrow->setPosition(1.0f, 0.5f, 0);
  rightArrow->setWidth(0.9f);
  rightArrow->setPersonalColor(0.2f, 0.2f, 0.2f, 9.0f);

  setTexture(findWidgetTexture("menu"));
  setPersonalColor(1, 1, 1, 1);
  setFamilyColor(1, 1, 1, 0.9f);
  setDimensions(15, 4, 0);
  addDrawingFlag(DoubleSegmented);

  container = new Widget(this);
  addOwnPart(container);
  container->setPersonalAlpha(0);
  container->setPosition(1.5f, 0, 0);
  restoreLayout();

  arranger = std::make_unique<HorizontalArranger>();
  arranger->setSpacing(0.1f);
  arranger->setPosition(0, 0.5f, 0);

  SignalRegistry_t* registry = getSignalRegistry();
  // Other widgets reach fold and unfold by these slot names; each receives the chain that will run
  // the transition.
  registry->addSlot(this, "fold", &SideMenu::fold);
  registry->addSlot(this, "unfold", &SideMenu::unfold);
  registry->connect(leftArrow, "mouse pressed", this, &SideMenu::scrollLeft);
  registry->connect(rightArrow, "mouse pressed", this, &SideMenu::scrollRight);
  registry->connect(leftArrow, "mouse released", this, &SideMenu::stopStripScroll);
  registry->connect(rightArrow, "mouse released", this, &SideMenu::stopStripScroll);

  // Built last, because it reads the width and family alpha set above as the values the menu
  // unfolds to.
  buildTransition();
}

SideMenu::~SideMenu() = default;

bool SideMenu::destroyAddedChildren() {
  Widget::destroyAddedChildren();
  // A dying item leaves the list through itemDied, so walk a copy.
  const std::vector<Widget*> added = items;
  for (Widget* item : added)
    if (item != nullptr) item->die();
  return true;
}

void SideMenu::restoreLayout() {
  // A negative width is the menu's width less 3: the strip keeps 1.5 free on either side.
  container->proportionalFlags |= ProportionalHeight | ProportionalDepth;
  container->setDimensions(-3, 1, 1);
  leftArrow->setHeight(-1);
  rightArrow->setHeight(-1);
}

void SideMenu::scrollLeft() { container->scrollAnimated(-1, 0, 0, 1); }
void SideMenu::scrollRight() { container->scrollAnimated(1, 0, 0, 1); }
void SideMenu::stopStripScroll() { container->stopScrolling(); }

void SideMenu::buildTransition() {
  const float width = getWidth();
  const float alpha = familyColor[3];

  // The members have no parent: hiding or showing a widget stops every child animation of its
  // alpha. The transition, a child of the menu, takes them along when it dies.
  foldTransition = new Transition(this);
  addOwnPart(foldTransition);
  // Kept after it ends, so that fold and unfold can reverse and rerun the same transition.
  foldTransition->deleteWhenDone = false;

  shownAnimation = new Animation<bool>(&showing);
  shownAnimation->addKeyFrame(true, 0);
  shownAnimation->addKeyFrame(true, kFoldFrames);
  shownAnimation->enablePreCondition(false);
  getSignalRegistry()->connect(shownAnimation, "tick", this, &recompose);

  widthAnimation = new Animation<float>(&dimensions[0]);
  widthAnimation->addKeyFrame(0.0f, 0);
  widthAnimation->addKeyFrame(width, kFoldFrames);
  widthAnimation->enablePreCondition(width);
  relayTicks(widthAnimation, this, "dimensions changed");

  // Rotation about index 1 swings the panel from 89 to 0 while the width grows from 0 to the full
  // width; reversed, both run back.
  rotationAnimation = new Animation<float>(&rotations[1]);
  rotationAnimation->addKeyFrame(89.0f, 0);
  rotationAnimation->addKeyFrame(0.0f, kFoldFrames);
  relayTicks(rotationAnimation, this, "rotation changed");

  alphaAnimation = new Animation<float>(&familyColor[3]);
  // Alpha climbs from 0 to the menu's alpha by half time and holds there. With 20 frames,
  // unfolding reaches full alpha at frame 10; folding keeps it until frame 10 and then fades it
  // out.
  alphaAnimation->addKeyFrame(0.0f, 0);
  alphaAnimation->addKeyFrame(alpha, kFoldFrames / 2);
  alphaAnimation->addKeyFrame(alpha, kFoldFrames);
  alphaAnimation->enablePreCondition(alpha);
  relayTicks(alphaAnimation, this, "family color changed");

  for (AnimationBase* member : std::vector<AnimationBase*>{shownAnimation, widthAnimation, rotationAnimation,
                                                           alphaAnimation}) {
    member->deleteWhenDone = false;
    foldTransition->addAnimation(member);
  }
  // The menu is shown from construction: the fold stands at its unfolded end, so that a first
  // fold runs the whole way back instead of ending at once.
  shownAnimation->time = kFoldFrames;
  widthAnimation->time = kFoldFrames;
  rotationAnimation->time = kFoldFrames;
  alphaAnimation->time = kFoldFrames;
  for (AnimationBase* member : foldTransition->members) member->ended = true;
  foldTransition->ended = true;
}

void SideMenu::refreshFoldAnimation() {
  // Shift is read at each fold or unfold, and the keys then stay fixed for that run. With shift
  // held, the 80-frame length puts the alpha's middle key at 40.
  const bool slow = conflux != nullptr && (conflux->modifierState & ShiftModifier) != 0;
  const double length = slow ? kSlowFoldFrames : kFoldFrames;
  // Width and alpha are read as they stand, so resizing or recolouring the menu between runs
  // changes what the next unfold reaches.
  const float width = dimensions[0];
  const float alpha = familyColor[3];
  widthAnimation->keyValues[1] = width;
  widthAnimation->keyTimes[1] = length;
  widthAnimation->setPreCondition(width);
  alphaAnimation->keyValues[1] = alphaAnimation->keyValues[2] = alpha;
  alphaAnimation->keyTimes[1] = length / 2;
  alphaAnimation->keyTimes[2] = length;
  alphaAnimation->setPreCondition(alpha);
  rotationAnimation->keyTimes[1] = length;
  shownAnimation->keyTimes[1] = length;
}

void SideMenu::unfold(AnimationChain* chain) {
  refreshFoldAnimation();
  // Forward runs from the folded to the unfolded end; reversing only when the transition points
  // the other way means a repeated unfold keeps its direction.
  if (foldTransition->direction == AnimationBase::Backward) foldTransition->reverse();
  chain->addAnimation(foldTransition);
}

void SideMenu::fold(AnimationChain* chain) {
  refreshFoldAnimation();
  // Folding needs the backward direction, towards zero width and alpha.
  if (foldTransition->direction == AnimationBase::Forward) foldTransition->reverse();
  chain->addAnimation(foldTransition);
}

Widget* SideMenu::addWidgetItem(Widget* widget) {
  if (widget == nullptr) return nullptr;
  // A widget already in the container is neither reparented nor marked changed.
  if (widget->parent != container) {
    widget->setParent(container);
    widget->markChanged();
  }
  // Items take the menu's height less 1: a menu 4 high gives items 3 high, and texture items 3 by
  // 3.
  widget->setHeight(getHeight() - 1);
  addItem(widget);
  return widget;
}

ImageButton* SideMenu::addTextureItem(Texture* texture) {
  auto* button = new ImageButton(container, texture, texture);
  const float side = getHeight() - 1;
  button->setDimensions(side, side, 0);
  button->setPersonalAlpha(1);
  addItem(button);
  return button;
}

void SideMenu::addItem(Widget* widget) {
  items.push_back(widget);
  arranger->insertWidget(widget, -1);
  // This index is bound into both mouse connections, so it must keep naming this item; itemDied
  // therefore nulls entries instead of erasing them.
  const int index = static_cast<int>(items.size()) - 1;
  SignalRegistry_t* registry = getSignalRegistry();
  registry->connect(widget, "mouse entered", this, &SideMenu::itemMousedOver, index, true);
  registry->connect(widget, "mouse exited", this, &SideMenu::itemMousedOver, index, false);
  // The dying signal carries the widget itself, which itemDied then looks up in the arranger and
  // in the list.
  registry->connect(widget, "dying", this, &SideMenu::itemDied, widget);
}

void SideMenu::itemDied(Widget* item) {
  // The item leaves the row; its place in the list stays, so that the other items keep their
  // indices.
  const int place = arranger->indexOf(item);
  if (place >= 0) arranger->removeWidgetAt(place);
  // Every entry equal to the item is nulled, so an item added twice leaves no stale pointer.
  std::replace(items.begin(), items.end(), item, static_cast<Widget*>(nullptr));
}

void SideMenu::setItemSpacing(float spacing) { arranger->setSpacing(spacing); }

void SideMenu::setRaiseOnMouseOver(bool raise) { raiseOnMouseOver = raise; }

void SideMenu::itemMousedOver(int index, bool entered) {
  if (!raiseOnMouseOver) return;
  // Null entries are items that died and are skipped.
  if (index < 0 || index >= static_cast<int>(items.size()) || items[index] == nullptr) return;
  Widget* item = items[index];
  AnimationBase* raising = item->getAnimation(raisingAnimationName);
  // The first entry builds the rise: a 10-frame transition, stored on the item under
  // raisingAnimationName, that lifts its z position by 1 and takes its personal alpha to 1.1.
  if (raising == nullptr) {
    // Only an entry starts a rise; an exit without a rise has nothing to undo.
    if (!entered) return;
    auto* transition = new Transition(item);
    transition->deleteWhenDone = false;
    auto* lift = new Animation<float>(&item->position[2]);
    lift->addKeyFrame(item->position[2], 0);
    lift->addKeyFrame(item->position[2] + 1, kRaiseFrames);
    relayTicks(lift, item, "position changed");
    auto* brighten = new Animation<float>(&item->personalColor[3]);
    brighten->addKeyFrame(item->personalColor[3], 0);
    brighten->addKeyFrame(1.1f, kRaiseFrames);
    brighten->enablePreCondition(item->personalColor[3]);
    relayTicks(brighten, item, "personal color changed");
    for (AnimationBase* member : std::vector<AnimationBase*>{lift, brighten}) {
      member->deleteWhenDone = false;
      transition->addAnimation(member);
    }
    item->addAnimation(raisingAnimationName, transition);
    transition->start();
    return;
  }
  // Leaving while rising or risen turns the rise into a sink that deletes itself at the end, so
  // the next entry builds a fresh rise from the item's resting values. A rise that had already
  // finished is restarted so that it runs back.
  if (!entered && raising->direction == AnimationBase::Forward) {
    // Sinking back: the animation dies at the end, and the item loses it.
    raising->reverse();
    raising->setDeleteWhenDone(true);
    if (raising->ended) raising->start();
  } else if (entered && raising->direction == AnimationBase::Backward && !raising->ended) {
    raising->reverse();
    raising->setDeleteWhenDone(false);
  }
}

bool SideMenu::command(const std::string& name, const std::vector<std::string>& arguments,
                       std::string& result) {
  if (name == "addWidgetItem") {
    if (arguments.size() != 1) {
      printCommandError();
      return true;
    }
    // A text that is not a number parses as 0 and, like anything outside 1 to 0xFFFFFFFF, finds no
    // widget.
    const long long id = std::strtoll(arguments[0].c_str(), nullptr, 10);
    Widget* widget = nullptr;
    if (windowingSystem != nullptr && id > 0 && id <= 0xFFFFFFFFll)
      widget = windowingSystem->getWidget(static_cast<uint32_t>(id));
    // The menu cannot hold itself, anything it stands in, or another composite's own part (the
    // strip's items are the strip's to destroy).
    bool holdable = widget != nullptr && widget != container && !widget->isPartOfParent();
    // The walk from the menu up through its parents rejects the menu itself and each of its
    // ancestors.
    for (Entity* e = this; holdable && e != nullptr; e = e->parent)
      if (e == widget) holdable = false;
    if (!holdable) {
      errorPrinter.newLine() << "Side menu " + std::to_string(this->id) + " cannot add widget \"" + arguments[0] +
                                    "\": no widget it can hold has that id";
      return true;
    }
    // The answer is the id of the added item, which is the widget that was passed.
    result = std::to_string(addWidgetItem(widget)->id);
    return true;
  }
  if (name == "addTextureItem") {
    if (arguments.size() != 1) {
      printCommandError();
      return true;
    }
    const long long number = std::strtoll(arguments[0].c_str(), nullptr, 10);
    LATexture* texture = nullptr;
    // An id out of range leaves the texture null, and a button without a picture is still added.
    if (number > 0 && number <= 0xFFFFFFFFll) texture = LATexture::fromId(static_cast<uint32_t>(number));
    result = std::to_string(addTextureItem(texture)->id);
    return true;
  }
  if (name == "setRaiseOnMouseOver") {
    if (arguments.size() != 1) {
      printCommandError();
    } else if (equalsIgnoringCaseAndSpace(arguments[0], "true")) {
      setRaiseOnMouseOver(true);
    } else if (equalsIgnoringCaseAndSpace(arguments[0], "false")) {
      setRaiseOnMouseOver(false);
    } else {
      printCommandError();
    }
    return true;
  }
  if (name == "setItemSpacing") {
    if (arguments.size() != 1)
      printCommandError();
    else
      setItemSpacing(stringToFloat(arguments[0]));
    return true;
  }
  // Names not handled here go to the base widget's commands, whose answer is returned.
  return Widget::command(name, arguments, result);
}
