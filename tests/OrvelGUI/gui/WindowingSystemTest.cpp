// Picking and event routing with synthetic input events: presses, focus, enter and exit, double
// clicks, keys, the cursor stack and the GUI's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/Printer_t.h"
#include "gui/ObserverCamera.h"

namespace {

// Records the kinds of the events it receives and handles the kinds in its mask.
class Probe : public Widget {
 public:
  Probe(Widget* parent, float x, float y, float w, float h, int32_t handledKinds = 0)
      : Widget(parent), handled(handledKinds) {
    setPosition(x, y, 0);
    setDimensions(w, h, 1);
  }
  bool record(InputEvent& e) {
    kinds.push_back(e.kind);
    if (onEvent) onEvent(e);
    return (e.kind & handled) != 0;
  }
  bool mousePressed(InputEvent& e) override { return record(e); }
  bool mouseReleased(InputEvent& e) override { return record(e); }
  bool mouseMoved(InputEvent& e) override { return record(e); }
  bool mouseDragged(InputEvent& e) override { return record(e); }
  bool mouseDoubleClicked(InputEvent& e) override { return record(e); }
  bool mouseEntered(InputEvent& e) override { return record(e); }
  bool mouseExited(InputEvent& e) override { return record(e); }
  bool keyPressed(InputEvent& e) override { return record(e); }
  bool keyReleased(InputEvent& e) override { return record(e); }
  bool focusLost(InputEvent& e) override { return record(e); }
  bool focusGained(InputEvent& e) override { return record(e); }
  bool mouseScrolled(InputEvent& e) override { return record(e); }
  bool textEntered(InputEvent& e) override {
    typed += static_cast<char>(e.keyCode);
    return true;
  }

  int32_t handled;
  std::vector<int32_t> kinds;
  std::string typed;
  std::function<void(InputEvent&)> onEvent;
};

class Routing : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    a = new Probe(nullptr, 2, 2, 10, 10);
    b = new Probe(nullptr, 20, 2, 10, 10);
  }
  void route(int32_t kind, float x, float y) {
    InputEvent e = eventAt(kind, x, y);
    ws->handleEvent(e);
  }
  void key(int32_t kind, int32_t code) {
    InputEvent e = keyEvent(kind, code);
    ws->handleEvent(e);
  }
  void ready() {
    compositor->composite();
    a->kinds.clear();
    b->kinds.clear();
  }
  Probe* a = nullptr;
  Probe* b = nullptr;
};

using Kinds = std::vector<int32_t>;

TEST_F(Routing, PickingPrefersTheWidgetDrawnLastAndStoresTheHit) {
  Probe* over = new Probe(a, 1, 1, 3, 3);
  ready();
  InputEvent e = eventAt(MousePress, 4.5f, 4.5f);
  EXPECT_EQ(ws->pickWidget(e), over);
  EXPECT_NEAR(e.hitPoint[0], 4.5f, 0.1f);
  EXPECT_NEAR(e.hitPoint[1], 4.5f, 0.1f);
  InputEvent plain = eventAt(MousePress, 10, 10);
  EXPECT_EQ(ws->pickWidget(plain), a);
  InputEvent nothing = eventAt(MousePress, 15, 15);
  nothing.hitPoint = V3f(7.0f, 7.0f, 7.0f);
  EXPECT_EQ(ws->pickWidget(nothing), nullptr);
  EXPECT_EQ(nothing.hitPoint, V3f(7.0f, 7.0f, 7.0f));

  // A shown child of a hidden parent is never picked.
  a->showing = false;
  EXPECT_EQ(ws->pickWidget(e), nullptr);
}

TEST_F(Routing, PressOnNothingClearsTheFocusAndTargets) {
  a->acceptFocus();
  ready();
  route(MousePress, 5, 5);
  ASSERT_EQ(ws->focusedEntity, a);
  SignalCounter pressed(ws, "mouse pressed");
  SignalCounter released(ws, "mouse released");
  a->kinds.clear();
  route(MousePress, 15, 30);
  EXPECT_EQ(pressed.emissions, 1);
  EXPECT_EQ(a->kinds, Kinds({FocusLost}));
  EXPECT_EQ(ws->focusedEntity, nullptr);
  EXPECT_EQ(ws->pressTarget, nullptr);
  EXPECT_EQ(ws->dragTarget, nullptr);
  route(MouseRelease, 15, 30);
  EXPECT_EQ(released.emissions, 1);
  EXPECT_EQ(a->kinds, Kinds({FocusLost}));
}

