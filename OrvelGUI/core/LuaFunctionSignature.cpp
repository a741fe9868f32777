/*
 * A signature is checked in one pass: the argument count against the range, then each given
 * argument against its declared type, stopping at the first mismatch.
 */
#include "core/LuaFunctionSignature.h"

#include "core/LuaInterface_t.h"

LuaFunctionSignature::LuaFunctionSignature() : functionName("defaultFunctionName") {}

bool LuaFunctionSignature::check(lua_State* state) const {
  const int given = lua_gettop(state);
  int marked = -1;
  // Example: with types (number, string), a call with (1, true) fails at i = 2, marked becomes 1
  // and the usage reads "usage : f ( a , > b < )"; a wrong count leaves marked at -1, so nothing
  // is pointed at.
  bool passes = given >= minArguments && given <= maxArguments;
  for (int i = 1; passes && i <= given; ++i) {
    // An argument beyond the declared ones has no declared type to fail against.
    int expected = static_cast<size_t>(i) <= expectedTypes.size() ? expectedTypes[i - 1] : -1;
    if (expected != -1 && expected != lua_type(state, i)) {
      passes = false;
      marked = i - 1;
    }
  }
  if (passes) return true;
  try {
    printUsage(marked);
    if (luaInterface) luaInterface->printBacktrace();
  } catch (...) {
    // Nothing may unwind into the interpreter's C frames.
  }
  return false;
}

void LuaFunctionSignature::printUsage(int marked) const {
  luaPrinter << "usage : " << functionName << " (";
  for (size_t i = 0; i < argumentNames.size(); ++i) {
    if (i > 0) luaPrinter << ",";
    if (static_cast<int>(i) == marked)
      luaPrinter << " > " << argumentNames[i] << " < ";
    else
      luaPrinter << " " << argumentNames[i] << " ";
  }
  luaPrinter << ")";
}
