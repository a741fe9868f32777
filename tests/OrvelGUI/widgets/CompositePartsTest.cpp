// Scripts against composite widgets: "destroyAllChildren" takes only what was added to a
// composite (or is refused), and "die" or "windowClose" sent to one of its own parts is refused,
// so that the composite never works on freed parts afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OrvelGUI/gui/BehaviourTestSupport.h"
#include "TextControlsSupport.h"
#include "widgets/Button.h"
#include "widgets/ColorPicker.h"
#include "widgets/ColorPickerDisplay.h"
#include "widgets/DropDownMenu.h"
#include "widgets/DropDownMenuItem.h"
#include "widgets/FileChooser.h"
#include "widgets/GrayscaleSlider.h"
#include "widgets/ImageButton.h"
#include "widgets/ListItem.h"
#include "widgets/ListWidget.h"
#include "widgets/Menu.h"
#include "widgets/OrvelWindow.h"
#include "widgets/ResizerCorner.h"
#include "widgets/ScrollBar.h"
#include "widgets/SideMenu.h"
#include "widgets/TabbedWidget.h"
#include "widgets/TextDisplay.h"
#include "widgets/WindowBar.h"

namespace {

// The helpers are made public because the case lambdas receive a CompositeParts& from outside the
// fixture and must call them.
class CompositeParts : public TextControlsFixture {
 public:
  using TextControlsFixture::compose;
  using TextControlsFixture::frames;
  using TextControlsFixture::lua;
  using TextControlsFixture::luaWidget;

  // A press and release at a GUI point, then the frames that deliver what they started.
  void click(const V3f& at) {
    press(at[0], at[1]);
    release(at[0], at[1]);
    frames(2);
  }
  // The centre of a widget in GUI coordinates, its ancestors' positions and scrolling added.
  V3f centreOf(Widget* w) {
    compose();
    const WidgetBounds own = w->getBoundsInParent();
    V3f at = own.minimum + own.extent / 2;
    // Each ancestor adds its offset in its own parent plus its scroll offset, so the result is
    // correct for items inside scrolled containers.
    for (Widget* up = w->getParent(); up != nullptr; up = up->getParent())
      at += up->getBoundsInParent().minimum + up->getSubPosition();
    return at;
  }
  // Sends a command the way a script does, to the widget held in the global x.
  void scriptCommand(Widget* target, const std::string& call) {
    // Scripts address a widget by its numeric id, so the target's id is stored in x before the
    // call that names x runs.
    ASSERT_TRUE(lua("x = " + std::to_string(target->id)));
    ASSERT_TRUE(lua(call));
  }