TEST_F(Routing, FocusFollowsTheFocusBehaviours) {
  Probe* input = a;
  input->acceptFocus();
  Probe* button = new Probe(b, 1, 1, 3, 3);
  ready();

  route(MousePress, 5, 5);
  EXPECT_EQ(input->kinds, Kinds({FocusGained, MousePress}));
  input->kinds.clear();
  // Pressing the focus holder again sends no focus event.
  route(MousePress, 5, 5);
  EXPECT_EQ(input->kinds, Kinds({MousePress}));
  input->kinds.clear();

  // A button whose ancestors all refuse focus takes the keys, and its parent gets what it leaves.
  route(MousePress, 22, 4);
  EXPECT_EQ(input->kinds, Kinds({FocusLost}));
  EXPECT_EQ(ws->focusedEntity, button);
  key(KeyPress, 'k');
  EXPECT_EQ(button->kinds.back(), KeyPress);
  EXPECT_EQ(b->kinds.back(), KeyPress);

  // A widget that ignores focus gets no focus event but does get the keys.
  b->ignoreFocus();
  button->kinds.clear();
  b->kinds.clear();
  route(MousePress, 22, 4);
  EXPECT_EQ(button->kinds, Kinds({MousePress}));
  key(KeyRelease, 'k');
  EXPECT_EQ(button->kinds.back(), KeyRelease);
}

TEST_F(Routing, ThePressHandlerGetsTheRelease) {
  Probe* child = new Probe(a, 1, 1, 3, 3);
  a->handled = MousePress;
  ready();
  route(MousePress, 4, 4);
  EXPECT_EQ(ws->pressTarget, a);
  EXPECT_EQ(ws->dragTarget, child);
  route(MouseRelease, 40, 30);
  EXPECT_EQ(a->kinds, Kinds({MousePress, MouseRelease}));
  EXPECT_EQ(child->kinds, Kinds({MousePress}));
  route(MouseDrag, 40, 30);
  EXPECT_EQ(child->kinds.back(), MouseDrag);
}

TEST_F(Routing, MovesSendExitAndEnterBeforeTheMoveItself) {
  ready();
  route(MouseMove, 5, 5);
  EXPECT_EQ(a->kinds, Kinds({MouseEnter}));
  route(MouseMove, 6, 6);
  EXPECT_EQ(a->kinds, Kinds({MouseEnter, MouseMove}));
  route(MouseMove, 25, 5);
  EXPECT_EQ(a->kinds, Kinds({MouseEnter, MouseMove, MouseExit}));
  EXPECT_EQ(b->kinds, Kinds({MouseEnter}));
  EXPECT_EQ(ws->mousedOverWidget, b);
  route(MouseScroll, 25, 5);
  EXPECT_EQ(b->kinds.back(), MouseScroll);
  route(MouseMove, 15, 30);
  EXPECT_EQ(b->kinds.back(), MouseExit);
  EXPECT_EQ(ws->mousedOverWidget, nullptr);
}

TEST_F(Routing, AnUnhandledDoubleClickComesBackAsAPress) {
  ready();
  route(MouseDoubleClick, 5, 5);
  EXPECT_EQ(a->kinds, Kinds({MouseDoubleClick, MousePress}));
  EXPECT_EQ(ws->pressTarget, nullptr);
  b->handled = MouseDoubleClick;
  route(MouseDoubleClick, 25, 5);
  EXPECT_EQ(b->kinds, Kinds({MouseDoubleClick}));
}

TEST_F(Routing, KeysWithoutFocusOnlySignal) {
  ready();
  SignalCounter pressed(ws, "key pressed");
  key(KeyPress, 'q');
  EXPECT_EQ(pressed.emissions, 1);
  EXPECT_TRUE(a->kinds.empty());
  EXPECT_TRUE(b->kinds.empty());
}

