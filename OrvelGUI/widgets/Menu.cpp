/*
 * Builds a menu of stacked entries whose folding buttons open contents beside it, and animates
 * folding and unfolding. Each entry has four parallel slots, indexed by the entry's position: the
 * widget, its content, its state and a lazily made show animation. A press on a folding button
 * runs toggleEntry, which builds a self-deleting AnimationChain. A content with "fold" and
 * "unfold" slots adds its own transition; any other content adds a one-tick show-flag animation.
 * End signals from the chain move states from Folding and Unfolding to Folded and Unfolded, and
 * isMoving blocks a new toggle while any entry is in motion.
 */
#include "widgets/Menu.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "gui/Animation.h"
#include "gui/AnimationChain.h"
#include "gui/Compositor_t.h"
#include "gui/GuiResources.h"
#include "gui/Transition.h"
#include "gui/VerticalArranger.h"
#include "widgets/Button.h"
#include "widgets/FoldingAnimations.h"
#include "widgets/TextDisplay.h"

using FoldingAnimations::recompose;
using FoldingAnimations::relayTicks;

namespace {

// Frames of the two halves of the menu's opening: turning and widening, then stretching.
const double kHalfFold = 12;
// Rotation and alpha reach their resting values by kHalfFold; only the height keeps changing until
// kFullFold.
const double kFullFold = 24;

// The chain announces the end of its member at a position under this name: "sub animation ",
// one byte holding the position, " ended" (the byte 0 ends the name early on both sides).
void connectMemberEnd(AnimationChain* chain, int32_t position, Menu* menu, int index) {
  // The ? is overwritten with the position's byte.
  char name[] = "sub animation ? ended";
  name[14] = static_cast<char>(static_cast<unsigned char>(position % 256));
  // The end of that member is reported with the entry's index bound, which moves that entry's
  // state on.
  getSignalRegistry()->connect(chain, name, menu, &Menu::subAnimationEnded, index);
}

}  // namespace

Menu::Menu(Widget* parent, const std::string& title) : Widget(parent) {
  SignalRegistry_t* registry = getSignalRegistry();
  // These slots let a parent menu run this menu's fold as a step of its own chain, through
  // addContentStep.
  registry->addSlot(this, "fold", &Menu::fold);
  registry->addSlot(this, "unfold", &Menu::unfold);

  setTexture(findWidgetTexture("menu"));
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setFamilyColor(1, 1, 1, 1);
  addDrawingFlag(DoubleSegmented);
  // Only a menu without a parent is made draggable here; addFoldingButton also clears the flag on
  // any content.
  if (parent == nullptr) addUsageFlag(Draggable);

  nameDisplay = new TextDisplay(this, title);
  addOwnPart(nameDisplay);
  nameDisplay->setPosition(0, 0.5f * margin, 0);
  nameDisplay->fillParent();
  nameDisplay->setHorizontalTextAlignment(Centered);

  arranger = std::make_unique<VerticalArranger>();
  arranger->setPosition(margin, margin + nameDisplay->getTextBounds().height, 0);
  arranger->setSpacing(0.1f);

  // layout must run before buildTransition, because the key frames take the menu's size at that
  // moment.
  layout();
  buildTransition();
}

Menu::~Menu() = default;

bool Menu::destroyAddedChildren() { return refuseToDestroyChildren("entries"); }

void Menu::layout() {
  // commonWidth is read only once there are entries. An empty menu is as wide as its title plus
  // the two margins.
  const float column = arranger->widgets.empty() ? 0.0f : arranger->commonWidth;
  const float width = std::max(2 * margin + column, 2 * margin + nameDisplay->getTextBounds().width);
  // Centres the entry column; for example, a width of 3 and a column of 2 put it at x = 0.5.
  arranger->setPosition((width - column) / 2, arranger->getY(), arranger->getZ());
  setDimensions(width, arranger->getY() + arranger->getTotalHeight() + margin, 0);
}

