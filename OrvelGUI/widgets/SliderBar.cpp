/*
 * Maps a number range onto the horizontal travel of a knob along a track. Presses on the track and
 * drags on the track or the knob turn a knob x into a value through valueAtKnobX and pass it to
 * setValue. setValue writes any bound variables, emits "value changed" when the change shows,
 * places the knob and refreshes the value text. The constructor measures the value text before the
 * first layout, because layout sizes the track from that width; layout reruns on every resize and
 * goes through setValue to re-place the knob.
 */
#include "widgets/SliderBar.h"

#include <algorithm>
#include <cmath>

#include "core/OrvelNumeric.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "widgets/ResizerCorner.h"
#include "widgets/TextDisplay.h"

Slider::Slider(Widget* parent) : Widget(parent) {
  setTexture(findWidgetTexture("slider"));
  setDimensions(0.8f, 0.5f, 0);
}

Slider::~Slider() = default;

SliderBar::SliderBar(Widget* parent, int decimalMode, double low, double high)
    : Widget(parent), minimum(low), maximum(high), value(low), decimal(decimalMode) {
  addDrawingFlag(NoBackground);
  setPersonalColor(1, 1, 1, 0);

  SignalRegistry_t* registry = getSignalRegistry();
  track = new Widget(this);
  addOwnPart(track);
  track->setTexture(findWidgetTexture("slider bar"));
  track->addDrawingFlag(Segmented);
  registry->connect(track, "mouse pressed", this, &SliderBar::trackPressed);
  registry->connect(track, "mouse dragged", this, &SliderBar::knobDragged);

  knob = new Slider(this);
  addOwnPart(knob);
  registry->connect(knob, "mouse dragged", this, &SliderBar::knobDragged);

  valueText = new TextDisplay(this, "");
  addOwnPart(valueText);
  valueText->setDimensions(1, 1, 1);
  registry->connect(this, "dimensions changed", this, &SliderBar::layout);
  measureValueText();
  layout();
}

SliderBar::~SliderBar() = default;

int SliderBar::getValueAsInt() { return static_cast<int>(std::floor(value + 0.5)); }

double SliderBar::getValue() { return value; }

// Half the track's height is left free at each end, and the knob's width is taken off so that its
// right edge stays on the track. A track at x 2, 10 wide and 0.5 high, with a knob 0.8 wide, lets
// the knob's x run from 2.25 to 10.95; over the range 0 to 100, an x of 6.6 gives 50.
float SliderBar::knobTravelStart() { return track->getX() + track->getHeight() / 2; }

float SliderBar::knobTravelLength() { return track->getWidth() - track->getHeight() - knob->getWidth(); }

double SliderBar::valueAtKnobX(float x) {
  const float start = knobTravelStart();
  const float length = knobTravelLength();
  // A track too short for the knob has no travel: the knob stays at the start.
  x = std::min(std::max(x, start), start + std::max(length, 0.0f));
  // The negated test also catches a NaN length.
  if (!(length > 0)) return minimum;
  return minimum + (x - start) / length * (maximum - minimum);
}

void SliderBar::pressTrack(InputEvent& event) {
  const Vertex<3, float> local = globalTransform.inverseTransformPoint(event.hitPoint);
  // Half the knob's width is taken off, so that the knob's middle rather than its left edge lands
  // under the pointer.
  setValue(valueAtKnobX(local[0] - knob->getWidth() / 2));
}

void SliderBar::dragKnob(InputEvent& event) {
  float dx = 0;
  float dy = 0;
  if (ResizerCorner::dragInGuiUnits(event, dx, dy)) setValue(valueAtKnobX(knob->getX() + dx));
  event.handled = true;
}

void SliderBar::trackPressed(InputEvent& event, unsigned int) { pressTrack(event); }

void SliderBar::knobDragged(InputEvent& event, unsigned int) { dragKnob(event); }

