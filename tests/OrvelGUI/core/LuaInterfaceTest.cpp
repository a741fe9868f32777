/*
 * Tests LuaInterface_t: the error handler it keeps at stack index 1, print and rprint, argument
 * checking through registered signatures, the reports of run-time, load and file errors, protected
 * calls, pushValue and tovertex3f. The fixture makes a fresh interface for each test and captures
 * the Lua and error printers. printed clears the Lua capture before each run. Most cases end by
 * checking that the stack top is back to 1, so that no run leaves values behind the handler.
 */
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "support/OddFiles.h"
#include "core/LuaInterface_t.h"
#include "geometry/Vertex.h"

namespace {

class LuaInterfaceTest : public testing::Test {
 protected:
  // Members start in declaration order: the interface first, then the captures. Indenting by minus
  // the current indentation removes it, so the expected texts below carry no indentation.
  LuaInterfaceTest() : lua(new LuaInterface_t), out(luaPrinter), err(errorPrinter) {
    luaPrinter.indent(-luaPrinter.indentation);
  }
  // Deleting the interface also clears the global luaInterface, as the lifetime test at the end
  // shows.
  ~LuaInterfaceTest() override { delete lua; }

  // Runs the code and answers what the Lua printer printed.
  std::string printed(const std::string& code) {
    luaPrinter.captureBuffer.clear();
    EXPECT_TRUE(lua->runString(code)) << code;
    return luaPrinter.captureBuffer;
  }

  // The count includes the error handler, so 1 means nothing else is on the stack.
  int top() { return lua_gettop(lua->getState()); }

  LuaInterface_t* lua;
  PrinterCapture out;
  PrinterCapture err;
};

// Both functions share calls, and each test resets it before counting.
int calls = 0;
int checkedFunction(lua_State* state) {
  // When check returns false the function returns before counting, so calls tells whether the
  // arguments passed the signature.
  if (!LuaInterface_t::getFunctionSignature(checkedFunction).check(state)) return 0;
  ++calls;
  return 0;
}

int unregisteredFunction(lua_State* state) {
  if (!LuaInterface_t::getFunctionSignature(unregisteredFunction).check(state)) return 0;
  ++calls;
  return 0;
}

}  // namespace

TEST_F(LuaInterfaceTest, StartsWithTheHandlerOnTheStack) {
  // Constructing the interface makes it the global luaInterface.
  EXPECT_EQ(luaInterface, lua);
  EXPECT_EQ(lua->getErrorHandlerIndex(), 1);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(lua_type(lua->getState(), 1), LUA_TFUNCTION);
  EXPECT_FALSE(lua->getErrorFlag());
  EXPECT_TRUE(luaPrinter.echoToConsole);
  EXPECT_EQ(err.text(), "");
}