void Menu::buildTransition() {
  const float w0 = getWidth();
  const float h0 = getHeight();
  const float alpha = familyColor[3];
  // The folded height is at most 2 and never more than the menu itself.
  const float low = std::min(h0, 2.0f);
  SignalRegistry_t* registry = getSignalRegistry();

  // The members have no parent: hiding or showing a widget stops every child animation of its
  // alpha. The transition, a child of the menu, takes them along when it dies.
  foldTransition = new Transition(this);
  addOwnPart(foldTransition);
  // The transition is kept after it ends, so it can be reversed and replayed for every fold and
  // unfold.
  foldTransition->deleteWhenDone = false;
  foldTransition->killMembersOnDie = true;

  // The height holds at low through the turn, then stretches to h0.
  heightAnimation = new Animation<float>(&dimensions[1]);
  heightAnimation->addKeyFrame(low, 0);
  heightAnimation->addKeyFrame(low, kHalfFold);
  heightAnimation->addKeyFrame(h0, kFullFold);
  heightAnimation->enablePreCondition(h0);
  relayTicks(heightAnimation, this, "dimensions changed");

  auto* shown = new Animation<bool>(&showing);
  shown->addKeyFrame(true, 0);
  shown->addKeyFrame(true, kHalfFold);
  shown->addKeyFrame(true, kFullFold);
  shown->enablePreCondition(false);
  registry->connect(shown, "tick", this, &recompose);

  alphaAnimation = new Animation<float>(&familyColor[3]);
  alphaAnimation->addKeyFrame(0.0f, 0);
  alphaAnimation->addKeyFrame(alpha, kHalfFold);
  alphaAnimation->addKeyFrame(alpha, kFullFold);
  alphaAnimation->enablePreCondition(alpha);
  relayTicks(alphaAnimation, this, "family color changed");

  // Turns the menu from -90 to 0 about its second axis during the first half, then holds.
  auto* rotation = new Animation<float>(&rotations[1]);
  rotation->addKeyFrame(-90.0f, 0);
  rotation->addKeyFrame(0.0f, kHalfFold);
  rotation->addKeyFrame(0.0f, kFullFold);
  rotation->enablePreCondition(0.0f);
  relayTicks(rotation, this, "rotation changed");

  widthAnimation = new Animation<float>(&dimensions[0]);
  widthAnimation->addKeyFrame(w0, 0);
  widthAnimation->addKeyFrame(w0, kHalfFold);
  widthAnimation->addKeyFrame(w0, kFullFold);
  widthAnimation->enablePreCondition(w0);
  relayTicks(widthAnimation, this, "dimensions changed");

  for (AnimationBase* member : std::vector<AnimationBase*>{heightAnimation, shown, alphaAnimation, rotation,
                                                           widthAnimation}) {
    // Members are kept for replay, and the transition's killMembersOnDie frees them with it.
    member->deleteWhenDone = false;
    foldTransition->addAnimation(member);
  }
  // Nothing may reach the menu while it turns and stretches.
  registry->connect(foldTransition, "started", this, &Entity::changeLockCount, static_cast<int32_t>(1));
  registry->connect(foldTransition, "ended", this, &Entity::changeLockCount, static_cast<int32_t>(-1));
}

void Menu::updateAnimationValues() {
  const float width = dimensions[0];
  const float height = dimensions[1];
  const float alpha = familyColor[3];
  // Only the resting frames and the preconditions are refreshed from the current size and alpha,
  // so entries added since construction are covered. The start frames keep the values from
  // construction.
  widthAnimation->keyValues[1] = widthAnimation->keyValues[2] = width;
  widthAnimation->setPreCondition(width);
  heightAnimation->keyValues[2] = height;
  heightAnimation->setPreCondition(height);
  alphaAnimation->keyValues[1] = alphaAnimation->keyValues[2] = alpha;
  alphaAnimation->setPreCondition(alpha);
}

int Menu::appendEntry(Widget* entry, Widget* content, int32_t state) {
  // The four vectors grow together, so one index addresses the same entry in each.
  entries.push_back(entry);
  addOwnPart(entry);
  contents.push_back(content);
  entryStates.push_back(state);
  contentAnimations.push_back(nullptr);
  arranger->insertWidget(entry, -1);
  layout();
  return static_cast<int>(entries.size()) - 1;
}

Widget* Menu::addWidget(Widget* widget) {
  if (widget == nullptr) return nullptr;
  if (widget->parent != this) {
    // A widget from elsewhere is reparented and marked changed, so it is drawn in its new place.
    widget->setParent(this);
    widget->markChanged();
  }
  appendEntry(widget, nullptr, Static);
  return widget;
}

Button* Menu::addButton(const std::string& text) {
  auto* button = new Button(this, text);
  appendEntry(button, nullptr, Static);
  return button;
}

Widget* Menu::addFoldingButton(const std::string& text, Widget* content) {
  if (content == nullptr) return nullptr;
  if (content->parent != this) content->setParent(this);
  auto* button = new Button(this, text);
  const int index = appendEntry(button, content, Folded);
  // The content shows outside the menu, to its left, its top level with its button.
  content->addDrawingFlag(ClippingIndependent);
  content->removeUsageFlag(Draggable);
  content->hide(false);
  content->setPosition(0, button->getY(), 0);
  content->orientFromPersonal(TopRight);
  SignalRegistry_t* registry = getSignalRegistry();
  // The button toggles its entry by index, and the content's death resets the entry.
  registry->connect(button, "mouse pressed", this, &Menu::toggleEntry, index);
  registry->connect(content, "dying", this, &Menu::contentDied, index);
  return content;
}

Menu* Menu::addSubmenu(const std::string& text) {
  // A submenu has "fold" and "unfold" slots, so its own transition is used instead of a show-flag
  // animation.
  auto* submenu = new Menu(this, text);
  addFoldingButton(text, submenu);
  return submenu;
}

bool Menu::isMoving() {
  for (int32_t state : entryStates)
    if (state == Folding || state == Unfolding) return true;
  return false;
}

