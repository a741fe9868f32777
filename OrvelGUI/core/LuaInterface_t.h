// The one Lua 5.1 interpreter of the program: it opens the standard libraries, keeps a message
// handler on the bottom of the stack for every protected call, publishes C functions with their
// argument descriptions, and runs Lua code with error reports.
#pragma once

#include <lua.hpp>
#include <string>

#include "core/LuaFunctionSignature.h"
#include "core/Printer_t.h"
#include "core/VertexDeclaration.h"

// A C function as the bridge knows it: by its address, the key of its signature.
using FunctionID = lua_CFunction;

class LuaInterface_t {
 public:
  // Creates the state and becomes the process-wide interface.
  LuaInterface_t();
  // Closes the state; the process-wide pointer is cleared when it named this interface.
  ~LuaInterface_t();
  LuaInterface_t(const LuaInterface_t&) = delete;
  LuaInterface_t& operator=(const LuaInterface_t&) = delete;

  // Stores the signature under the function (replacing an earlier one) and publishes the
  // function as the global named in the signature.
  void registerFunction(lua_CFunction function, const LuaFunctionSignature& signature);
  void registerRawFunction(lua_CFunction function, const char* name);
  static LuaFunctionSignature& getFunctionSignature(lua_CFunction function);

  // Both answer false when the code does not load or fails while running; the failure is
  // reported, and the stack is left as it was found.
  bool runString(const std::string& code);
  bool runFile(const std::string& path);
  void printBacktrace();

  void newTable();
  // lua_pcall with the message handler; a failed call's error value is removed.
  int protectedCall(int argumentCount, int resultCount);
  int protectedCall(int argumentCount, int resultCount, int handlerIndex);
  // Pushes the global handleError and answers its stack index.
  int pushErrorHandler();
  // The three numbers of the table at the index (1, 2, 3); a missing or non-number entry is
  // reported and reads as 0. Never raises a Lua error. A template only so that the vector type,
  // which the caller has, need not be known here.
  template <typename V = Vertex<3, float>>
  V tovertex3f(int index) {
    V result;
    readNumbers(index, result.data(), 3);
    return result;
  }
  // The numbers 1 to count of the table at the index into out, reported and 0 where missing.
  void readNumbers(int index, float* out, int count);

  lua_State* getState() const { return state; }
  int getErrorHandlerIndex() const { return errorHandlerIndex; }
  bool getErrorFlag() const { return errorFlag; }
  void setErrorFlag(bool flag) { errorFlag = flag; }

 private:
  bool runLoaded(int status, const std::string& shown, int top);

  lua_State* state = nullptr;
  int errorHandlerIndex = 0;
  bool errorFlag = false;
};

// The interface that published C functions use; null while none exists.
extern LuaInterface_t* luaInterface;
// Everything Lua prints, and every usage line, goes here.
extern Printer_t luaPrinter;

// Push onto the process-wide interface's stack; nothing happens while there is none.
void pushValue(double value);
void pushValue(int value);
void pushValue(bool value);
void pushValue(const char* value);
void pushValue(const std::string& value);
// A function is no value a script could be handed safely: nothing is pushed, and the call is
// reported on the error printer. Without this form a function would be pushed as true.
void pushValue(FunctionID value);