TEST_F(LuaInterfaceTest, PrintForms) {
  struct Case {
    const char* code;
    std::string text;
  };
  // print starts with a newline and rprint does not. The numeric string '007' prints as 7. A table
  // prints as "key : value" lines, a function argument prints nothing, and an embedded zero byte
  // is kept.
  const Case cases[] = {
      {"print()", "\n"},
      {"rprint()", ""},
      {"print(12, 'ab', true)", "\n12abtrue"},
      {"rprint('x', nil, false)", "xnilfalse"},
      {"print('007')", "\n7"},
      {"print(1.5)", "\n1.5"},
      {"print({7})", "\n1 : 7\n"},
      {"print(print, 'after')", "\nafter"},
      {"print('a\\0b')", std::string("\na\0b", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed(c.code), c.text) << c.code;
    EXPECT_EQ(top(), 1);
  }
  EXPECT_EQ(printed("print({x = 'y'}, {z = 1})"), "\nx : y\nz : 1\n");
}

TEST_F(LuaInterfaceTest, SignaturesCheckCountsAndTypes) {
  // Name "f", at least 1 and at most 2 arguments, then one type and name pair per argument. A
  // wrong type marks that argument with > <, while a wrong count marks none.
  lua->registerFunction(checkedFunction,
                        LuaFunctionSignature("f", 1, 2, LUA_TNUMBER, "count", LUA_TSTRING, "label"));
  struct Case {
    const char* code;
    bool passes;
    const char* usage;
  };
  const Case cases[] = {
      {"f(1)", true, nullptr},
      {"f(1, 'x')", true, nullptr},
      {"f()", false, "usage : f ( count , label )"},
      {"f(1, 'x', 3)", false, "usage : f ( count , label )"},
      {"f(1, 2)", false, "usage : f ( count , > label < )"},
      {"f('1')", false, "usage : f ( > count < , label )"},
  };
  for (const Case& c : cases) {
    calls = 0;
    std::string text = printed(c.code);
    EXPECT_EQ(calls, c.passes ? 1 : 0) << c.code;
    if (c.usage) {
      EXPECT_NE(text.find(c.usage), std::string::npos) << c.code << "\n" << text;
      // A failed check prints a backtrace after the usage line.
      EXPECT_NE(text.find("[string \""), std::string::npos) << "the backtrace follows: " << text;
    } else {
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(top(), 1);
  }
}

TEST_F(LuaInterfaceTest, AnyTypeAcceptsNilAndUnregisteredTakesNoArguments) {
  // Type -1 accepts any value, nil included.
  lua->registerFunction(checkedFunction, LuaFunctionSignature("anything", 1, 1, -1, "value"));
  calls = 0;
  printed("anything(nil) anything({}) anything(print)");
  EXPECT_EQ(calls, 3);

  lua->registerRawFunction(unregisteredFunction, "raw");
  calls = 0;
  printed("raw()");
  EXPECT_EQ(calls, 1);
  // A raw registration gets a default signature that takes no arguments. raw(1) is therefore
  // refused and calls stays at 1.
  EXPECT_NE(printed("raw(1)").find("usage : defaultFunctionName ()"), std::string::npos);
  EXPECT_EQ(calls, 1);
}

TEST_F(LuaInterfaceTest, RegisteringAgainReplacesTheSignatureAndTheName) {
  lua->registerFunction(checkedFunction, LuaFunctionSignature("first", 0, 0));
  lua->registerFunction(checkedFunction, LuaFunctionSignature("second", 1, 1, LUA_TNUMBER, "n"));
  // Signatures are looked up by the function pointer, so the later registration replaces both the
  // name and the argument list.
  EXPECT_EQ(LuaInterface_t::getFunctionSignature(checkedFunction).functionName, "second");
  calls = 0;
  printed("second(4)");
  EXPECT_EQ(calls, 1);
  EXPECT_NE(printed("second()").find("usage : second"), std::string::npos);
}

TEST_F(LuaInterfaceTest, RunTimeErrorGoesThroughTheHandler) {
  luaPrinter.captureBuffer.clear();
  // Indexing nil fails at run time. The report is wrapped in <errMsg> tags, the error flag is set,
  // and "<!>" goes to the error printer.
  EXPECT_FALSE(lua->runString("local t = nil\nlocal x = t.field"));
  const std::string text = luaPrinter.captureBuffer;
  EXPECT_NE(text.find("<errMsg> "), std::string::npos) << text;
  EXPECT_NE(text.find("attempt to index"), std::string::npos);
  EXPECT_NE(text.find("</errMsg>"), std::string::npos);
  EXPECT_TRUE(lua->getErrorFlag());
  EXPECT_NE(err.text().find("<!>"), std::string::npos);
  EXPECT_EQ(top(), 1);
  EXPECT_FALSE(lua->runString("error('plain')"));
  EXPECT_FALSE(lua->runString("error()"));
  EXPECT_EQ(top(), 1);
}

// An error value that is not text is reported by its type, with its own text when it has one.
TEST_F(LuaInterfaceTest, ErrorValuesThatAreNotTextAreNamedByType) {
  struct Case {
    const char* code;
    const char* reported;
  };
  // A table with no usable __tostring, because there is none, it fails, or it returns a
  // non-string, is named by its type alone. __metatable = false does not hide __tostring. A
  // boolean shows its text. With level 0, numbers and strings are reported bare.
  const Case cases[] = {
      {"error({})", "<errMsg> error value of type table</errMsg>"},
      {"error({x = 1})", "<errMsg> error value of type table</errMsg>"},
      {"error(setmetatable({}, {__tostring = function() return 'custom' end}))",
       "<errMsg> error value of type table: custom</errMsg>"},
      {"error(setmetatable({}, {__tostring = function() error('inner') end}))",
       "<errMsg> error value of type table</errMsg>"},
      {"error(setmetatable({}, {__tostring = function() return {} end}))",
       "<errMsg> error value of type table</errMsg>"},
      {"error(setmetatable({}, {__tostring = function() return 'hidden' end, __metatable = false}))",
       "<errMsg> error value of type table: hidden</errMsg>"},
      {"error(print)", "<errMsg> error value of type function</errMsg>"},
      {"error(true)", "<errMsg> error value of type boolean: true</errMsg>"},
      {"error(coroutine.create(function() end))", "<errMsg> error value of type thread</errMsg>"},
      {"local u = newproxy(true) getmetatable(u).__tostring = function() return 'handle 7' end error(u)",
       "<errMsg> error value of type userdata: handle 7</errMsg>"},
      {"error(newproxy())", "<errMsg> error value of type userdata</errMsg>"},
      {"error(42, 0)", "<errMsg> 42</errMsg>"},
      {"error('plain', 0)", "<errMsg> plain</errMsg>"},
      {"tostring = nil type = nil error({})", "<errMsg> error value of type table</errMsg>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    luaPrinter.captureBuffer.clear();
    EXPECT_FALSE(lua->runString(c.code));
    // The expected report stands on a line of its own.
    EXPECT_NE(luaPrinter.captureBuffer.find(std::string("\n") + c.reported + "\n"), std::string::npos)
        << luaPrinter.captureBuffer;
    EXPECT_TRUE(lua->getErrorFlag());
    EXPECT_EQ(top(), 1);
  }
}

TEST_F(LuaInterfaceTest, LoadFailuresAreReportedAndLeaveTheStackBalanced) {
  luaPrinter.captureBuffer.clear();
  EXPECT_FALSE(lua->runString("this is not lua"));
  const std::string text = luaPrinter.captureBuffer;
  // A load failure echoes the code, tab-indented, and then the reason.
  EXPECT_NE(text.find("\nLua Code :\n\tthis is not lua\nFailed to load correctly, reason:\nbad syntax\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(top(), 1);

  ScratchFolder folder;
  writeText(folder.file("bad.lua"), "function (");
  writeText(folder.file("good.lua"), "answer = 42 return 1, 2, 3");
  EXPECT_FALSE(lua->runFile(folder.file("bad.lua")));
  // Both a syntax error and a missing file make runFile return false.
  EXPECT_FALSE(lua->runFile(folder.file("missing.lua")));
  EXPECT_EQ(top(), 1);
  // A script that is no regular file is refused at once, never waited on.
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink}) {
    SCOPED_TRACE(oddfiles::name(kind));
    const std::string odd = folder.file("odd.lua");
    ASSERT_TRUE(oddfiles::make(kind, odd));
    bool ran = true;
    // The call must return within returnsWithin's limit rather than block on the FIFO or the
    // device.
    EXPECT_TRUE(oddfiles::returnsWithin([&] { ran = lua->runFile(odd); }, kind == oddfiles::Kind::Fifo ? odd : ""));
    EXPECT_FALSE(ran);
    EXPECT_EQ(top(), 1);
  }
  EXPECT_TRUE(lua->runFile(folder.file("good.lua")));
  // good.lua returns three values, and runFile drops them all.
  EXPECT_EQ(top(), 1) << "results are not left on the stack";
  EXPECT_EQ(printed("print(answer)"), "\n42");
  EXPECT_FALSE(lua->getErrorFlag());
}

TEST_F(LuaInterfaceTest, SetErrorFlagChecksItsArgument) {
  // The flag must be a boolean: 1 is refused with a usage line that marks the argument, and the
  // flag stays false.
  printed("setErrorFlag(1)");
  EXPECT_FALSE(lua->getErrorFlag());
  EXPECT_NE(luaPrinter.captureBuffer.find("usage : setErrorFlag ( > flag < )"), std::string::npos);
  printed("setErrorFlag(false)");
  EXPECT_FALSE(lua->getErrorFlag());
  printed("setErrorFlag(true)");
  EXPECT_TRUE(lua->getErrorFlag());
}

TEST_F(LuaInterfaceTest, ProtectedCallsAndValues) {
  lua_State* state = lua->getState();
  ASSERT_TRUE(lua->runString("function add(a, b) return a + b end"));
  lua_getfield(state, LUA_GLOBALSINDEX, "add");
  pushValue(2);
  pushValue(0.5);
  // protectedCall takes the argument count and the result count and returns 0 on success, leaving
  // 2 + 0.5 on the stack.
  EXPECT_EQ(lua->protectedCall(2, 1), 0);
  EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 2.5);
  lua_pop(state, 1);

  lua_getfield(state, LUA_GLOBALSINDEX, "add");
  pushValue(true);
  pushValue(std::string("x"));
  // true + "x" fails, and the stack returns to just the handler, with no result left on it.
  EXPECT_NE(lua->protectedCall(2, 1), 0);
  EXPECT_EQ(top(), 1);

  // A second copy of the handler goes to index 2, and protectedCall can be given its index. "1" +
  // 2 gives 3 through Lua's string coercion.
  int handler = lua->pushErrorHandler();
  EXPECT_EQ(handler, 2);
  lua_getfield(state, LUA_GLOBALSINDEX, "add");
  pushValue("1");
  pushValue(2);
  EXPECT_EQ(lua->protectedCall(2, 1, handler), 0);
  EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 3.0);
  // Drops both the result and the extra handler.
  lua_settop(state, 1);

  lua->newTable();
  EXPECT_TRUE(lua_istable(state, -1));
  lua_pop(state, 1);
}

// A C function handed to pushValue leaves the stack alone (it would otherwise go on as true) and
// says so as an entry of its own on the error printer, each time.
TEST_F(LuaInterfaceTest, PushingAFunctionPushesNothingAndSaysSo) {
  errorPrinter.indent(-errorPrinter.indentation);
  pushValue(checkedFunction);
  // Each push writes its own message.
  pushValue(FunctionID(nullptr));
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(err.text(),
            "\n<!>Probably unsafe call to pushValue_FunctionID<!>\n<!>Probably unsafe call to "
            "pushValue_FunctionID<!>");
}

TEST_F(LuaInterfaceTest, VectorFromTable) {
  lua_State* state = lua->getState();
  ASSERT_TRUE(lua->runString("v = {1, 2.5, -3} w = {1, 'x'}"));
  lua_getfield(state, LUA_GLOBALSINDEX, "v");
  // The first three array entries become x, y and z.
  Vertex<3, float> v = lua->tovertex3f(-1);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.5f);
  EXPECT_EQ(v[2], -3.0f);
  lua_pop(state, 1);

  luaPrinter.captureBuffer.clear();
  lua_getfield(state, LUA_GLOBALSINDEX, "w");
  // An absolute index works like -1. Both the string 'x' and the missing third entry read as 0,
  // and each writes one message.
  Vertex<3, float> w = lua->tovertex3f(lua_gettop(state));
  EXPECT_EQ(w[0], 1.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 0.0f);
  EXPECT_EQ(luaPrinter.captureBuffer,
            "\ntovertex3f called but non-number provided\ntovertex3f called but non-number provided");
  lua_pop(state, 1);

  pushValue(5);
  // A value that is not a table gives a zero vertex.
  Vertex<3, float> notTable = lua->tovertex3f(-1);
  EXPECT_EQ(notTable[0], 0.0f);
  lua_pop(state, 1);
  EXPECT_EQ(top(), 1);
}

TEST(LuaInterfaceLifetime, DestroyingClearsTheGlobalPointer) {
  PrinterCapture out(luaPrinter);
  {
    LuaInterface_t lua;
    EXPECT_EQ(luaInterface, &lua);
  }
  EXPECT_EQ(luaInterface, nullptr);
  // This runs after the global has been cleared; the test passes only if the call returns.
  pushValue(1.0);
}
