// "$name" placeholders in the paths of a KTL definition file: one structure of the file names the
// variables, and every path read from the same file has them substituted in list order.
#pragma once

#include <string>
#include <utility>
#include <vector>

class KTLStructure;

// Pairs of ("$" + key, value), one per entity of the structure, in file order.
typedef std::vector<std::pair<std::string, std::string>> PathVariables;

PathVariables makePathVariables(const KTLStructure* structure);
// Substitutes in place. The copying form below is chosen for a const or temporary text; for a
// text that should stay as it is, pass it as const.
void applyPathVariables(const PathVariables& variables, std::string& text);
std::string applyPathVariables(const PathVariables& variables, const std::string& text);