// The desktop delivers a keystroke as its key press followed by the text it typed. The text of a
// key whose press moved the focus belongs to neither holder: a key that opens a window must not
// type into the field that window focuses.
TEST_F(Routing, TheTextOfAKeyThatMovedTheFocusIsDropped) {
  ready();
  // Pressing 'o' on a hands the focus to b, as a key that opens a settings window does.
  a->onEvent = [&](InputEvent& e) {
    if (e.kind == KeyPress && e.keyCode == 'o') ws->giveFocusTo(b);
  };
  auto keystroke = [&](int32_t code, const std::string& text) {
    key(KeyPress, code);
    for (char c : text) key(TextEntry, c);
    key(KeyRelease, code);
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, std::string>> keystrokes;
    std::string typedIntoA, typedIntoB;
  } cases[] = {
      {"a key that keeps the focus types", {{'x', "x"}}, "x", ""},
      {"the opening key types nowhere, the next key types", {{'o', "o"}, {'7', "7"}}, "", "7"},
      {"every character of the opening keystroke is dropped", {{'o', "o\xe9"}, {'7', "7"}}, "", "7"},
      {"a held key repeats into the field it opened", {{'o', "o"}, {'o', "o"}}, "", "o"},
      {"a key without text that opens ends its keystroke", {{'o', ""}, {'7', "7"}}, "", "7"},
  };
  for (const Case& c : cases) {
    ws->giveFocusTo(a);
    a->typed.clear();
    b->typed.clear();
    for (const auto& k : c.keystrokes) keystroke(k.first, k.second);
    EXPECT_EQ(a->typed, c.typedIntoA) << c.name;
    EXPECT_EQ(b->typed, c.typedIntoB) << c.name;
  }

  // Text that arrives after another record (IME text committed later) is not the key's.
  ws->giveFocusTo(a);
  b->typed.clear();
  key(KeyPress, 'o');
  route(MouseMove, 40, 40);
  key(TextEntry, 'k');
  EXPECT_EQ(b->typed, "k");
}

TEST_F(Routing, ForgettingTheFocusHolderSendsNothing) {
  a->acceptFocus();
  ready();
  route(MousePress, 5, 5);
  route(MouseMove, 5, 5);
  a->kinds.clear();
  ws->forgetEntity(a);
  EXPECT_EQ(ws->focusedEntity, nullptr);
  EXPECT_EQ(ws->mousedOverWidget, nullptr);
  EXPECT_EQ(ws->pressTarget, nullptr);
  EXPECT_TRUE(a->kinds.empty());

  ws->giveFocusTo(b);
  EXPECT_EQ(b->kinds, Kinds({FocusGained}));
  ws->giveFocusTo(a);
  EXPECT_EQ(b->kinds, Kinds({FocusGained, FocusLost}));
}

TEST_F(Routing, TheActiveEventIsOnlyReachableWhileItIsRouted) {
  ready();
  InputEvent* seen = nullptr;
  a->onEvent = [&](InputEvent&) { seen = ws->activeEvent; };
  InputEvent e = eventAt(MousePress, 5, 5);
  ws->handleEvent(e);
  EXPECT_EQ(seen, &e);
  EXPECT_EQ(ws->activeEvent, nullptr);
}

TEST_F(Routing, ARayParallelToAWidgetNeverHitsIt) {
  const RegionPolygon square =
      RegionPolygon::fromCorners({V3f(0, 0, 0), V3f(1, 0, 0), V3f(1, 1, 0), V3f(0, 1, 0)});
  Vertex<3, float> hit;
  EXPECT_EQ(WindowingSystem_t::rayPolygonHit(square, V3f(0.5f, 0.5f, 0), V3f(1, 0, 0), hit), -1);
  EXPECT_EQ(WindowingSystem_t::rayPolygonHit(square, V3f(0.5f, 0.5f, 2), V3f(1, 0, 0), hit), 0);
  EXPECT_EQ(WindowingSystem_t::rayPolygonHit(square, V3f(0.5f, 0.25f, 5), V3f(0, 0, -1), hit), 1);
  EXPECT_EQ(hit, V3f(0.5f, 0.25f, 0));
  EXPECT_EQ(WindowingSystem_t::rayPolygonHit(square, V3f(1.5f, 0.5f, 5), V3f(0, 0, -1), hit), 0);
}

TEST_F(Routing, TheCursorStackPushesTheArrowOnceAndRefusesToUnderflow) {
  ws->setCursor();
  ws->setCursor();
  EXPECT_TRUE(ws->customCursorOn);
  EXPECT_EQ(ws->cursorStack.size(), 1u);
  ws->popCursor();
  ws->popCursor();
  EXPECT_TRUE(ws->cursorStack.empty());
  ws->showCursor();
  EXPECT_FALSE(ws->customCursorOn);
}