 protected:
  // Every top-level widget dies and takes its kept animations along; the base deletes them.
  void TearDown() override {
    // The loop runs over a copy of the widget set, and only widgets without a parent die directly,
    // since children go along with their parents.
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    TextControlsFixture::TearDown();
  }
  // Looks the id up in the registry instead of touching a pointer, so asking about a destroyed
  // widget is harmless.
  bool alive(uint32_t id) { return ws->getWidget(id) != nullptr; }
};

// One composite: how a script (or, for what scripts cannot add, the program) builds it, the parts
// it keeps pointers to, what was added through its interface, and a use of its interface
// afterwards that would work on freed parts if any had gone.
struct CompositeCase {
  // Shown in SCOPED_TRACE so a failure names its case.
  const char* name;
  std::function<Widget*(CompositeParts&)> build;
  // The widgets the composite itself created and keeps pointers to; none of them may be destroyed
  // by a script.
  std::function<std::vector<Widget*>(Widget*)> parts;
  // Children added through the composite's interface or by a script; they are returned after build
  // so their ids can be recorded.
  std::function<std::vector<Widget*>(CompositeParts&, Widget*)> added;
  // "destroyAllChildren" is refused, and the added children stay.
  bool refused;
  // Runs after the script commands and reaches the parts through the composite, so a freed part
  // would be used here.
  std::function<void(CompositeParts&, Widget*)> useAfterwards;
};

using WidgetList = std::vector<Widget*>;

// Used by composites whose build adds nothing beyond their own parts.
WidgetList nothingAdded(CompositeParts&, Widget*) { return {}; }

// Builds the case list anew on each call, and every loop iteration builds a fresh composite from
// it.
std::vector<CompositeCase> compositeCases() {
  return {
      {"SideMenu",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("SideMenu", 0)
                              command(x, "addTextureItem", 0))"));
         return f.luaWidget("x");
       },
       [](Widget* w) {
         auto* s = static_cast<SideMenu*>(w);
         // The container and both arrows are parts; the texture item added by the script is the
         // only added child.
         return WidgetList{s->container, s->leftArrow, s->rightArrow};
       },
       [](CompositeParts&, Widget* w) { return WidgetList{static_cast<SideMenu*>(w)->items[0]}; }, false,
       [](CompositeParts& f, Widget* w) {
         auto* s = static_cast<SideMenu*>(w);
         // "abc" names no texture: a blank picture button.
         f.scriptCommand(s, R"(item = command(x, "addTextureItem", "abc"))");
         Widget* item = f.luaWidget("item");
         ASSERT_NE(item, nullptr);
         // The new item lands in the original container, which shows the container lived through
         // the command.
         EXPECT_EQ(item->parent, s->container);
         SignalCounter pressed(item, "mouse pressed");
         f.click(f.centreOf(item));
         EXPECT_EQ(pressed.emissions, 1);
       }},
      {"folding Menu",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("Menu", 0, "Tools"))"));
         auto* menu = static_cast<Menu*>(f.luaWidget("x"));
         // Entries are added from C++ here, and nothing is counted as added, so refusal must leave
         // every entry in place.
         menu->addButton("One");
         menu->addSubmenu("More")->addButton("Two");
         return menu;
       },
       [](Widget* w) {
         auto* m = static_cast<Menu*>(w);
         return WidgetList{m->nameDisplay, m->entries[0], m->entries[1]};
       },
       nothingAdded, true,
       [](CompositeParts& f, Widget* w) {
         auto* m = static_cast<Menu*>(w);
         f.click(f.centreOf(m->entries[1]));
         // Sixty frames pass before the check, so the unfolding it started has had time to take
         // effect.
         f.frames(60);
         EXPECT_EQ(m->entryStates[1], Unfolded);
         EXPECT_TRUE(m->contents[1]->showing);
       }},
      {"FileChooser", [](CompositeParts&) { return new FileChooser(::testing::TempDir()); },
       [](Widget* w) {
         auto* c = static_cast<FileChooser*>(w);
         return WidgetList{c->list, c->selectButton, c->cancelButton, c->backButton};
       },
       nothingAdded, false,
       [](CompositeParts& f, Widget* w) {
         auto* c = static_cast<FileChooser*>(w);
         SignalCounter ended(c, "dialog ended");
         f.click(f.centreOf(c->cancelButton));
         EXPECT_EQ(ended.emissions, 1);
       }},
      {"TabbedWidget",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("TabbedWidget", 0)
                              command(x, "addTab", "First", "f")
                              command(x, "addTab", "Second", "s"))"));
         return f.luaWidget("x");
       },
       [](Widget* w) {
         auto* t = static_cast<TabbedWidget*>(w);
         return WidgetList{t->pages[0], t->pages[1], t->tabButtons[0], t->tabButtons[1]};
       },
       nothingAdded, true,
       [](CompositeParts& f, Widget* w) {
         auto* t = static_cast<TabbedWidget*>(w);
         // Clicking the second tab must show its page and hide the first, which uses both page
         // pointers.
         f.click(f.centreOf(t->tabButtons[1]));
         EXPECT_TRUE(t->pages[1]->showing);
         EXPECT_FALSE(t->pages[0]->showing);
       }},
      {"window with a bar, a scroll bar and a resizer",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("Window", 0)
                              command(x, "setDimensions", 20, 10, 0)
                              bar = createWidget("WindowBar", x, "CloseButton")
                              content = createWidget("Button", x, "Inside"))"));
         auto* window = static_cast<OrvelWindow*>(f.luaWidget("x"));
         // The resizer and vertical scroll bar are created by these calls, so they are parts,
         // while the bar and the button made by the script are added children.
         window->setResizable(true);
         window->setScrollBars(true, false);
         return window;
       },
       [](Widget* w) {
         auto* o = static_cast<OrvelWindow*>(w);
         return WidgetList{o->resizer, o->verticalScrollBar};
       },
       [](CompositeParts& f, Widget*) {
         return WidgetList{f.luaWidget("bar"), f.luaWidget("content")};
       },
       false,
       [](CompositeParts&, Widget* w) {
         auto* o = static_cast<OrvelWindow*>(w);
         // Shrinking by 5 from the width of 20 leaves 15, which uses the resizer path on a window
         // that still owns it.
         o->resizeBy(-5, -2);
         EXPECT_FLOAT_EQ(o->getWidth(), 15);
         // Turning both features off must delete the parts and null their pointers.
         o->setScrollBars(false, false);
         o->setResizable(false);
         EXPECT_EQ(o->verticalScrollBar, nullptr);
         EXPECT_EQ(o->resizer, nullptr);
       }},
      {"window bar",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(window = createWidget("Window", 0)
                              command(window, "setDimensions", 20, 10, 0)
                              command(window, "setPosition", 2, 3, 0)
                              x = createWidget("WindowBar", window, "CloseButton MinimizeButton"))"));
         return f.luaWidget("x");
       },
       [](Widget* w) {
         auto* b = static_cast<WindowBar*>(w);
         // The maximize button counts as a part even though the script's bar description names
         // only close and minimize.
         return WidgetList{b->closeButton, b->minimizeButton, b->maximizeButton};
       },
       nothingAdded, false,
       [](CompositeParts& f, Widget* w) {
         auto* b = static_cast<WindowBar*>(w);
         const uint32_t window = b->parent->id;
         f.click(f.centreOf(b->closeButton));
         // After the click, 120 frames pass before the window is looked up again, and the script's
         // variable must by then give no widget.
         f.frames(120);
         EXPECT_EQ(f.luaWidget("window"), nullptr) << "the close button closed the window";
         EXPECT_NE(window, 0u);
       }},
      {"colour picker",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("ColorPicker", 0))"));
         return f.luaWidget("x");
       },
       [](Widget* w) {
         auto* c = static_cast<ColorPicker*>(w);
         // All six parts are pointers the picker keeps; setColor afterwards has to reach the
         // display and the swatch.
         return WidgetList{c->display, c->slider, c->swatch, c->redText, c->greenText, c->blueText};
       },
       nothingAdded, false,
       [](CompositeParts&, Widget* w) {
         auto* c = static_cast<ColorPicker*>(w);
         c->setColor(Vertex<4, float>(1, 0, 0, 1));
         EXPECT_EQ(c->display->getColor(), (Vertex<4, float>(1, 0, 0, 1)));
         EXPECT_EQ(c->swatch->getPersonalColor(), c->getColor());
       }},
      {"ListWidget",
       [](CompositeParts& f) {
         EXPECT_TRUE(f.lua(R"(x = createWidget("ListWidget", 0)
                              for i = 1, 20 do command(x, "addItem", "row" .. i) end)"));
         return f.luaWidget("x");
       },
       [](Widget* w) { return WidgetList{static_cast<ListWidget*>(w)->scrollBar}; },
       [](CompositeParts&, Widget* w) {
         auto* l = static_cast<ListWidget*>(w);
         EXPECT_EQ(l->items.size(), 20u);
         // If the count is wrong the expectation above fails, and an empty list is returned so
         // that no index past the end is read.
         return l->items.size() == 20 ? WidgetList{l->items[0], l->items[19]} : WidgetList{};
       },
       false,
       [](CompositeParts& f, Widget* w) {
         auto* l = static_cast<ListWidget*>(w);
         f.scriptCommand(l, R"(command(x, "addItem", "again")
                               command(x, "addItem", "more"))");
         ASSERT_GE(l->items.size(), 2u);
         // Scrolling back to the top keeps the second item inside the visible area, so the click
         // can hit it.
         l->setSubPosition(0, 0, 0);
         f.click(f.centreOf(l->items[1]));
         EXPECT_EQ(l->selectedItem, l->items[1]);
       }},
      {"DropDownMenu",
       [](CompositeParts&) {
         // Built from C++ with two items; the popup and the items are parts, and
         // destroyAllChildren is refused.
         auto* d = new DropDownMenu(nullptr);
         d->addItem("one", true);
         d->addItem("two", false);
         return d;
       },
       [](Widget* w) {
         auto* d = static_cast<DropDownMenu*>(w);
         return WidgetList{d->popup, d->items[0], d->items[1]};
       },
       nothingAdded, true,
       [](CompositeParts&, Widget* w) {
         auto* d = static_cast<DropDownMenu*>(w);
         d->selectItem(1);
         EXPECT_EQ(d->getSelectedText(), "two");
       }},
  };
}

