/*
 * Tests two name-keyed maps: the static ResourceMap behind TextureMap, and the two-way OrvelBimap.
 * TextureMap keeps one static table that lives across tests, so each TextureMap test clears
 * `resources` before and after it runs. Error text is caught from errorPrinter through
 * PrinterCapture. Because errorPrinter is important, each piece it prints is framed in `<!>`
 * markers, and the expected strings spell out those markers.
 */
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "core/OrvelBimap.h"
#include "core/ResourceMap.h"

namespace {
// The map never looks at what it holds, so two distinct addresses stand in for textures.
int textureStandIns[3];
// The map only stores and compares these pointers and never dereferences them, so casting int
// addresses is enough. Each index 0 to 2 gives a distinct pointer.
Texture* fakeTexture(int i) { return reinterpret_cast<Texture*>(&textureStandIns[i]); }

// The expected report for a second add of "stone". Every streamed piece carries its own pair of
// `<!>` frames, and the leading newline is left unframed.
const std::string kDuplicateStone =
    "\n<!>ResourceMap<<!><!>P7Texture<!><!>,<!><!>1<!><!>> attempted to add resource with identifier \"<!>"
    "<!>stone<!><!>\" but a resource with that identifier already exists<!>";
}  // namespace

TEST(ResourceMap, DuplicateIsReportedAndReplaced) {
  // The table is static and shared by every test in the process, so entries left by earlier tests
  // would trigger duplicate reports here.
  TextureMap::resources.clear();
  PrinterCapture err(errorPrinter);
  TextureMap::add("stone", fakeTexture(0));
  EXPECT_EQ(err.text(), "");
  TextureMap::add("stone", fakeTexture(1));
  // The second add reports the clash and still stores its value, so the newer pointer replaces the
  // older one.
  EXPECT_EQ(err.text(), kDuplicateStone);
  EXPECT_EQ(TextureMap::lookup("stone"), fakeTexture(1));
  TextureMap::resources.clear();
}

TEST(ResourceMap, MissingIdentifierAnswersNullAndStaysBehind) {
  TextureMap::resources.clear();
  PrinterCapture err(errorPrinter);
  EXPECT_EQ(TextureMap::lookup("nothing"), nullptr);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(TextureMap::resources.count("nothing"), 1u);
  TextureMap::add("nothing", fakeTexture(2));
  EXPECT_NE(err.text().find("identifier \"<!><!>nothing<!>"), std::string::npos);
  EXPECT_EQ(TextureMap::lookup("nothing"), fakeTexture(2));
  // No case folding is done: "Nothing" is a different key, and looking it up also answers null.
  EXPECT_EQ(TextureMap::lookup("Nothing"), nullptr) << "identifiers compare byte by byte";
  TextureMap::resources.clear();
}

// Every template argument pair has its own static table, so a name added under <int, 2> is absent
// under <int, 3>. There a missing int reads back as 0.
TEST(ResourceMap, EachInstantiationHasItsOwnMap) {
  ResourceMap<int, 2>::add("a", 5);
  // The extra parentheses keep the commas inside the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((ResourceMap<int, 3>::lookup("a")), 0);
  EXPECT_EQ((ResourceMap<int, 2>::lookup("a")), 5);
}

TEST(OrvelBimap, MapsBothWays) {
  OrvelBimap<std::string, int> flags;
  flags.insert("a", 1);
  flags.insert("b", 2);
  EXPECT_EQ(flags.get("b"), 2);
  EXPECT_EQ(flags.valueToName.at(1), "a");
  {
    PrinterCapture err(errorPrinter);
    // A missing key prints the error shown below, and get still returns a value, 1 with this
    // content.
    EXPECT_EQ(flags.get("c"), 1);
    EXPECT_EQ(err.text(), "\n<!>Requested value at nonexistent key : \"<!><!>c<!><!>\" in bimap<!>");
  }
  // Inserting "a" again updates the name-to-value side. The old reverse entry 1 → "a" stays, so
  // both 1 and 5 now map back to "a".
  flags.insert("a", 5);
  EXPECT_EQ(flags.get("a"), 5);
  EXPECT_EQ(flags.valueToName.at(1), "a");
  EXPECT_EQ(flags.valueToName.at(5), "a");
}

TEST(OrvelBimapDeathTest, EmptyBimapStops) {
  // The "threadsafe" style re-runs the test binary for the death check, which is the safer choice
  // when other tests start threads. get on an empty bimap ends with an assertion failure.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using Flags = OrvelBimap<std::string, int>;
  EXPECT_DEATH(
      {
        Flags empty;
        empty.get("x");
      },
      "OrvelBimap: get: Assertion `0' failed");
}