TEST_F(Routing, TheGuiSizeFollowsTheWindowAndCentresTheCamera) {
  // The view spans the frustum at the camera's distance: 2 x 49 x tan(22.5 degrees) high.
  EXPECT_NEAR(ws->guiHeight, 2 * 49 * 0.41421356, 0.01);
  EXPECT_NEAR(ws->guiWidth, ws->guiHeight * kWidth / kHeight, 0.01);
  EXPECT_FLOAT_EQ(ws->camera->eye.value[0], 0.5f * static_cast<float>(ws->guiWidth));
  EXPECT_FLOAT_EQ(ws->camera->eye.value[1], -0.5f * static_cast<float>(ws->guiHeight));
  SignalCounter changed(ws, "dimensions changed");
  ws->reshape();
  EXPECT_EQ(changed.emissions, 0);
  setWindow(app, 400, 600);
  ws->reshape();
  EXPECT_EQ(changed.emissions, 1);
  EXPECT_NEAR(ws->guiWidth, ws->guiHeight * 400 / kHeight, 0.01);
}

TEST_F(Routing, DraggableWidgetsFollowTheMouseByTheirAnchor) {
  a->handled = 0;
  Widget* handle = new Widget(nullptr);
  handle->addUsageFlag(Draggable);
  handle->setDimensions(5, 5, 1);
  handle->setPosition(30, 20, 0);
  ready();
  route(MousePress, 32, 22);
  ASSERT_EQ(ws->dragTarget, handle);
  InputEvent drag = eventAt(MouseDrag, 32, 22);
  drag.deltaX = kWidth / 10;
  ws->handleEvent(drag);
  EXPECT_TRUE(drag.handled);
  EXPECT_NEAR(handle->getStoredX(), 30 + ws->guiWidth / 10, 1e-3);
}

}  // namespace

TEST_F(Routing, TheGuiCameraLooksDownAtTheGuiPlaneAndMovesOnlyWhenItsKeysAreOn) {
  ObserverCamera* camera = ws->camera;
  EXPECT_FLOAT_EQ(camera->eye.value[2], 49.0f);
  EXPECT_FLOAT_EQ(camera->angles.value[0], -180.0f);
  EXPECT_FLOAT_EQ(camera->angles.value[1], -180.0f);
  EXPECT_NEAR(camera->forward[2], -1.0f, 1e-4f);
  EXPECT_NEAR(camera->up[1], 1.0f, 1e-4f);
  // Left and Right turn the other way round than on a plain observer camera, with and without control.
  for (uint32_t modifiers : {0u, 1u}) {
    EXPECT_EQ(camera->actionFor(1000, modifiers), 8) << modifiers;
    EXPECT_EQ(camera->actionFor(1001, modifiers), 7) << modifiers;
  }
  ObserverCamera plain;
  EXPECT_EQ(plain.actionFor(1000, 0), 7);

  const Vertex<3, float> start = camera->eye.value;
  // The switch starts off: keys reach the focus and the signals, never the camera.
  key(KeyPress, 'w');
  camera->update(1.0f);
  EXPECT_FLOAT_EQ(camera->eye.value[0], start[0]);
  EXPECT_FLOAT_EQ(camera->eye.value[1], start[1]);
  EXPECT_FLOAT_EQ(camera->eye.value[2], start[2]);
  key(KeyRelease, 'w');

  ws->cameraKeysOn = true;
  key(KeyPress, 'w');
  camera->update(1.0f);
  // Forward is down the -Z axis, at half the default speed.
  EXPECT_NEAR(camera->eye.value[2], 48.5f, 1e-4f);
  key(KeyRelease, 'w');
  // The halved speed glides to rest in five ticks.
  for (int i = 0; i < 5; ++i) camera->update(1.0f);
  const float rest = camera->eye.value[2];
  camera->update(1.0f);
  EXPECT_FLOAT_EQ(camera->eye.value[2], rest);

  key(KeyPress, 1000);
  camera->update(1.0f);
  EXPECT_GT(camera->angles.value[0], -180.0f);
  key(KeyRelease, 1000);

  // A reshape puts the eye back over the centre of the GUI plane.
  ws->reshape();
  EXPECT_FLOAT_EQ(camera->eye.value[0], 0.5f * static_cast<float>(ws->guiWidth));
  EXPECT_FLOAT_EQ(camera->eye.value[1], -0.5f * static_cast<float>(ws->guiHeight));
}