void SliderBar::setValue(double v) {
  // A change too small to show in a float updates only the stored value: no bound variable is
  // written and no signal is sent.
  if (floatEquals(static_cast<float>(v), static_cast<float>(value))) {
    value = v;
  } else {
    const double old = value;
    value = v;
    if (boundFloat != nullptr) *boundFloat = static_cast<float>(v);
    // The int variable gets the value cut toward zero, so 2.7 gives 2, while getValueAsInt rounds
    // the same value to 3.
    if (boundInt != nullptr) *boundInt = static_cast<int>(v);
    if (boundDouble != nullptr) *boundDouble = v;
    // With decimal 0, only a change in the rounded whole number is announced: 2.4 to 2.6 announces
    // (2 to 3), while 2.6 to 3.4 does not. Decimal values other than 0 and 1 never announce.
    const bool announce = decimal == 1 || (decimal == 0 && std::floor(old + 0.5) != std::floor(v + 0.5));
    if (announce) getSignalRegistry()->callSignal(this, "value changed");
  }
  // Equal ends leave nothing to map: the knob rests at the start of its travel.
  const double range = maximum - minimum;
  const double f = range != 0 ? (value - minimum) / range : 0.0;
  // The knob is placed on every call, even when the value is unchanged, which is how layout
  // re-places it after the track moves.
  knob->setX(static_cast<float>(knobTravelStart() + f * knobTravelLength()));
  updateValueText();
}

void SliderBar::setLabel(const std::string& text) {
  if (label == nullptr) {
    label = new TextDisplay(this, text);
    addOwnPart(label);
  } else {
    label->setText(text);
  }
  layout();
}

void SliderBar::layout() {
  const float lw = label != nullptr ? label->getTextBounds().width + 0.1f : 0.0f;
  const float vw = static_cast<float>(valueTextWidth);
  // The label takes its text width plus a 0.1 gap, the value text takes its measured width at the
  // right, and the track gets the rest in between.
  track->setWidth(getWidth() - vw - lw);
  track->centerVertically();
  track->setX(lw);
  knob->centerVertically();
  setValue(value);
  valueText->setDimensions(vw, 1, 1);
  valueText->centerVertically();
  valueText->setX(getWidth() - vw);
}

void SliderBar::updateValueText() { valueText->setText(formatValue(value)); }

std::string SliderBar::formatValue(double x) {
  // Rounds half up: 2.5 shows as 3 and -2.5 as -2.
  if (decimal == 0) return std::to_string(static_cast<long long>(std::floor(x + 0.5)));
  // Written for the magnitude, with the sign in front: -2.5 is "-2.500".
  if (x < 0) return "-" + formatValue(-x);
  long long whole = static_cast<long long>(x);
  // A hair above the product, so that 12.007 (stored just below) shows as 12.007, not 12.006.
  long long thousandths = static_cast<long long>((x - static_cast<double>(whole)) * 1000 + 1e-6);
  // The nudge can carry the fraction to 1000, as for 3.9999999995, which then shows as 4.000.
  if (thousandths >= 1000) {
    ++whole;
    thousandths = 0;
  }
  std::string fraction = std::to_string(thousandths);
  // Pads to three digits: 7 becomes 007 and 45 becomes 045.
  if (thousandths < 100) fraction = "0" + fraction;
  if (thousandths <= 9) fraction = "0" + fraction;
  return std::to_string(whole) + "." + fraction;
}

void SliderBar::measureValueText() {
  // The shown text is restored after both ends are measured, so measuring changes nothing on
  // screen.
  const std::string shown = valueText->getText();
  valueText->setText(formatValue(minimum));
  const float low = valueText->getTextBounds().width;
  valueText->setText(formatValue(maximum));
  const float high = valueText->getTextBounds().width;
  valueText->setText(shown);
  valueTextWidth = high > low ? high : low;
}

void SliderBar::bindFloat(float* variable) {
  boundFloat = variable;
  // A null pointer only stops the writing back; the value stays as it is.
  if (variable != nullptr) setValue(*variable);
}

void SliderBar::bindDouble(double* variable) {
  boundDouble = variable;
  if (variable != nullptr) setValue(*variable);
}

void SliderBar::bindInt(int* variable) {
  boundInt = variable;
  if (variable != nullptr) setValue(static_cast<double>(*variable));
}
