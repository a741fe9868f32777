/*
 * Keeps the name-to-maker table in a function-local static that is built on first use with only
 * the plain Widget maker, so add and find work whatever order other files initialise in.
 */
#include "gui/WidgetMakerRegistry.h"

#include "gui/Widget.h"

std::map<std::string, WidgetMakerRegistry::Maker>& WidgetMakerRegistry::makers() {
  static std::map<std::string, Maker> table = {
      {"Widget", [](Widget* parent, const std::string&) { return new Widget(parent); }},
  };
  return table;
}

void WidgetMakerRegistry::add(const std::string& typeName, Maker maker) {
  makers()[typeName] = std::move(maker);
}

const WidgetMakerRegistry::Maker* WidgetMakerRegistry::find(const std::string& typeName) {
  auto it = makers().find(typeName);
  // Hands out a pointer into the map; a later add for the same name replaces the maker that the
  // pointer refers to.
  return it == makers().end() ? nullptr : &it->second;
}
