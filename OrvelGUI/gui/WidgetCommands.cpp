// The widget-level text commands: each name maps to one widget operation, with its arguments
// parsed from text, and the get... queries answer a text reply. Names are compared exactly.
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "graphics/LATexture.h"
#include "gui/GuiResources.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

namespace {

using Arguments = std::vector<std::string>;

// Every numeric argument of every command goes through this one conversion, so stringToFloat alone
// decides what malformed text turns into.
float number(const std::string& text) { return stringToFloat(text); }

// A whole non-negative decimal number (leading blanks allowed), or false.
bool wholeNumber(const std::string& text, uint32_t& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // A digit must come first, so a sign or empty text is refused before strtoull sees it: "+5",
  // "-3" and "" all answer false.
  if (*begin < '0' || *begin > '9') return false;
  char* end = nullptr;
  // errno is cleared first so that a value left over from an earlier call cannot reject this
  // parse; strtoull sets ERANGE only on overflow, e.g. for "99999999999999999999".
  errno = 0;
  const unsigned long long parsed = std::strtoull(begin, &end, 10);
  // The upper limit is the largest uint32_t: "4294967295" is accepted and "4294967296" is refused.
  if (errno != 0 || parsed > 0xFFFFFFFFull) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Blanks after the digits are allowed, but anything else is not, so "12 " passes while "12a" and
  // "12 3" fail.
  if (*end != '\0') return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// Vector replies are the three components joined by commas with no spaces, e.g. "1,2.5,0", using
// toString for each component.
std::string joined(const Vertex<3, float>& v) {
  return toString(v[0]) + "," + toString(v[1]) + "," + toString(v[2]);
}

const char* truth(bool value) { return value ? "true" : "false"; }

// The orientation words, compared exactly; -1 for any other word.
int orientationNamed(const std::string& word) {
  // The index in this list is the value handed to orientFromParent and orientFromPersonal, so
  // reordering the names changes which orientation each word selects.
  static const char* const names[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
  for (int i = 0; i < 5; ++i)
    if (word == names[i]) return i;
  return -1;
}

bool flagNamed(OrvelBimap<std::string, uint64_t>& table, const std::string& name, uint64_t& bits) {
  // Membership is checked before get is called, so an unknown name is refused here and never
  // reaches the lookup.
  if (table.nameToValue.count(name) == 0) return false;
  bits = table.get(name);
  // A name that maps to zero bits counts as unknown, and the command then reports wrong arguments
  // instead of changing nothing.
  return bits != 0;
}

// Callers treat a null answer as an unknown name and return false, which reports wrong arguments.
Texture* widgetTextureNamed(const std::string& name) { return findWidgetTexture(name.c_str()); }

// A composite keeps pointers to its own parts: a script may not destroy one behind its back.
bool refusedAsPart(Widget& w, const char* command) {
  // This is false for an ordinary widget. When it is true, the message is printed here and the
  // caller skips the action but still answers true, so no second, generic command error follows.
  if (!w.isPartOfParent()) return false;
  errorPrinter.newLine() << "Command \"" + std::string(command) + "\" refused: widget " +
                                std::to_string(w.id) + " is a part of widget " +
                                std::to_string(w.parent->id) + " and lives as long as it";
  return true;
}

// Runs the handler of one command; false means wrong arguments.
using Handler = std::function<bool(Widget&, const Arguments&, std::string&)>;

// Three components from two or three arguments, the missing third taking the default.
bool threeOf(const Arguments& a, float fallback, Vertex<3, float>& out) {
  // Exactly two or three arguments are accepted: "setPosition 4 5" gives (4,5,0), while
  // "setDimensions 4 5" gives (4,5,1), because each caller passes its own default for the third
  // component.
  if (a.size() != 2 && a.size() != 3) return false;
  out = Vertex<3, float>(number(a[0]), number(a[1]), a.size() == 3 ? number(a[2]) : fallback);
  return true;
}

bool colorOf(const Arguments& a, Vertex<4, float>& out) {
  // Alpha defaults to 1, so "1 0 0" becomes opaque (1,0,0,1); any count other than three or four
  // is refused.
  if (a.size() != 3 && a.size() != 4) return false;
  out = Vertex<4, float>(number(a[0]), number(a[1]), number(a[2]), a.size() == 4 ? number(a[3]) : 1.0f);
  return true;
}

// Builds the handler for a setter that takes one float; it requires exactly one argument.
Handler oneNumber(void (Widget::*setter)(float)) {
  return [setter](Widget& w, const Arguments& a, std::string&) {
    if (a.size() != 1) return false;
    (w.*setter)(number(a[0]));
    return true;
  };
}

// The arguments are ignored entirely, so any number of them is accepted and the command always
// succeeds.
Handler action(std::function<void(Widget&)> run) {
  return [run](Widget& w, const Arguments&, std::string&) {
    run(w);
    return true;
  };
}

// The arguments are ignored; the reply text goes into result and the handler always succeeds.
Handler query(std::function<std::string(Widget&)> answer) {
  return [answer](Widget& w, const Arguments&, std::string& result) {
    result = answer(w);
    return true;
  };
}

// "orientFrom" passes true for both flags, so a single word sets the parent-side and personal
// orientation to the same value.
Handler orientation(bool fromParent, bool fromPersonal) {
  return [=](Widget& w, const Arguments& a, std::string&) {
    if (a.size() != 1) return false;
    const int o = orientationNamed(a[0]);
    // Any word outside the five names makes the handler answer false, which prints the command
    // error.
    if (o < 0) return false;
    if (fromParent) w.orientFromParent(o);
    if (fromPersonal) w.orientFromPersonal(o);
    return true;
  };
}

// The two booleans pick one of four calls, and also pick which name table resolves the argument,
// drawing flags or usage flags.
Handler flag(bool drawing, bool add) {
  return [=](Widget& w, const Arguments& a, std::string&) {
    if (a.size() != 1) return false;
    uint64_t bits = 0;
    if (!flagNamed(drawing ? Widget::drawingFlagNames : Widget::usageFlagNames, a[0], bits)) return false;
    if (drawing && add) w.addDrawingFlag(bits);
    if (drawing && !add) w.removeDrawingFlag(bits);
    if (!drawing && add) w.addUsageFlag(bits);
    if (!drawing && !add) w.removeUsageFlag(bits);
    return true;
  };
}

Handler numberedTexture(void (Widget::*setter)(Texture*)) {
  return [setter](Widget& w, const Arguments& a, std::string&) {
    uint32_t id = 0;
    if (a.size() != 1 || !wholeNumber(a[0], id)) return false;
    // A number that names no texture changes nothing, silently.
    if (LATexture* t = LATexture::fromId(id)) (w.*setter)(t);
    return true;
  };
}

// Axis 0 compares against the width and any other axis against the height; the scroll-bar queries
// only ever pass 0 or 1.
Handler scrollBarNeed(int axis) {
  return query([axis](Widget& w) {
    const WidgetBounds b = w.getContentBounds();
    const float own = axis == 0 ? w.getWidth() : w.getHeight();
    // getContentBounds starts from the widget's own box, so content fits only when nothing reaches
    // past either end. For example, with height 10 and content of minimum 0 and extent 12, the
    // reply is "true".
    const bool fits = b.minimum[axis] >= 0 && b.minimum[axis] + b.extent[axis] <= own;
    return std::string(truth(!fits));
  });
}

const std::unordered_map<std::string, Handler>& commandTable() {
  // A function-local static, so the table is built once on the first command and shared by every
  // widget afterwards.
  static const std::unordered_map<std::string, Handler> table = {
      {"setPosition",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<3, float> p;
         if (!threeOf(a, 0.0f, p)) return false;
         w.setPosition(p);
         return true;
       }},
      {"setX", oneNumber(&Widget::setX)},
      {"setY", oneNumber(&Widget::setY)},
      {"setZ", oneNumber(&Widget::setZ)},
      {"centerVertically", action([](Widget& w) { w.centerVertically(); })},
      {"centerHorizontally", action([](Widget& w) { w.centerHorizontally(); })},
      {"center", action([](Widget& w) {
         // "center" is simply both single-axis centrings, horizontal first.
         w.centerHorizontally();
         w.centerVertically();
       })},
      {"centerInZ", action([](Widget& w) { w.centerInZ(); })},
      {"translate",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<3, float> d;
         if (!threeOf(a, 0.0f, d)) return false;
         w.translate(d);
         return true;
       }},
      {"setSubPosition",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<3, float> p;
         if (!threeOf(a, 0.0f, p)) return false;
         w.setSubPosition(p);
         return true;
       }},
      {"subTranslate",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<3, float> d;
         if (!threeOf(a, 0.0f, d)) return false;
         w.subTranslate(d);
         return true;
       }},
      {"setRotations",
       [](Widget& w, const Arguments& a, std::string&) {
         // Unlike the position commands, rotations take no default: exactly three angles are
         // required.
         if (a.size() != 3) return false;
         w.setRotations(number(a[0]), number(a[1]), number(a[2]));
         return true;
       }},
      {"setDimensions",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<3, float> d;
         if (!threeOf(a, 1.0f, d)) return false;
         w.setDimensions(d);
         return true;
       }},
      {"setWidth", oneNumber(&Widget::setWidth)},
      {"setHeight", oneNumber(&Widget::setHeight)},
      {"setDepth", oneNumber(&Widget::setDepth)},
      {"rotate",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 3) return false;
         w.rotate(number(a[0]), number(a[1]), number(a[2]));
         return true;
       }},
      {"setPersonalColor",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<4, float> c;
         if (!colorOf(a, c)) return false;
         w.setPersonalColor(c);
         return true;
       }},
      {"setFamilyColor",
       [](Widget& w, const Arguments& a, std::string&) {
         Vertex<4, float> c;
         if (!colorOf(a, c)) return false;
         w.setFamilyColor(c);
         return true;
       }},
      {"setTexture", numberedTexture(&Widget::setTexture)},
      {"setAltTexture", numberedTexture(&Widget::setAltTexture)},
      {"setTextureByName",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 1) return false;
         Texture* t = widgetTextureNamed(a[0]);
         if (t == nullptr) return false;
         w.setTexture(t);
         return true;
       }},
      {"setDrawPriority",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 1) return false;
         // The argument is parsed as a float and truncated toward zero, so "2.9" gives priority 2
         // and "-1.5" gives -1.
         w.setDrawPriority(static_cast<int32_t>(number(a[0])));
         return true;
       }},
      {"orientFromParent", orientation(true, false)},
      {"orientFromPersonal", orientation(false, true)},
      {"orientFrom", orientation(true, true)},
      {"addDrawingFlag", flag(true, true)},
      {"removeDrawingFlag", flag(true, false)},
      {"addUsageFlag", flag(false, true)},
      {"removeUsageFlag", flag(false, false)},
      {"setMouseOverCursorByName",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 1) return false;
         Texture* t = widgetTextureNamed(a[0]);
         if (t == nullptr) return false;
         w.setMouseOverCursor(t);
         return true;
       }},
      {"getHasMouseOverCursor",
       query([](Widget& w) { return std::string(truth(w.mouseOverCursor != nullptr)); })},
      {"hide",
       [](Widget& w, const Arguments& a, std::string&) {
         // The animated form is chosen only when the first argument is exactly "true"; "True", "1"
         // or no argument hide at once, and extra arguments are ignored.
         w.hide(!a.empty() && a[0] == "true");
         return true;
       }},
      {"show",
       [](Widget& w, const Arguments& a, std::string&) {
         w.show(!a.empty() && a[0] == "true");
         return true;
       }},
      {"die", action([](Widget& w) {
         if (!refusedAsPart(w, "die")) w.die();
       })},
      {"setOrientation",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 1) return false;
         // The orientation word ignores case and spaces, unlike the command names, which must
         // match exactly.
         if (equalsIgnoringCaseAndSpace(a[0], "Vertical")) {
           w.layoutOrientation = Vertical;
         } else if (equalsIgnoringCaseAndSpace(a[0], "Horizontal")) {
           w.layoutOrientation = Horizontal;
         } else {
           return false;
         }
         return true;
       }},
      {"makeProportional",
       [](Widget& w, const Arguments& a, std::string&) {
         // Each unknown word is reported on its own; the known ones still count.
         static const std::pair<const char*, int32_t> words[] = {{"X", ProportionalX},
                                                                 {"Y", ProportionalY},
                                                                 {"Width", ProportionalWidth},
                                                                 {"Height", ProportionalHeight}};
         // Flags are only ever set, never cleared, and no arguments at all leaves the flags as
         // they were and still succeeds.
         for (const std::string& word : a) {
           bool known = false;
           for (const auto& entry : words) {
             if (equalsIgnoringCaseAndSpace(word, entry.first)) {
               w.proportionalFlags |= entry.second;
               known = true;
             }
           }
           // Each unknown word prints its own error: "X Foo Bar" sets ProportionalX and prints two
           // errors.
           if (!known) Principis::printCommandError();
         }
         return true;
       }},
      {"arrangeAfter",
       [](Widget& w, const Arguments& a, std::string&) {
         if (a.size() != 2) return false;
         uint32_t id = 0;
         // A malformed id or a missing windowing system gives nullptr here, which leads to the
         // same "no widget" message as an unknown id.
         Widget* other = wholeNumber(a[0], id) && windowingSystem ? windowingSystem->getWidget(id) : nullptr;
         if (other == nullptr) {
           errorPrinter.newLine() << "Cannot arrange after widget \"" + a[0] + "\": no widget has that id";
           // Answers true after printing its own message, so the generic wrong-arguments error is
           // not added on top.
           return true;
         }
         // The widget is placed to the right of the other one with the given gap, at the same y
         // and z 0: an other widget at x=10 with width 20 and a gap of "5" puts this one at x=35.
         w.setPosition(other->getX() + other->getWidth() + number(a[1]), other->getY(), 0.0f);
         return true;
       }},
      {"destroyAllChildren",
       [](Widget& w, const Arguments& a, std::string&) {
         if (!a.empty()) return false;
         // A refusal has printed its own reason.
         w.destroyAddedChildren();
         return true;
       }},
      {"windowClose", action([](Widget& w) {
         if (!refusedAsPart(w, "windowClose")) w.windowClose();
       })},
      {"getPosition", query([](Widget& w) { return joined(w.getPosition()); })},
      {"getDimensions", query([](Widget& w) { return joined(w.getDimensions()); })},
      {"getX", query([](Widget& w) { return toString(w.getX()); })},
      {"getY", query([](Widget& w) { return toString(w.getY()); })},
      {"getZ", query([](Widget& w) { return toString(w.getZ()); })},
      {"getWidth", query([](Widget& w) { return toString(w.getWidth()); })},
      {"getHeight", query([](Widget& w) { return toString(w.getHeight()); })},
      {"getDepth", query([](Widget& w) { return toString(w.getDepth()); })},
      {"getNeedsHorizontalScrollBar", scrollBarNeed(0)},
      {"getNeedsVerticalScrollBar", scrollBarNeed(1)},
      {"getShowing", query([](Widget& w) { return std::string(truth(w.showing)); })},
      {"getParent",
       [](Widget& w, const Arguments&, std::string& result) {
         // A top-level widget has no parent: the reply is 0, the id that names no widget.
         Entity* parent = w.parent;
         // Answers "0" rather than failing, so a script asking for the parent gets a reply it can
         // pass on as an id.
         if (parent == nullptr) {
           errorPrinter.newLine() << "Widget " + std::to_string(w.id) + " has no parent widget; answering 0";
           result = "0";
           return true;
         }
         result = std::to_string(parent->id);
         return true;
       }},
  };
  return table;
}

}  // namespace

bool Widget::command(const std::string& name, const std::vector<std::string>& arguments,
                     std::string& result) {
  const auto& table = commandTable();
  // "placeAfter" and "getParentWidget" are the other names of two commands.
  const std::string& key = name == "placeAfter"        ? std::string("arrangeAfter")
                           : name == "getParentWidget" ? std::string("getParent")
                                                       : name;
  // Lookup uses the aliased key, but a miss hands the original name to Entity::command, so
  // base-class commands keep their own names.
  auto found = table.find(key);
  if (found == table.end()) return Entity::command(name, arguments, result);
  // Answers true whenever the name was recognised, even when the arguments were wrong;
  // printCommandError reports that second case.
  if (!found->second(*this, arguments, result)) printCommandError();
  return true;
}
