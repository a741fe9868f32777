// What the folding widgets (the folding menu and the side menu) need of the animations that move
// their parts: each tick relayed to the widget as a signal of its own, and shown flags written by
// an animation made known to the compositor.
#pragma once

class AnimationBase;
class Widget;

namespace FoldingAnimations {

// Every "tick" of the animation fires widgetSignal on the widget, with the widget's id bound.
void relayTicks(AnimationBase* animation, Widget* widget, const char* widgetSignal);

// The compositor must hear of a shown flag an animation wrote also when the flag has just turned
// false, which markChanged alone would not tell it.
void recompose(Widget* widget);

}  // namespace FoldingAnimations
