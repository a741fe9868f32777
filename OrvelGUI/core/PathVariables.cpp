/*
 * Turns a KTL structure's entities into "$key" and value pairs and substitutes them into text one
 * pair after another, in place or on a copy.
 */
#include "core/PathVariables.h"

#include "core/KTLStructure.h"
#include "core/OrvelString.h"

PathVariables makePathVariables(const KTLStructure* structure) {
  PathVariables variables;
  // A null structure yields an empty list, which leaves every text unchanged.
  if (!structure) return variables;
  for (const KTLEntity* entity : structure->subEntities)
    variables.emplace_back("$" + entity->key, entity->value);
  return variables;
}

void applyPathVariables(const PathVariables& variables, std::string& text) {
  // Pairs apply in list order, so the pairs after a given pair still search the text that its
  // value inserted.
  for (const auto& variable : variables) replaceAll(text, variable.first, variable.second);
}

std::string applyPathVariables(const PathVariables& variables, const std::string& text) {
  std::string copy = text;
  applyPathVariables(variables, copy);
  return copy;
}
