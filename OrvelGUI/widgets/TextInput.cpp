#include "widgets/TextInput.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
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
  const int32_t key = event.keyCode;
  if (key >= 32 && key <= 126) {
    appendText(std::string(1, static_cast<char>(key)));
  } else if (key == 8 || key == 127) {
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
