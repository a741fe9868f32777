#include "widgets/TextInput.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "graphics/OrvelTypeface.h"
#include "gui/GuiResources.h"

namespace {
const Vertex<4, float> kFocusTint(0.9f, 0.9f, 1.0f, 1.0f);
}

TextInput::TextInput(Widget* parent, const std::string& initialText) : TextDisplay(parent, initialText) {
  removeDrawingFlag(NoBackground);
  setTextOffsets(0.1f, 0.0f, 0.0f);
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
  setPersonalColor(0.9f, 0.9f, 0.9f, 1.0f);
  acceptFocus();
}

TextInput::~TextInput() = default;

bool TextInput::keyPressed(InputEvent& event) {
  // Characters come as typed text (textEntered), whatever keys the layout needs for them.
  const int32_t key = event.keyCode;
  if (key == 8 || key == 127) {
    if (!text.empty()) setText(text.substr(0, text.size() - 1));
  } else if (key == TabKey) {
    if (hasTextStyle(MultiLine)) {
      appendText("\t");
    } else if (parent != nullptr && parent->isWidget()) {
      static_cast<Widget*>(parent)->tabSelect(this, (event.modifiers & ShiftModifier) ? -1 : 1);
    }
  } else if (key == ReturnKey) {
    if (hasTextStyle(MultiLine)) {
      appendText("\n");
    } else if (SignalRegistry_t* registry = getSignalRegistry()) {
      registry->callSignal(this, "text enter");
    }
  }
  return true;
}

bool TextInput::textEntered(InputEvent& event) {
  // The glyph sheet holds one glyph per character code in its range, stored as one byte; the
  // control characters come as keys (Tab, Return) and the rest has no glyph.
  if (event.keyCode >= OrvelTypeface::kFirstCode && event.keyCode <= OrvelTypeface::kLastCode &&
      event.keyCode != 127)
    appendText(std::string(1, static_cast<char>(static_cast<unsigned char>(event.keyCode))));
  return true;
}

bool TextInput::focusGained(InputEvent&) {
  setPersonalColor(getPersonalColor().scaledBy(kFocusTint));
  return true;
}

bool TextInput::focusLost(InputEvent&) {
  Vertex<4, float> c = getPersonalColor();
  for (int i = 0; i < 4; ++i) c[i] /= kFocusTint[i];
  setPersonalColor(c);
  return true;
}

void TextInput::moveCursor(int32_t delta) {
  if (delta >= -1 && delta <= 1) cursor += delta;
  cursor = std::max(0, std::min(cursor, static_cast<int32_t>(text.size())));
}
