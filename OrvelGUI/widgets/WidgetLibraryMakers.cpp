/*
 * Maps each widget type name that scripts may create to a maker that builds the widget from a
 * parent and a text. Most makers pass both straight to the widget's constructor through the two
 * templates. The others read the text as a texture id, an orientation, a button list or a folder.
 * They print an error and return nullptr when the widget cannot be built.
 */
#include "widgets/WidgetLibraryMakers.h"

#include <cstdlib>
#include <string>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "graphics/LATexture.h"
#include "gui/WidgetMakerRegistry.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/ColorPicker.h"
#include "widgets/DropDownMenu.h"
#include "widgets/FileChooser.h"
#include "widgets/ImageButton.h"
#include "widgets/ListWidget.h"
#include "widgets/Menu.h"
#include "widgets/OrvelWindow.h"
#include "widgets/ScrollBar.h"
#include "widgets/SideMenu.h"
#include "widgets/TabbedWidget.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextInput.h"
#include "widgets/TextLabel.h"
#include "widgets/Tooltip.h"
#include "widgets/WindowBar.h"

namespace {

// The widgets made from the parent alone, and those made from the parent and the text.
template <class W>
Widget* madeInParent(Widget* parent, const std::string&) {
  return new W(parent);
}

template <class W>
Widget* madeWithText(Widget* parent, const std::string& text) {
  return new W(parent, text);
}

// The text is ignored.
Widget* makeColorPicker(Widget* parent, const std::string&) { return new ColorPicker(parent, 15.5f, 12); }

Widget* makeImageButton(Widget* parent, const std::string& text) {
  LATexture* texture = nullptr;
  if (!text.empty()) {
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // The text is a decimal texture id: "12" gives texture 12. "0", a negative number or text that
    // does not start with digits gives none, because strtoll yields 0 there. Only ids that fit in
    // 32 bits are used.
    if (number > 0 && number <= 0xFFFFFFFFll) texture = LATexture::fromId(static_cast<uint32_t>(number));
  }
  return new ImageButton(parent, texture, nullptr);
}

Widget* makeScrollBar(Widget* parent, const std::string& text) {
  int orientation = -1;
  if (equalsIgnoringCaseAndSpace(text, "Horizontal")) orientation = HorizontalScrollBar;
  if (equalsIgnoringCaseAndSpace(text, "Vertical")) orientation = VerticalScrollBar;
  // The orientation is checked before the parent, so a bad name is reported even without a parent.
  if (orientation < 0) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create non-horizontal/vertical scroll bar";
    return nullptr;
  }
  // A scroll bar scrolls its parent: without one there is nothing to build it on.
  if (parent == nullptr) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create a scroll bar without a parent widget";
    return nullptr;
  }
  return new ScrollBar(parent, orientation);
}

Widget* makeWindowBar(Widget* parent, const std::string& text) {
  // WindowBar asserts a parent, so a missing one is reported here instead.
  if (parent == nullptr) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create a window bar without a window";
    return nullptr;
  }
  int mask = 0;
  // Button names are found as case-sensitive substrings anywhere in the text.
  // "CloseButton|MaximizeButton" gives the mask 1 | 4 = 5, and an empty text gives a bar with no
  // buttons.
  if (text.find("CloseButton") != std::string::npos) mask |= CloseButton;
  if (text.find("MinimizeButton") != std::string::npos) mask |= MinimizeButton;
  if (text.find("MaximizeButton") != std::string::npos) mask |= MaximizeButton;
  return new WindowBar(parent, mask);
}

// A file chooser is a top-level dialog whatever the parent; without a folder it opens the working
// folder.
Widget* makeFileChooser(Widget*, const std::string& text) { return new FileChooser(text.empty() ? "." : text); }

Widget* makeTextLabel(Widget* parent, const std::string& text) {
  // A label belongs to the widget it labels; a script naming none gets no label.
  if (parent == nullptr) {
    errorPrinter.newLine() << "createWidget(\"TextLabel\") needs the widget to label as its parent";
    return nullptr;
  }
  // Placed above the parent and centred along its top side.
  return new TextLabel(parent, text, Above, Centered);
}

}  // namespace

// One line per type name.
void registerWidgetLibraryMakers() {
  WidgetMakerRegistry::add("Button", madeWithText<Button>);
  WidgetMakerRegistry::add("ImageButton", makeImageButton);
  WidgetMakerRegistry::add("TextDisplay", madeWithText<TextDisplay>);
  WidgetMakerRegistry::add("DropDownMenu", madeInParent<DropDownMenu>);
  WidgetMakerRegistry::add("CheckBox", madeWithText<CheckBox>);
  WidgetMakerRegistry::add("TextInput", madeWithText<TextInput>);
  WidgetMakerRegistry::add("ListWidget", madeInParent<ListWidget>);
  WidgetMakerRegistry::add("ScrollBar", makeScrollBar);
  WidgetMakerRegistry::add("WindowBar", makeWindowBar);
  WidgetMakerRegistry::add("ColorPicker", makeColorPicker);
  WidgetMakerRegistry::add("OrvelWindow", madeInParent<OrvelWindow>);
  // Both names make the same window type.
  WidgetMakerRegistry::add("Window", madeInParent<OrvelWindow>);
  WidgetMakerRegistry::add("TextLabel", makeTextLabel);
  WidgetMakerRegistry::add("TabbedWidget", madeInParent<TabbedWidget>);
  // The tooltip's parent argument becomes the widget it watches, not a container.
  WidgetMakerRegistry::add("Tooltip", madeWithText<Tooltip>);
  WidgetMakerRegistry::add("Menu", madeWithText<Menu>);
  WidgetMakerRegistry::add("SideMenu", madeInParent<SideMenu>);
  WidgetMakerRegistry::add("FileChooser", makeFileChooser);
}
