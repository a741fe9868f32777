// The resource library's options, resource folder, start-up order and name index.
#include <gtest/gtest.h>

#include <memory>

#include "GraphicsTestSupport.h"
#include "core/SignalRegistry_t.h"
#include "graphics/LibraryBase_t.h"
#include "graphics/LibraryComponent.h"

namespace {

// Resource type held by pointer; the tests compare and count these pointers and never read value.
struct Named {
  int value;
};

// A component that logs its load and can name dependencies.
class FakeComponent : public LibraryComponent<Named*> {
 public:
  // Constructing a fake is enough for init to find and load it, since no test registers one any
  // other way; all fakes in a test share one log, so it records the order of loads across them.
  FakeComponent(std::string n, std::vector<std::string> deps, std::vector<std::string>* log)
      : name(std::move(n)), dependencies(std::move(deps)), loads(log) {}
  // Appends rather than replaces, so names already in the vector stay ahead of these.
  void getDependencies(std::vector<std::string>& names) override {
    names.insert(names.end(), dependencies.begin(), dependencies.end());
  }
  void load() override { loads->push_back(name); }
  std::string getName() override { return name; }
  // Counts per resource how often preparation ran, so NameIndex can show it runs once per entry
  // and only when fetched.
  void prepareEntry(Entry& entry) override { ++prepared[entry.resource]; }

  std::string name;
  std::vector<std::string> dependencies;
  // Not owned: points at the test's local vector, which outlives the component.
  std::vector<std::string>* loads;
  std::map<Named*, int> prepared;
};

// Every test gets its own registry, and the process-wide component tables start empty.
class Library : public ::testing::Test {
 protected:
  // Clearing both tables keeps components from an earlier test, already destroyed, from being
  // loaded again.
  void SetUp() override {
    LibraryComponentBase::componentRegistry().clear();
    LibraryComponentBase::registeredComponents().clear();
  }
  SignalRegistry_t registry;
};

}  // namespace

// The last folder option wins: in the fourth case "/data/later/" replaces "/data/first/", and
// "-noShaders" in between does not stop the scan.
TEST_F(Library, ResourceFolderOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
  } cases[] = {
      {{"/opt/game/bin/quillmere", "-r", "/data/res/"}, "/data/res/"},
      {{"/opt/game/bin/quillmere", "--resourcesPath", "/data/a/"}, "/data/a/"},
      {{"/opt/game/bin/quillmere", "--resourcePath", "/data/b/"}, "/data/b/"},
      {{"/opt/game/bin/quillmere", "-r", "/data/first/", "-noShaders", "--resourcePath", "/data/later/"},
       "/data/later/"},
      // A folder written without its separator still takes paths appended to it.
      {{"/opt/game/bin/quillmere", "-r", "/data/plain"}, "/data/plain/"},
      // The option after "-r" is taken as its folder, not as an option.
      {{"q", "-r", "-r", "x/"}, "-r/"},
  };
  // A fresh library per case keeps one case's folder from carrying into the next.
  for (const Case& c : cases) {
    LibraryBase_t library;
    library.readArguments(c.arguments);
    EXPECT_EQ(library.programPath, c.arguments[0]);
    EXPECT_EQ(library.getResourcesPath(), c.folder);
  }
}

// Option names are case-sensitive, so "-R" and "--RESOURCESPATH" are ignored; a trailing "-r" with
// no value also leaves the folder empty.
TEST_F(Library, UnknownOrUnfinishedOptionsLeaveTheDefault) {
  for (std::vector<std::string> arguments : {std::vector<std::string>{"/a/b/prog", "-R", "/x/"},
                                             std::vector<std::string>{"/a/b/prog", "--RESOURCESPATH", "/x/"},
                                             std::vector<std::string>{"/a/b/prog", "-r"}}) {
    LibraryBase_t library;
    PrinterCapture errors(errorPrinter);
    library.readArguments(arguments);
    EXPECT_TRUE(library.resourcesPath.empty());
    // Only the unfinished "-r" reports an error: that list has 2 arguments, while the two
    // unknown-option lists have 3 and stay silent.
    EXPECT_EQ(errors.contains("needs a resource folder"), arguments.size() == 2);
  }
}

// The default is the program path up to and including its last '/', followed by
// "../Resources/Resources/"; a bare name has an empty prefix.
TEST_F(Library, DefaultFolderBesideTheProgram) {
  EXPECT_EQ(LibraryBase_t::defaultResourcesPath("/opt/game/bin/quillmere"),
            "/opt/game/bin/../Resources/Resources/");
  EXPECT_EQ(LibraryBase_t::defaultResourcesPath("bin/quillmere"), "bin/../Resources/Resources/");
  EXPECT_EQ(LibraryBase_t::defaultResourcesPath("quillmere"), "../Resources/Resources/");

  // Without an option the folder is found from the running program itself, whatever the first
  // argument says: the tests run from <build>/bin, beside the staged resources.
  LibraryBase_t library;
  library.readArguments({"just-a-name"});
  const std::string executable = LibraryBase_t::executablePath();
  ASSERT_FALSE(executable.empty());
  EXPECT_EQ(library.getResourcesPath(), LibraryBase_t::defaultResourcesPath(executable));
  EXPECT_EQ(library.getResourcesPath(),
            executable.substr(0, executable.rfind('/') + 1) + "../Resources/Resources/");
}

