// WidgetMakerRegistry: the widget types that scripts can create by name through the windowing
// system's createWidget. Each maker builds its widget from the parent (or none) and the text
// argument, or answers null after printing why. The GUI framework knows only the plain "Widget";
// the widget library adds its own types when the application sets it up.
#pragma once

#include <functional>
#include <map>
#include <string>

class Widget;

class WidgetMakerRegistry {
 public:
  using Maker = std::function<Widget*(Widget* parent, const std::string& text)>;

  // Adds the maker of the type name, or replaces the one it had. Names compare exactly.
  static void add(const std::string& typeName, Maker maker);
  // The maker of the type name, or null when no such type exists.
  static const Maker* find(const std::string& typeName);

 private:
  static std::map<std::string, Maker>& makers();
};