std::vector<uint32_t> idsOf(const WidgetList& widgets) {
  std::vector<uint32_t> ids;
  // Ids are taken before any command runs, since pointers may dangle afterwards; a null becomes 0
  // and so fails the nonzero check instead of crashing.
  for (Widget* w : widgets) ids.push_back(w != nullptr ? w->id : 0);
  return ids;
}

TEST_F(CompositeParts, DestroyingAllChildrenTakesOnlyWhatWasAddedAndTheCompositeStillWorks) {
  for (const CompositeCase& c : compositeCases()) {
    SCOPED_TRACE(c.name);
    Widget* composite = c.build(*this);
    ASSERT_NE(composite, nullptr);
    const std::vector<uint32_t> parts = idsOf(c.parts(composite));
    const std::vector<uint32_t> added = idsOf(c.added(*this, composite));
    frames(1);
    {
      Captured errors(errorPrinter);
      scriptCommand(composite, R"(command(x, "destroyAllChildren"))");
      frames(1);
      // A refused command prints exactly one "refused" message carrying the "<!>" marker, and an
      // allowed one prints none.
      EXPECT_EQ(errors.count("refused"), c.refused ? 1 : 0) << errors.text();
      if (c.refused) {
        EXPECT_NE(errors.text().find("<!>"), std::string::npos);
      }
    }
    for (uint32_t id : parts) EXPECT_TRUE(id != 0 && alive(id)) << "part " << id << " was destroyed";
    // Added children die only when the command was allowed.
    for (uint32_t id : added) EXPECT_EQ(alive(id), c.refused) << "added child " << id;
    // Had a part gone, this would work on freed memory (AddressSanitizer reports it).
    // The use may close the composite (the window bar's close button does).
    const uint32_t compositeId = composite->id;
    c.useAfterwards(*this, composite);
    // The composite dies here only if it still exists, because useAfterwards may already have
    // closed it and freed the pointer.
    if (alive(compositeId)) composite->die();
    frames(1);
  }
}

