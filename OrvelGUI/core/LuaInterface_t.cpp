/*
 * Runs the program's single Lua state. The constructor opens the libraries, publishes print,
 * rprint and setErrorFlag, and runs a built-in chunk defining handleError, whose copy then sits at
 * the bottom of the stack as the message handler for runString, runFile and protectedCall.
 * Published C functions find their LuaFunctionSignature by address in a shared table and print
 * through luaPrinter. Each run records the stack top first and restores it afterwards, so the
 * handler keeps its index.
 */
#include "core/LuaInterface_t.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/OrvelString.h"

// Lua reports errors with longjmp, which would skip the destructors of C++ objects. So every Lua
// API call that can raise an error runs either inside a protected call (lua_pcall, lua_cpcall,
// lua_load) or in a C function whose frame holds no object with a destructor at that moment; and
// no C++ exception leaves a C function that Lua called.

LuaInterface_t* luaInterface = nullptr;
Printer_t luaPrinter;

namespace {

// These are plain globals, so a script may replace them; the C setErrorFlag registered after this
// chunk runs replaces the Lua placeholder.
const char* const kBuiltInChunk = R"lua(
function printBacktrace(offset)
  offset = offset or 0
  for level = offset + 2, 1000 do
    local info = debug.getinfo(level, "Sln")
    if info == nil then break end
    print(info.short_src, " : ", info.currentline, " : ", info.name)
  end
  print()
end

function setErrorFlag(value)
  print("default setErrorFlag function")
end

-- An error value that is not text would print as nothing: name its type, and its own text when
-- it carries a __tostring (or is a boolean). The library functions are kept here so that a script
-- that replaces them cannot break the handler.
local type, tostring, pcall, rawget = type, tostring, pcall, rawget
local getmetatable = debug and debug.getmetatable or getmetatable
local function errorText(value)
  local kind = type(value)
  if kind == "string" or kind == "number" then return value end
  local text = "error value of type " .. kind
  local meta = getmetatable(value)
  if kind == "boolean" or (type(meta) == "table" and rawget(meta, "__tostring") ~= nil) then
    local ok, shown = pcall(tostring, value)
    if ok and type(shown) == "string" then text = text .. ": " .. shown end
  end
  return text
end

function handleError(message)
  if message ~= nil then
    print("<errMsg> ", errorText(message), "</errMsg>")
  end
  printBacktrace(0)
  setErrorFlag(true)
  return message
end
)lua";

// A function-local static, so the table exists on first use even when a signature is registered or
// read while another file's statics are being initialized.
std::map<lua_CFunction, LuaFunctionSignature>& signatureTable() {
  static std::map<lua_CFunction, LuaFunctionSignature> table;
  return table;
}

// One value on the Lua printer. Numbers (and strings that read as numbers) are taken with
// lua_tonumber and strings with lua_tolstring of an actual string: neither converts in place, so
// nothing here can raise a Lua error or disturb a lua_next walk.
void printOneValue(lua_State* state, int index) noexcept {
  try {
    // Tested before lua_isstring, so a string such as "3" takes the number branch.
    if (lua_isnumber(state, index)) {
      luaPrinter << static_cast<double>(lua_tonumber(state, index));
    } else if (lua_isstring(state, index)) {
      size_t length = 0;
      const char* text = lua_tolstring(state, index, &length);
      luaPrinter << std::string(text, length);
    } else if (lua_isboolean(state, index)) {
      luaPrinter << (lua_toboolean(state, index) ? "true" : "false");
    } else if (lua_isnil(state, index)) {
      luaPrinter << "nil";
    }
  } catch (...) {
  }
}

void startEntry() noexcept {
  try {
    luaPrinter.newLine();
  } catch (...) {
  }
}

void printSeparator() noexcept {
  try {
    luaPrinter << " : ";
  } catch (...) {
  }
}

// Holds no C++ object: lua_next and lua_pushnil are the only calls, and neither allocates.
void printArguments(lua_State* state) {
  // A table argument prints one line per entry as key : value, in lua_next order; other arguments
  // print one after another with no separator. Popping only the value leaves the key on the stack
  // for the next lua_next.
  const int count = lua_gettop(state);
  for (int i = 1; i <= count; ++i) {
    if (lua_istable(state, i)) {
      lua_pushnil(state);
      while (lua_next(state, i) != 0) {
        printOneValue(state, -2);
        printSeparator();
        printOneValue(state, -1);
        lua_pop(state, 1);
        startEntry();
      }
    } else {
      printOneValue(state, i);
    }
  }
}

