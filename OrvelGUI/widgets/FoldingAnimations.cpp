/*
 * Implements the two helpers that the folding widgets use: relaying an animation's ticks as a
 * widget signal with the widget's id bound, and marking a widget dirty in the compositor.
 */
#include "widgets/FoldingAnimations.h"

#include "core/SignalRegistry_t.h"
#include "gui/AnimationBase.h"
#include "gui/Compositor_t.h"
#include "gui/Widget.h"

namespace FoldingAnimations {

void relayTicks(AnimationBase* animation, Widget* widget, const char* widgetSignal) {
  getSignalRegistry()->connect(animation, "tick", widget,
                               static_cast<void (*)(Principis*, const char*, unsigned int)>(&relaySignal),
                               widgetSignal, static_cast<unsigned int>(widget->id));
}

void recompose(Widget* widget) {
  // With no compositor there is nothing to redraw, so the call does nothing.
  if (compositor != nullptr) compositor->markDirty(widget);
}

}  // namespace FoldingAnimations