AnimationChain* Menu::newChain() {
  auto* chain = new AnimationChain(this);
  // The chain deletes itself when done, so toggleEntry and keyPressed make a new one for each run.
  chain->deleteWhenDone = true;
  // The members are kept by the menus and contents that own them, for the next run.
  chain->killMembersOnDie = false;
  return chain;
}

AnimationBase* Menu::contentAnimation(int index) {
  if (contentAnimations[index] != nullptr) return contentAnimations[index];
  Widget* content = contents[index];
  // Parented to the content, so it dies with it, which contentDied relies on.
  auto* animation = new Animation<bool>(&content->showing, content);
  animation->deleteWhenDone = false;
  // Its keys span only a fraction of a frame: it ends at its first tick.
  animation->addKeyFrame(true, 0);
  animation->addKeyFrame(true, 0.1);
  animation->addKeyFrame(true, 0.2);
  animation->enablePreCondition(false);
  SignalRegistry_t* registry = getSignalRegistry();
  registry->connect(animation, "tick", content, &recompose);
  contentAnimations[index] = animation;
  return animation;
}

void Menu::contentDied(int index) {
  // The content's animation died with it; the entry's button now opens nothing.
  contents[index] = nullptr;
  contentAnimations[index] = nullptr;
  entryStates[index] = Static;
}

void Menu::addContentStep(AnimationChain* chain, int index, bool open) {
  Widget* content = contents[index];
  // An entry whose content died adds nothing to the chain.
  if (content == nullptr) return;
  const char* slot = open ? "unfold" : "fold";
  SignalRegistry_t* registry = getSignalRegistry();
  if (registry->hasSlot(content, slot)) {
    // A content with the slot, such as a submenu, appends its own steps to this chain: first the
    // folds of its open contents, then its transition.
    registry->triggerSlot(content, slot, chain);
    return;
  }
  AnimationBase* animation = contentAnimation(index);
  const int32_t wanted = open ? AnimationBase::Forward : AnimationBase::Backward;
  // The same animation runs forward to show and backward to hide. It is reversed only when it
  // points the wrong way, since a second reversal would undo the first.
  if (animation->direction != wanted) animation->reverse();
  chain->addAnimation(animation);
}

void Menu::foldContents(AnimationChain* chain) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Only entries that are open or opening are closed.
    if (entryStates[i] != Unfolded && entryStates[i] != Unfolding) continue;
    entryStates[i] = Folding;
    addContentStep(chain, static_cast<int>(i), false);
    // The watched position is the last step now in the chain, the one just added for this entry.
    connectMemberEnd(chain, static_cast<int32_t>(chain->chain.size()) - 1, this, static_cast<int>(i));
  }
}

void Menu::fold(AnimationChain* chain) {
  // The loop only checks whether any content is open; foldContents then does the work once.
  for (int32_t state : entryStates) {
    if (state == Unfolded || state == Unfolding) {
      foldContents(chain);
      break;
    }
  }
  updateAnimationValues();
  // The transition plays backward to fold and forward to unfold.
  if (foldTransition->direction == AnimationBase::Forward) foldTransition->reverse();
  chain->addAnimation(foldTransition);
}

void Menu::unfold(AnimationChain* chain) {
  updateAnimationValues();
  if (foldTransition->direction == AnimationBase::Backward) foldTransition->reverse();
  chain->addAnimation(foldTransition);
}

void Menu::toggleEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  // One fold or unfold at a time.
  if (isMoving()) return;
  const int32_t state = entryStates[index];
  // Entries in motion and Static ones (plain entries, or those whose content died) are ignored.
  if (state != Unfolded && state != Folded) return;
  AnimationChain* chain = newChain();
  if (state == Unfolded) {
    entryStates[index] = Folding;
    addContentStep(chain, index, false);
  } else {
    // Whatever else is open closes first, in the same chain.
    foldContents(chain);
    addContentStep(chain, index, true);
    entryStates[index] = Unfolding;
  }
  // The chain's own end settles the toggled entry; entries folded by foldContents are settled by
  // their member-end signals.
  getSignalRegistry()->connect(chain, "ended", this, &Menu::subAnimationEnded, index);
  chain->start();
}

void Menu::subAnimationEnded(int index) {
  if (index < 0 || index >= static_cast<int>(entryStates.size())) return;
  // A call for an entry that is not in motion has no effect.
  if (entryStates[index] == Unfolding)
    entryStates[index] = Unfolded;
  else if (entryStates[index] == Folding)
    entryStates[index] = Folded;
}

bool Menu::keyPressed(InputEvent& event) {
  // Escape closes every open content in one chain, but only when nothing is moving and some entry
  // is fully open. Otherwise the key goes to Widget.
  if (event.keyCode == EscapeKey && !isMoving() &&
      std::find(entryStates.begin(), entryStates.end(), Unfolded) != entryStates.end()) {
    AnimationChain* chain = newChain();
    foldContents(chain);
    chain->start();
    return true;
  }
  return Widget::keyPressed(event);
}