// print starts a new line first; rprint below continues the current one.
int luaPrint(lua_State* state) {
  startEntry();
  printArguments(state);
  return 0;
}

int luaRprint(lua_State* state) {
  printArguments(state);
  return 0;
}

// The check runs inside try so that no C++ exception reaches Lua; the flag is set only when the
// signature's one boolean argument was passed.
int luaSetErrorFlag(lua_State* state) {
  bool passes = false;
  try {
    passes = LuaInterface_t::getFunctionSignature(luaSetErrorFlag).check(state);
  } catch (...) {
  }
  if (passes && luaInterface) luaInterface->setErrorFlag(lua_toboolean(state, 1) != 0);
  return 0;
}

// luaL_openlibs can raise on a failed allocation, so it runs through lua_cpcall.
int openLibraries(lua_State* state) {
  luaL_openlibs(state);
  return 0;
}

struct GlobalFunction {
  lua_CFunction function;
  const char* name;
};

// Runs under lua_cpcall, which hands the GlobalFunction over as light userdata at index 1; a raise
// from lua_setfield is caught by that protected call.
int setGlobalFunction(lua_State* state) {
  const GlobalFunction* global = static_cast<const GlobalFunction*>(lua_touserdata(state, 1));
  lua_pushcfunction(state, global->function);
  lua_setfield(state, LUA_GLOBALSINDEX, global->name);
  return 0;
}

// Reached only for an error outside any protected call; flushing stdout first keeps earlier output
// ahead of the message.
int atPanic(lua_State* state) {
  const char* message = lua_tostring(state, -1);
  std::fflush(stdout);
  std::fprintf(stderr, "Unprotected Lua error: %s\n", message ? message : "(no message)");
  std::abort();
}

}  // namespace

LuaInterface_t::LuaInterface_t() {
  errorFlag = false;
  // Set before the state exists, so the published setErrorFlag reaches this interface from its
  // first call.
  luaInterface = this;
  luaPrinter.echoToConsole = true;

  state = luaL_newstate();
  if (!state) {
    std::fprintf(stderr, "Lua could not allocate its state\n");
    std::abort();
  }
  lua_atpanic(state, atPanic);
  // On failure the error value is dropped and the interpreter goes on without the libraries.
  if (lua_cpcall(state, openLibraries, nullptr) != 0) {
    errorPrinter.newLine() << "Lua could not open its standard libraries";
    lua_settop(state, 0);
  }
  registerRawFunction(luaPrint, "print");
  registerRawFunction(luaRprint, "rprint");

  if (luaL_loadstring(state, kBuiltInChunk) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
    errorPrinter.newLine() << "ERROR: handleError function failed to load";
  }
  // The stack is emptied so that handleError lands at index 1, below everything a later run
  // pushes.
  lua_settop(state, 0);

  lua_getfield(state, LUA_GLOBALSINDEX, "handleError");
  errorHandlerIndex = lua_gettop(state);

  registerFunction(luaSetErrorFlag, LuaFunctionSignature("setErrorFlag", 1, 1, LUA_TBOOLEAN, "flag"));
}

LuaInterface_t::~LuaInterface_t() {
  // A global pointer that names a later interface is left alone.
  if (luaInterface == this) luaInterface = nullptr;
  lua_close(state);
}

void LuaInterface_t::registerRawFunction(lua_CFunction function, const char* name) {
  GlobalFunction global{function, name};
  // A failed cpcall leaves one error value, popped here.
  if (lua_cpcall(state, setGlobalFunction, &global) != 0) {
    errorPrinter.newLine() << "Lua could not publish the function " << name;
    lua_pop(state, 1);
  }
}

void LuaInterface_t::registerFunction(lua_CFunction function, const LuaFunctionSignature& signature) {
  signatureTable()[function] = signature;
  registerRawFunction(function, signature.functionName.c_str());
}

LuaFunctionSignature& LuaInterface_t::getFunctionSignature(lua_CFunction function) {
  // An unregistered function gets a default entry inserted, with minimum and maximum 0, so its
  // check passes only with no arguments.
  return signatureTable()[function];
}

