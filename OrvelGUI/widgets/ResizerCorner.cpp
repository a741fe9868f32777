/*
 * Turns mouse drags on the corner into "resizer dragged" signals carrying GUI-unit deltas, which
 * the owning window connects to its resizing.
 */
#include "widgets/ResizerCorner.h"

#include "core/SignalRegistry_t.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"

ResizerCorner::ResizerCorner(Widget* parent) : Widget(parent) {
  setTexture(findWidgetTexture("resizer corner"));
  orientFromParent(BottomRight);
  orientFromPersonal(BottomRight);
}

ResizerCorner::~ResizerCorner() = default;

bool ResizerCorner::dragInGuiUnits(const InputEvent& event, float& dx, float& dy) {
  if (conflux == nullptr || windowingSystem == nullptr || !(conflux->windowWidth > 0) ||
      !(conflux->windowHeight > 0))
    return false;
  dx =
      static_cast<float>(event.deltaX) / conflux->windowWidth * static_cast<float>(windowingSystem->guiWidth);
  dy = static_cast<float>(event.deltaY) / conflux->windowHeight *
       static_cast<float>(windowingSystem->guiHeight);
  return true;
}

bool ResizerCorner::mouseDragged(InputEvent& event) {
  float dx = 0;
  float dy = 0;
  if (dragInGuiUnits(event, dx, dy)) getSignalRegistry()->callSignal(this, "resizer dragged", dx, dy);
  // The drag is taken even when no signal was sent.
  return true;
}