// Textures needs fonts, so fonts loads first, nested inside textures' start-up, then textures and
// finally shaders, each exactly once.
TEST_F(Library, ComponentsLoadAfterTheirDependenciesAndOnlyOnce) {
  std::vector<std::string> loads;
  FakeComponent textures("WidgetTexturesComponent", {"FontComponent"}, &loads);
  FakeComponent fonts("FontComponent", {}, &loads);
  FakeComponent shaders("ShaderProgramComponent", {}, &loads);
  LibraryBase_t library;
  PrinterCapture out(standardPrinter);
  library.init({"prog"});
  EXPECT_EQ(loads,
            (std::vector<std::string>{"FontComponent", "WidgetTexturesComponent", "ShaderProgramComponent"}));
  EXPECT_TRUE(textures.initialized && fonts.initialized && shaders.initialized);
  const std::string& log = out.text();
  const size_t first = log.find("\nInitializing WidgetTexturesComponent");
  const size_t dependency = log.find("\n\tDependency: FontComponent");
  const size_t nested = log.find("\n\tInitializing FontComponent");
  // The first doubly indented time line belongs to the nested font load, so it must come after
  // that load begins.
  const size_t fontTime = log.find("\n\t\tInit Time: ");
  const size_t last = log.find("\nInitializing ShaderProgramComponent");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_LT(first, dependency);
  EXPECT_LT(dependency, nested);
  EXPECT_LT(nested, fontTime);
  EXPECT_LT(nested, last);
  // Fonts is both a dependency and a registered component, yet it loads only once.
  EXPECT_EQ(out.count("Initializing FontComponent"), 1u);
  // Each load is timed; one that takes under 0.0001 s of processor time says "neglibile".
  EXPECT_EQ(out.count("Init Time: "), 3u);
  // The nesting indents the printer, and every level must be undone by the end.
  EXPECT_EQ(standardPrinter.indentation, 0);
}

// An unknown dependency is printed as "Not Found" and skipped; the component still loads and
// prints its own "name -> " time line.
TEST_F(Library, MissingDependencyIsListedAndTheComponentStillLoads) {
  std::vector<std::string> loads;
  FakeComponent lonely("Lonely", {"Nowhere"}, &loads);
  FakeComponent other("Other", {}, &loads);
  LibraryBase_t library;
  PrinterCapture out(standardPrinter);
  library.init({"prog"});
  EXPECT_EQ(loads, (std::vector<std::string>{"Lonely", "Other"}));
  EXPECT_TRUE(out.contains("Dependency: Nowhere"));
  EXPECT_TRUE(out.contains("\tNot Found"));
  EXPECT_TRUE(out.contains("\tLonely -> "));
  EXPECT_TRUE(out.contains("\tOther -> "));
}

// A needs B and B needs A: starting A loads B, B's request for A is reported as a cycle rather
// than recursed into, so B finishes first, then A.
TEST_F(Library, DependencyCycleIsReportedInsteadOfRecursing) {
  std::vector<std::string> loads;
  FakeComponent a("A", {"B"}, &loads);
  FakeComponent b("B", {"A"}, &loads);
  LibraryBase_t library;
  PrinterCapture out(standardPrinter);
  PrinterCapture errors(errorPrinter);
  library.init({"prog"});
  EXPECT_EQ(loads, (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(errors.contains("Dependency cycle through A"));
}

// Adding the same name twice makes lookups return the later resource; names are case-sensitive,
// and misses return nullptr without printing an error.
TEST_F(Library, NameIndex) {
  std::vector<std::string> loads;
  FakeComponent component("C", {}, &loads);
  Named first{1}, second{2};
  component.add("thing", &first);
  component.add("thing", &second);
  PrinterCapture errors(errorPrinter);
  EXPECT_EQ(component.get("thing"), &second);
  EXPECT_EQ(component.get("thing"), &second);
  EXPECT_EQ(component.get("Thing"), nullptr);
  EXPECT_EQ(component.get("never"), nullptr);
  EXPECT_EQ(component.get("never"), nullptr);
  EXPECT_TRUE(errors.text().empty());
  // The earlier entry stays, unreachable by name, and each entry is prepared once on first fetch.
  ASSERT_EQ(component.entries.size(), 2u);
  EXPECT_EQ(component.entries[0].resource, &first);
  // Second was fetched twice but prepared once; first was never fetched, so it was never prepared.
  EXPECT_EQ(component.prepared[&second], 1);
  EXPECT_EQ(component.prepared.count(&first), 0u);
}