// top is the stack height before loading, and both paths cut the stack back to it. A load failure
// copies the message before settop, since the pointer belongs to the Lua string that settop drops.
bool LuaInterface_t::runLoaded(int status, const std::string& shown, int top) {
  if (status != 0) {
    size_t length = 0;
    const char* reason = lua_tolstring(state, -1, &length);
    std::string message = reason ? std::string(reason, length) : std::string();
    lua_settop(state, top);
    luaPrinter.newLine() << "Lua Code :";
    luaPrinter.indent(1);
    luaPrinter.newLine() << shown;
    luaPrinter.indent(-1);
    luaPrinter.newLine() << "Failed to load correctly, reason:";
    luaPrinter.newLine() << (status == LUA_ERRSYNTAX ? "bad syntax\n"
                             : status == LUA_ERRMEM  ? "no memory\n"
                                                     : "unknown problem");
    luaPrinter.newLine() << message;
    errorPrinter.newLine() << "Lua code did not load: " << message;
    return false;
  }
  // With the handler's absolute index, handleError prints the message and backtrace and sets the
  // error flag before lua_pcall returns.
  status = lua_pcall(state, 0, LUA_MULTRET, errorHandlerIndex);
  // Results of a successful run are dropped too, so that the handler keeps its place.
  lua_settop(state, top);
  if (status != 0) {
    errorPrinter.newLine() << "Lua code failed while running";
    return false;
  }
  return true;
}

bool LuaInterface_t::runString(const std::string& code) {
  const int top = lua_gettop(state);
  int status = luaL_loadbuffer(state, code.data(), code.size(), code.c_str());
  return runLoaded(status, code, top);
}

bool LuaInterface_t::runFile(const std::string& path) {
  // Lua's own open would wait for ever on a FIFO with no writer and read a device without end.
  if (checkRegularFile(path, UINT64_MAX) == FileReadResult::NotAFile) {
    errorPrinter.newLine() << "Lua script \"" + path + "\" is not a regular file; it was not run";
    return false;
  }
  const int top = lua_gettop(state);
  int status = luaL_loadfile(state, path.c_str());
  return runLoaded(status, path, top);
}

void LuaInterface_t::printBacktrace() {
  luaPrinter.indent(1);
  lua_getfield(state, LUA_GLOBALSINDEX, "printBacktrace");
  // No message handler here; a failure's error value is popped.
  if (lua_pcall(state, 0, 0, 0) != 0) {
    errorPrinter.newLine() << "Print backtrace failed...that's a problem";
    lua_pop(state, 1);
  }
  luaPrinter.indent(-1);
}

void LuaInterface_t::newTable() { lua_createtable(state, 0, 0); }

int LuaInterface_t::protectedCall(int argumentCount, int resultCount) {
  return protectedCall(argumentCount, resultCount, errorHandlerIndex);
}

int LuaInterface_t::protectedCall(int argumentCount, int resultCount, int handlerIndex) {
  int status = lua_pcall(state, argumentCount, resultCount, handlerIndex);
  if (status != 0) lua_pop(state, 1);
  return status;
}

int LuaInterface_t::pushErrorHandler() {
  lua_getfield(state, LUA_GLOBALSINDEX, "handleError");
  return lua_gettop(state);
}

void LuaInterface_t::readNumbers(int index, float* out, int count) {
  // A relative index is made absolute because the pushes below would shift it; pseudo-indices, at
  // or below LUA_REGISTRYINDEX, stay as they are. Example: index -1 with 4 values on the stack
  // becomes 4.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  for (int k = 1; k <= count; ++k) {
    float component = 0.0f;
    // A raw read cannot raise: a value that is not a table, or a metamethod, never runs.
    if (lua_istable(state, index)) {
      lua_rawgeti(state, index, k);
    } else {
      lua_pushnil(state);
    }
    // The nil pushed for a non-table makes every component read 0, with one report for each.
    if (lua_isnumber(state, -1)) {
      component = static_cast<float>(lua_tonumber(state, -1));
    } else {
      luaPrinter.newLine() << "tovertex3f called but non-number provided";
    }
    lua_pop(state, 1);
    out[k - 1] = component;
  }
}

// Each form pushes onto the state of the current luaInterface, not onto a state passed in.
void pushValue(double value) {
  if (luaInterface) lua_pushnumber(luaInterface->getState(), value);
}

void pushValue(int value) {
  if (luaInterface) lua_pushinteger(luaInterface->getState(), value);
}

void pushValue(bool value) {
  if (luaInterface) lua_pushboolean(luaInterface->getState(), value);
}

void pushValue(const char* value) {
  if (luaInterface) lua_pushstring(luaInterface->getState(), value);
}

void pushValue(const std::string& value) {
  if (luaInterface) lua_pushlstring(luaInterface->getState(), value.data(), value.size());
}

void pushValue(FunctionID) { errorPrinter.newLine() << "Probably unsafe call to pushValue_FunctionID"; }
