/*
 * A window's title bar. The constructor builds up to three image buttons, wires the requested ones
 * to the parent window's close, minimize and maximize operations, and sets the bar above the
 * window with a width proportional to it. layout sizes the buttons from the bar's height and
 * reruns on each dimension change. Dragging moves the parent, and the commands hand out button ids
 * or swap close for hide.
 */
#include "widgets/WindowBar.h"

#include "core/SignalRegistry_t.h"
#include "gui/GuiAssert.h"
#include "gui/GuiResources.h"
#include "widgets/ImageButton.h"
#include "widgets/ResizerCorner.h"

namespace {

const char* const kSource = "OrvelGUI/WindowBar";

// Scripts get button ids as text; "0" stands for a missing button.
std::string idOf(ImageButton* button) { return button != nullptr ? std::to_string(button->id) : "0"; }

}  // namespace

WindowBar::WindowBar(Widget* parentis, int buttonMask) : Widget(parentis) {
  ORVEL_GUI_ASSERT_AS(parentis != nullptr, "parentis != NULL", kSource);
  // Only the low byte is kept. Any nonzero bit, even 8, makes all three buttons, but only the
  // Close, Minimize and Maximize bits connect them, so a mask of 8 gives three dimmed buttons.
  buttons = static_cast<uint8_t>(buttonMask & 0xFF);

  setTexture(findWidgetTexture("window bar"));
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setFocusBehavior(RefuseFocus);
  addDrawingFlag(Segmented | ParentClippingIndependent | SubPositionIndependent);

  if (buttons != 0) {
    closeButton = new ImageButton(this, nullptr, nullptr);
    addOwnPart(closeButton);
    minimizeButton = new ImageButton(this, nullptr, nullptr);
    addOwnPart(minimizeButton);
    maximizeButton = new ImageButton(this, nullptr, nullptr);
    addOwnPart(maximizeButton);
    closeButton->setTexture(findWidgetTexture("close button"));
    minimizeButton->setTexture(findWidgetTexture("minimize button"));
    maximizeButton->setTexture(findWidgetTexture("maximize button"));

    struct Wiring {
      ImageButton* button;
      uint8_t bit;
      void (Widget::*operation)();
    };
    const Wiring wiring[] = {{closeButton, CloseButton, &Widget::windowClose},
                             {minimizeButton, MinimizeButton, &Widget::windowMinimize},
                             {maximizeButton, MaximizeButton, &Widget::windowMaximize}};
    for (const Wiring& w : wiring) {
      if (buttons & w.bit) {
        // A press calls the operation on the window, not on the bar.
        getSignalRegistry()->connect(w.button, "mouse pressed", parentis, w.operation);
        w.button->setFamilyColor(0.7f, 0.7f, 0.7f, 1.0f);
      } else {
        w.button->setFamilyColor(0.0f, 0.0f, 0.0f, 0.8f);
      }
    }
  }

  // One unit high, as wide as the window, just above its top edge. The width follows the window
  // at every composition, without a resize relay.
  setWidth(1);
  setHeight(1);
  setPosition(0, -1, 0);
  proportionalFlags |= ProportionalWidth;

  // Run once now for the initial height; the connection below reruns it on each later change.
  layout();
  getSignalRegistry()->connect(this, "dimensions changed", this, &WindowBar::layout);
}

WindowBar::~WindowBar() = default;

void WindowBar::layout() {
  if (closeButton == nullptr) return;
  const float h = getHeight();
  // With a height of 1, m is 0.15 and the buttons are 0.7 square at x 0.15, 1.0 and 1.85. The gaps
  // are 0.15, and m + 0.7 + m fills the height.
  const float m = 0.15f * h;
  for (ImageButton* button : {closeButton, minimizeButton, maximizeButton})
    button->setDimensions(0.7f * h, 0.7f * h, 1.0f);
  closeButton->setPosition(m, m, 0);
  minimizeButton->setPosition(closeButton->getWidth() + 2 * m, m, 0);
  maximizeButton->setPosition(minimizeButton->getX() + minimizeButton->getWidth() + m, m, 0);
}

bool WindowBar::mouseDragged(InputEvent& event) {
  float dx = 0;
  float dy = 0;
  Widget* window = getParent();
  // Without a parent or a drag in GUI units nothing moves, but the drag still counts as handled.
  if (window != nullptr && ResizerCorner::dragInGuiUnits(event, dx, dy)) window->translate(dx, dy, 0);
  return true;
}

bool WindowBar::command(const std::string& name, const std::vector<std::string>& arguments,
                        std::string& result) {
  if (name == "getCloseButton") {
    result = idOf(closeButton);
  } else if (name == "getMinimizeButton") {
    result = idOf(minimizeButton);
  } else if (name == "getMaximizeButton") {
    result = idOf(maximizeButton);
  } else if (name == "hideOnClose") {
    Widget* window = getParent();
    if (closeButton != nullptr && window != nullptr) {
      SignalRegistry_t* registry = getSignalRegistry();
      // The default close connection is removed first, so a press hides the window instead of also
      // closing it.
      registry->disconnect(closeButton, "mouse pressed", window, &Widget::windowClose);
      registry->connect(closeButton, "mouse pressed", window, &Widget::hide, true);
    }
  } else {
    Widget::command(name, arguments, result);
  }
  return true;
}
