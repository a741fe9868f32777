/*
 * Builds the window's parts on demand: each setter creates a scroll bar or resizer as an own part
 * when asked, and lets it die when switched off. The interior size subtracts whichever bars exist.
 * Resizer drags reach resizeBy through the "resizer dragged" signal.
 */
#include "widgets/OrvelWindow.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "widgets/ResizerCorner.h"
#include "widgets/ScrollBar.h"

OrvelWindow::OrvelWindow(Widget* parent) : Widget(parent) {
  setDimensions(5, 5, 5);
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
}

OrvelWindow::~OrvelWindow() = default;

bool OrvelWindow::mousePressed(InputEvent&) { return true; }

float OrvelWindow::getInteriorWidth() {
  return getWidth() - (verticalScrollBar != nullptr ? verticalScrollBar->getWidth() : 0.0f);
}

float OrvelWindow::getInteriorHeight() {
  return getHeight() - (horizontalScrollBar != nullptr ? horizontalScrollBar->getHeight() : 0.0f);
}

void OrvelWindow::setVerticalScrollBar(bool on) {
  if (on) {
    if (verticalScrollBar == nullptr) verticalScrollBar = new ScrollBar(this, VerticalScrollBar);
    addOwnPart(verticalScrollBar);
  } else if (verticalScrollBar != nullptr) {
    // The pointer is cleared right away, so a later call with true builds a new bar.
    verticalScrollBar->die();
    verticalScrollBar = nullptr;
  }
}

void OrvelWindow::setHorizontalScrollBar(bool on) {
  if (on) {
    if (horizontalScrollBar == nullptr) horizontalScrollBar = new ScrollBar(this, HorizontalScrollBar);
    addOwnPart(horizontalScrollBar);
  } else if (horizontalScrollBar != nullptr) {
    horizontalScrollBar->die();
    horizontalScrollBar = nullptr;
  }
}

void OrvelWindow::setScrollBars(bool vertical, bool horizontal) {
  setVerticalScrollBar(vertical);
  setHorizontalScrollBar(horizontal);
}

void OrvelWindow::setResizable(bool on) {
  if (on) {
    // Returning early keeps a second call from making another corner and connecting the signal
    // twice.
    if (resizer != nullptr) return;
    resizer = new ResizerCorner(this);
    addOwnPart(resizer);
    getSignalRegistry()->connect(resizer, "resizer dragged", this, &OrvelWindow::resizeBy);
  } else if (resizer != nullptr) {
    resizer->die();
    resizer = nullptr;
  }
}

void OrvelWindow::resizeBy(float dx, float dy) {
  // Clamped per axis: a width of 10 dragged by -12 gives max(-2, 1) = 1.
  const float width = std::max(getWidth() + dx, minimumWidth);
  const float height = std::max(getHeight() + dy, minimumHeight);
  setDimensions(width, height, getDepth());
}
