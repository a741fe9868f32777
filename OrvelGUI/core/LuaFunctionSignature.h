// The description of a C function published to Lua: its name, how many arguments it takes and
// the Lua type and name of each. A published function checks its arguments against it before it
// acts, and a failed check prints a usage line and the Lua backtrace.
#pragma once

#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

class LuaFunctionSignature {
 public:
  // The entry of a function that was never registered.
  LuaFunctionSignature();
  // Then one (Lua type code or -1 for any, argument name) pair per declared argument, up to 8.
  template <typename... Pairs>
  LuaFunctionSignature(std::string name, int minimum, int maximum, Pairs... pairs)
      : minArguments(minimum), maxArguments(maximum), functionName(std::move(name)) {
    static_assert(sizeof...(Pairs) % 2 == 0, "each declared argument is a type and a name");
    static_assert(sizeof...(Pairs) <= 16, "at most eight declared arguments");
    declare(pairs...);
  }

  // Never raises a Lua error, so a C function may call it with anything on its stack.
  bool check(lua_State* state) const;
  // The usage text on the Lua printer, continuing its current line; marked is the index of the
  // declared argument to point at, or -1.
  void printUsage(int marked) const;

  int minArguments = 0;
  int maxArguments = 0;
  std::vector<int> expectedTypes;
  std::vector<std::string> argumentNames;
  std::string functionName;

 private:
  void declare() {}
  template <typename... Rest>
  void declare(int type, const char* argument, Rest... rest) {
    expectedTypes.push_back(type);
    argumentNames.push_back(argument);
    declare(rest...);
  }
};