TEST_F(CompositeParts, ScriptsCannotDestroyACompositesOwnPart) {
  // Every part of every composite is sent both commands, each time on a freshly built composite.
  for (const char* call : {R"(command(x, "die"))", R"(command(x, "windowClose"))"}) {
    for (const CompositeCase& c : compositeCases()) {
      SCOPED_TRACE(std::string(c.name) + " " + call);
      Widget* composite = c.build(*this);
      ASSERT_NE(composite, nullptr);
      for (Widget* part : c.parts(composite)) {
        const uint32_t id = part->id;
        Captured errors(errorPrinter);
        scriptCommand(part, call);
        // Ninety frames pass before the check, so a refused close cannot be pending behind a
        // delay.
        frames(90);
        ASSERT_TRUE(alive(id)) << "part " << id << " was destroyed";
        EXPECT_EQ(errors.count("refused"), 1) << errors.text();
      }
      const uint32_t compositeId = composite->id;
      c.useAfterwards(*this, composite);
      if (alive(compositeId)) composite->die();
      frames(1);
    }
  }
  // Nor can a script hand one composite's part to a side menu, whose items it may destroy.
  ASSERT_TRUE(lua(R"(win = createWidget("Window", 0)
                     command(win, "setDimensions", 10, 10, 0)
                     holder = createWidget("SideMenu", 0))"));
  auto* window = static_cast<OrvelWindow*>(luaWidget("win"));
  window->setResizable(true);
  auto* holder = static_cast<SideMenu*>(luaWidget("holder"));
  {
    Captured errors(errorPrinter);
    // A window's resizer passed by id to addWidgetItem is rejected with "cannot add", so the side
    // menu gets no item and the resizer keeps the window as its parent.
    scriptCommand(holder, "command(x, \"addWidgetItem\", " + std::to_string(window->resizer->id) + ")");
    EXPECT_NE(errors.text().find("cannot add"), std::string::npos) << errors.text();
  }
  EXPECT_TRUE(holder->items.empty());
  EXPECT_EQ(window->resizer->parent, window);

  // What a script added is its own to destroy.
  ASSERT_TRUE(lua(R"(side = createWidget("SideMenu", 0)
                     item = command(side, "addTextureItem", 0)
                     command(item, "die"))"));
  frames(1);
  // The item was added by the script, so its own die succeeds and the variable no longer finds a
  // widget.
  EXPECT_EQ(luaWidget("item"), nullptr);
}

}  // namespace
