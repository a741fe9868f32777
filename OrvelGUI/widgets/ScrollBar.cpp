/*
 * Scrolls a parent widget's content from a bar along one of its edges. The constructor builds two
 * arrow buttons: pressing one starts the parent's animated scrolling and releasing it stops the
 * scrolling. It refits the bar whenever the parent's dimensions change and makes the bar the
 * parent's listener for the mouse wheel. Presses and drags on the bar map a point along it to a
 * fraction of the scrollable range and write the parent's sub-position directly. drawOverlay reads
 * the parent's scroll fraction back to place the slider.
 */
#include "widgets/ScrollBar.h"

#include "core/SignalRegistry_t.h"
#include "gui/GuiAssert.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/ImageButton.h"

namespace {
const char* const kSource = "OrvelGUI/ScrollBar";
// The slider texture is looked up by this name both when drawn and when textures are collected, so
// the two always agree.
const char* const kSliderTexture = "scroll bar slider";
}  // namespace

ScrollBar::ScrollBar(Widget* parentWidget, int orientation) : Widget(parentWidget) {
  // Every connection and the listener registration below go through parentWidget, so the bar
  // cannot be built without one.
  ORVEL_GUI_ASSERT_AS(parentWidget != nullptr, "parent != NULL", kSource);
  layoutOrientation = orientation;
  addDrawingFlag(SubPositionIndependent);
  setTexture(findWidgetTexture("scroll bar"));

  Texture* arrow = findWidgetTexture("scroll arrow");
  decreaseArrow = new ImageButton(this, arrow, nullptr);
  addOwnPart(decreaseArrow);
  increaseArrow = new ImageButton(this, arrow, nullptr);
  addOwnPart(increaseArrow);
  decreaseArrow->addDrawingFlag(ParentClippingIndependent);
  increaseArrow->addDrawingFlag(ParentClippingIndependent);

  SignalRegistry_t* registry = getSignalRegistry();
  // Horizontal arrows pass -1 or 1 as scrollAnimated's first argument and vertical ones as its
  // second; the last two arguments are the same for all four connections.
  if (orientation == HorizontalScrollBar) {
    orientFromParent(BottomLeft);
    orientFromPersonal(BottomLeft);
    increaseArrow->orientFromParent(TopRight);
    registry->connect(decreaseArrow, "mouse pressed", parentWidget, &Widget::scrollAnimated, -1.0f, 0.0f,
                      0.0f, 1.0f);
    registry->connect(increaseArrow, "mouse pressed", parentWidget, &Widget::scrollAnimated, 1.0f, 0.0f, 0.0f,
                      1.0f);
  } else {
    orientFromParent(TopRight);
    orientFromPersonal(TopRight);
    decreaseArrow->layoutOrientation = Vertical;
    increaseArrow->layoutOrientation = Vertical;
    decreaseArrow->addDrawingFlag(FlipVertical);
    increaseArrow->orientFromParent(BottomLeft);
    increaseArrow->addDrawingFlag(FlipHorizontal | FlipVertical);
    registry->connect(decreaseArrow, "mouse pressed", parentWidget, &Widget::scrollAnimated, 0.0f, -1.0f,
                      0.0f, 1.0f);
    registry->connect(increaseArrow, "mouse pressed", parentWidget, &Widget::scrollAnimated, 0.0f, 1.0f, 0.0f,
                      1.0f);
  }
  // An arrow scrolls while it is held.
  registry->connect(decreaseArrow, "mouse released", parentWidget, &Widget::stopScrolling);
  registry->connect(increaseArrow, "mouse released", parentWidget, &Widget::stopScrolling);

  addDrawingFlag(Segmented);
  // Without this refit the bar and arrows would keep the parent's old size; fitToParent also runs
  // once at the end of the constructor for the first layout.
  registry->connect(parentWidget, "dimensions changed", this, &ScrollBar::fitToParent);
  parentWidget->addListener(this, MouseScroll);
  fitToParent();
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::die() {
  if (parent != nullptr) parent->removeListener(this);
  Widget::die();
}

void ScrollBar::fitToParent() {
  Widget* host = getParent();
  if (host == nullptr) return;
  const float t = thickness;
  if (layoutOrientation == HorizontalScrollBar) {
    // The bar spans the parent less one thickness at each end and starts one thickness in, leaving
    // room for the arrows. With a parent 10 wide and thickness 0.8, the bar is 8.4 wide at x 0.8,
    // and the decrease arrow, at -0.8 in the bar, sits at the parent's left edge.
    setWidth(host->getWidth() - 2 * t);
    setHeight(t);
    setX(t);
    const float h = getHeight();
    decreaseArrow->setDimensions(h, h, 0);
    increaseArrow->setDimensions(h, h, 0);
    decreaseArrow->setX(-t);
  } else {
    setHeight(host->getHeight() - 2 * t);
    setWidth(t);
    setY(t);
    const float w = getWidth();
    decreaseArrow->setDimensions(w, w, 0);
    increaseArrow->setDimensions(w, w, 0);
    decreaseArrow->setY(-t);
  }
}

void ScrollBar::scrollToPoint(const Vertex<3, float>& guiPoint) {
  Widget* host = getParent();
  if (host == nullptr) return;
  const int axis = layoutOrientation == HorizontalScrollBar ? 0 : 1;
  const Vertex<3, float> local = globalTransform.inverseTransformPoint(guiPoint);
  const double p = local[axis];
  const double length = axis == 0 ? getWidth() : getHeight();
  // The first half unit of the bar maps to the start: with length 8.4, a point at 0.5 gives 0, at
  // 4.45 gives 0.5 and at 8.4 gives 1. With a bar only half a unit long, the division yields a NaN
  // or an infinity, and the two tests turn that into 0 or 1.
  double t = (p - 0.5) / (length - 0.5);
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  const WidgetBounds bounds = host->getContentBounds();
  const double own = axis == 0 ? host->getWidth() : host->getHeight();
  // The sub-position runs from -minimum at t 0 to the parent's size less the content's extent and
  // minimum at t 1. Content from 0 to 20 in a parent 10 high gives 0 at the start, -5 halfway and
  // -10 at the end.
  const float target = static_cast<float>(-bounds.minimum[axis] + t * (own - bounds.extent[axis]));
  if (axis == 0)
    host->setSubX(target);
  else
    host->setSubY(target);
}

bool ScrollBar::mousePressed(InputEvent& event) {
  scrollToPoint(event.hitPoint);
  return true;
}

bool ScrollBar::mouseDragged(InputEvent& event) {
  if (windowingSystem != nullptr) windowingSystem->pickWidget(event);
  scrollToPoint(event.hitPoint);
  return true;
}

bool ScrollBar::mouseScrolled(InputEvent& event) {
  // The wheel's vertical delta is negated before it reaches the parent; the horizontal one passes
  // unchanged.
  if (Widget* host = getParent())
    host->scroll(static_cast<float>(event.deltaX), -static_cast<float>(event.deltaY), 0, 6.0f);
  return true;
}

void ScrollBar::drawOverlay() {
  Widget* host = getParent();
  if (host == nullptr) return;
  polyTexture(findWidgetTexture(kSliderTexture));
  polyColor(1, 1, 1, computeDrawColor()[3]);
  TexCoordQuad q;
  const WidgetBounds content = host->getContentBounds();
  if (layoutOrientation == VerticalScrollBar) {
    // No slider is drawn when the content fits within the parent along the bar's axis.
    if (content.extent[1] <= host->getHeight()) return;
    q.rotateBackward();
    const float f = host->getScrollFraction(1);
    // As the fraction goes from 0 to 1, the slider's start runs from 0.1 to 0.9 short of the
    // track's end. A track 8.4 long at fraction 1 puts a slider 0.8 long at 7.5, ending at 8.3.
    emitQuad(0.05f, (getHeight() - 1.0f) * f + 0.1f, 0.75f, 0.8f, q);
  } else {
    if (content.extent[0] <= host->getWidth()) return;
    const float f = host->getScrollFraction(0);
    emitQuad((getWidth() - 1.0f) * f + 0.1f, 0.05f, 0.8f, 0.8f, q);
  }
}

void ScrollBar::collectTextures(std::set<Texture*>& textures) {
  Widget::collectTextures(textures);
  if (Texture* slider = findWidgetTexture(kSliderTexture)) textures.insert(slider);
}
