// Feeds arbitrary text to the KTL reader: it must answer true or false, never crash, and a true
// answer must come with a tree that can be walked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/KTLParser.h"
#include "core/PathVariables.h"
#include "core/Printer_t.h"

namespace {

size_t walk(const KTLStructure* structure, const PathVariables& variables) {
  size_t count = 1;
  for (const KTLEntity* entity : structure->subEntities)
    count += applyPathVariables(variables, entity->value).size() > 0 ? 1 : 0;
  for (const KTLStructure* child : structure->subStructures) count += walk(child, variables);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  standardPrinter.setMuted(true);
  errorPrinter.setMuted(true);
  KTLParser parser;
  bool ok = parser.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ktl");
  if (ok != (parser.root != nullptr)) __builtin_trap();
  if (parser.root) walk(parser.root, makePathVariables(parser.root));
  return 0;
}
