/*
 * Tests ConfigurationArgument, a keyed value carrier, and Principis, which receives configurations
 * and text commands. An argument is built from a key and a number, vector, text or flag, and to<T>
 * converts the value to T. On a kind mismatch it prints a warning and returns zero.
 * Principis::runCommand splits a line into a name and arguments and passes them to the virtual
 * command. The Recorder subclass below stores what command receives. Messages are checked on
 * stdout.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/ConfigurationArgument.h"
#include "core/Principis.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "geometry/Vertex.h"

namespace {
std::string stdoutOf(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

using V2f = Vertex<2, float>;
using V3f = Vertex<3, float>;
using V3i = Vertex<3, int>;
using V3d = Vertex<3, double>;
using Texts = std::vector<std::string>;

// The warning to<T> prints when the stored kind does not fit T. It comes before any output of the
// caller that follows it.
const std::string kMismatch =
    "\nto<type>() with a non-matching type, please be careful with the arguments you supply to "
    "configure(...)";

// Records the command it receives; knows "setSize" with two arguments and "echo" with one.
class Recorder : public Principis {
 public:
  std::string name;
  Texts arguments;
  bool command(const std::string& n, const Texts& args, std::string& result) override {
    name = n;
    arguments = args;
    if (n == "setSize") {
      // Wrong argument counts are reported but still return true, so runCommand does not also
      // report an unrecognized command.
      if (args.size() != 2) printCommandError();
      return true;
    }
    if (n == "echo") {
      if (args.size() == 1) result = args[0];
      return true;
    }
    if (n == "nested") {
      // Runs a second line before reporting, so the report shows which line is current after a
      // nested call.
      runCommand("echo inner");
      printCommandError();
      return true;
    }
    return Principis::command(n, args, result);
  }
};
}  // namespace

TEST(ConfigurationArgument, NumbersComeBackThroughTheirConversions) {
  const struct {
    ConfigurationArgument argument;
    int asInt;
    float asFloat;
  } cases[] = {
      {{"k", 42}, 42, 42.01f},
      {{"k", 3}, 3, 3.01f},
      {{"k", 0}, 0, 0.01f},
      {{"k", -5}, -5, -5.01f},
      {{"k", -1}, -1, -1.01f},
      {{"k", 7.9f}, 7, 7.9f},
      {{"k", -2.7f}, -2, -2.7f},
      {{"k", 2147483647}, 2147483647, 2147483647.0f},
      {{"k", 1e20}, 2147483647, 1e20f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.argument.to<int>(), c.asInt) << c.argument.to<double>();
    EXPECT_FLOAT_EQ(c.argument.to<float>(), c.asFloat);
  }
  // The lowest int survives the round trip, and unsigned and long long inputs are accepted as
  // integers.
  EXPECT_EQ(ConfigurationArgument("k", -2147483647 - 1).to<int>(), -2147483647 - 1);
  EXPECT_EQ(ConfigurationArgument("k", 7u).to<int>(), 7);
  EXPECT_EQ(ConfigurationArgument("k", -9LL).to<int>(), -9);
}

TEST(ConfigurationArgument, NegativeIntegersNeedNoRepairMessage) {
  // Building an argument from a negative integer writes nothing to stdout.
  EXPECT_EQ(stdoutOf([] { ConfigurationArgument("k", -5); }), "");
}

TEST(ConfigurationArgument, ConstructionDefaults) {
  ConfigurationArgument a("Size", 1.5f);
  EXPECT_EQ(a.key, "Size");
  // A new argument has tag 1, no target and a cleared flag.
  EXPECT_EQ(a.tag, 1);
  EXPECT_EQ(a.target, nullptr);
  EXPECT_FALSE(a.flag);
  EXPECT_TRUE(a.keyIs("size"));
  // keyIs ignores case and whitespace, so " S i z e\n" matches "Size". An extra letter, as in
  // "sizes", does not match.
  EXPECT_TRUE(a.keyIs(" S i z e\n"));
  EXPECT_FALSE(a.keyIs("sizes"));
}

TEST(ConfigurationArgument, VectorsTextsAndFlags) {
  ConfigurationArgument v("position", V3f(1.5f, -2.5f, 3));
  EXPECT_EQ(v.to<V3f>(), V3f(1.5f, -2.5f, 3));
  // Vectors convert component by component, and float components truncate toward zero (-2.5f gives
  // -2).
  EXPECT_EQ(v.to<V3i>(), V3i(1, -2, 3));
  EXPECT_EQ(v.to<V3d>(), V3d(1.5, -2.5, 3));

  ConfigurationArgument text("name", "menu");
  EXPECT_STREQ(text.to<const char*>(), "menu");
  EXPECT_EQ(text.to<std::string>(), "menu");
  ConfigurationArgument str("name", std::string("alt"));
  // Text given as a std::string can still be read back as const char*.
  EXPECT_STREQ(str.to<const char*>(), "alt");

  ConfigurationArgument keep("keep", true);
  EXPECT_TRUE(keep.to<bool>());
}

TEST(ConfigurationArgument, MismatchedTypesGiveZero) {
  ConfigurationArgument number("k", 5);
  ConfigurationArgument flag("k", true);
  ConfigurationArgument text("k", "x");
  V3i vector(9, 9, 9);
  const char* pointer = "unchanged";
  int integer = 9;

  EXPECT_EQ(stdoutOf([&] { vector = number.to<V3i>(); }), kMismatch);
  EXPECT_EQ(vector, V3i(0, 0, 0));
  EXPECT_EQ(stdoutOf([&] { integer = flag.to<int>(); }), kMismatch);
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(stdoutOf([&] { integer = text.to<int>(); }), kMismatch);
  EXPECT_EQ(integer, 0);
  // Asking a number for text returns nullptr and prints no warning, unlike the other mismatches.
  EXPECT_EQ(stdoutOf([&] { pointer = number.to<const char*>(); }), "");  // the text form stays quiet
  EXPECT_EQ(pointer, nullptr);
  // A vertex of a different dimension counts as a mismatch, even when the component type converts.
  EXPECT_EQ(stdoutOf([&] { vector = ConfigurationArgument("k", V2f(1, 2)).to<V3i>(); }), kMismatch);
}

TEST(Principis, RootConfigure) {
  Principis root;
  const std::string up = "\nConfiguration system up and running sir";
  // The base class answers the key "test config int", matched with keyIs. It prints a banner and
  // then the value as an int, so 7.9f shows as 7.
  EXPECT_EQ(stdoutOf([&] { root.configure(ConfigurationArgument("test config INT", 42)); }),
            up + "\n\tInput: 42");
  EXPECT_EQ(stdoutOf([&] { root.configure(ConfigurationArgument(" Test\tConfig  int ", 7.9f)); }),
            up + "\n\tInput: 7");
  EXPECT_EQ(stdoutOf([&] { root.configure(ConfigurationArgument("Test Config int", true)); }),
            up + kMismatch + "\n\tInput: 0");
  // applyConfiguration reports keys it does not know and quotes the key exactly as it was given.
  EXPECT_EQ(stdoutOf([&] { root.applyConfiguration(ConfigurationArgument("TestConfigs", 1)); }),
            "\nunrecognized configuration key: \"TestConfigs\"");
}

TEST(Principis, DeliverConfiguresTheTarget) {
  class Keeper : public Principis {
   public:
    int seen = 0;
    void configure(const ConfigurationArgument& a) override {
      if (a.keyIs("size")) seen = a.to<int>();
    }
  } keeper;
  ConfigurationArgument carrier("size", 1);
  // deliver passes the argument to the configure of the target, so with a null target it does
  // nothing.
  carrier.deliver(ConfigurationArgument("size", 12));  // no target: nothing happens
  carrier.target = &keeper;
  carrier.deliver(ConfigurationArgument("size", 12));
  EXPECT_EQ(keeper.seen, 12);
}

TEST(Principis, RunCommandSplitsNameAndArguments) {
  const struct {
    const char* line;
    const char* name;
    Texts arguments;
  } cases[] = {
      {"setPosition 10 20", "setPosition", {"10", "20"}},
      {"setPosition 10,20", "setPosition", {"10", "20"}},
      {"setPosition 10, 20", "setPosition", {"10", "20"}},
      {"a,,b", "a", {"b"}},
      {"setText \"hello world\"", "setText", {"hello world"}},
      {"setText \"a, b\"", "setText", {"a, b"}},
      {"a \"\" b", "a", {"", "b"}},
      {"a b\"c d\"e", "a", {"bc d", "e"}},
      {"a \"b c", "a", {"b c"}},
      {"lock", "lock", {}},
      {"lock ", "lock", {}},
      {" lock", "", {"lock"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    Recorder r;
    // Output is captured so that failing lines do not clutter the test log.
    stdoutOf([&] { r.runCommand(c.line); });
    EXPECT_EQ(r.name, c.name) << c.line;
    EXPECT_EQ(r.arguments, c.arguments) << c.line;
  }
}

TEST(Principis, CommandRepliesAndFailures) {
  Recorder r;
  // runCommand returns whatever command stored in result.
  EXPECT_EQ(r.runCommand(std::string("echo hi")), "hi");
  std::string reply = "x";
  EXPECT_EQ(stdoutOf([&] { reply = r.runCommand("frobnicate now"); }),
            "\n<!>unrecognized command \"frobnicate now\"<!>");
  // An unrecognized command prints the whole line and returns an empty reply, even though reply
  // held "x" before.
  EXPECT_EQ(reply, "");
  Principis root;
  EXPECT_EQ(stdoutOf([&] { root.runCommand(""); }), "\n<!>unrecognized command \"\"<!>");

  // printCommandError quotes the line that is being run and frames it as the error printer does.
  EXPECT_EQ(stdoutOf([&] { r.runCommand("setSize 5"); }),
            "\n<!>Command \"<!><!>setSize 5<!><!>\" failed, incorrect arguments<!>");
  // A command that runs another line reports the inner line.
  EXPECT_EQ(stdoutOf([&] { r.runCommand("nested"); }),
            "\n<!>Command \"<!><!>echo inner<!><!>\" failed, incorrect arguments<!>");
  // currentCommand is static and after the nested run still holds the inner line.
  EXPECT_EQ(Principis::currentCommand(), "echo inner");
}

TEST(Principis, DestructionWithoutRegistryIsHarmless) {
  // No registry exists in this test process until one is constructed, so destroying a Principis
  // here must run without one.
  ASSERT_EQ(getSignalRegistry(), nullptr);
  { Principis lonely; }
  SignalRegistry_t registry;
  // Constructing a SignalRegistry_t makes it the one getSignalRegistry returns.
  EXPECT_EQ(getSignalRegistry(), &registry);
}
