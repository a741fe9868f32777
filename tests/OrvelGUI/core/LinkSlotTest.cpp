/*
 * Tests LinkSlot, which holds one link to an interface, and LinkInstallation, which installs a
 * link for the length of a scope. The first test checks that installed() is silent, while use()
 * reports an empty slot once on the error printer for the slot's whole life. The second runs table
 * cases with two owners and checks which link each sequence of install, remove, installIfEmpty and
 * scoped installation leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "IoTestSupport.h"
#include "core/LinkSlot.h"

namespace {

struct LinkedService {
  virtual ~LinkedService() = default;
  virtual int answer() = 0;
};

struct FixedLinkedService : LinkedService {
  explicit FixedLinkedService(int value) : value(value) {}
  int answer() override { return value; }
  int value;
};

// Overlapping matches count too, because the search resumes one character after each hit: "aaa"
// holds "aa" twice.
size_t occurrencesIn(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(LinkSlot, AnEmptySlotSaysSoOnceOnTheErrorPrinterAndAnswersNull) {
  LinkSlot<LinkedService> slot("answer questions");
  PrinterCapture errors(errorPrinter);
  EXPECT_EQ(slot.installed(), nullptr);
  EXPECT_EQ(errors.text(), "") << "asking whether one is there is no use of it";
  EXPECT_EQ(slot.use(), nullptr);
  EXPECT_EQ(slot.use(), nullptr);
  // Two empty uses produce exactly one message.
  EXPECT_EQ(occurrencesIn(errors.text(), "<!>Nothing is installed to answer questions"), 1u) << errors.text();

  FixedLinkedService service(7);
  slot.install(&service);
  ASSERT_EQ(slot.use(), &service);
  EXPECT_EQ(slot.use()->answer(), 7);
  slot.remove(&service);
  EXPECT_EQ(slot.use(), nullptr);
  // The slot is empty again after remove, yet no second message appears.
  EXPECT_EQ(occurrencesIn(errors.text(), "Nothing is installed"), 1u) << "once for the slot's whole life";
}

// Two owners, the first installing before the second: what each step leaves in the slot.
TEST(LinkSlot, AnOwnerTakesOutOnlyItsOwnLink) {
  FixedLinkedService first(1), second(2);
  struct Case {
    const char* name;
    // The steps are captureless lambdas, so a plain function pointer can hold them.
    void (*steps)(LinkSlot<LinkedService>&, LinkedService*, LinkedService*);
    // The two services answer 1 and 2, so 0 can mark an empty slot without clashing with either.
    int left;  // 0: empty
  } cases[] = {
      {"the later installation replaces the earlier",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService* b) {
         s.install(a);
         s.install(b);
       },
       2},
      {"the replaced owner going leaves the later one",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService* b) {
         s.install(a);
         s.install(b);
         // Removing an owner that is no longer installed is expected to leave the current link
         // alone.
         s.remove(a);
       },
       2},
      {"the installed owner going empties the slot",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService* b) {
         s.install(a);
         s.install(b);
         s.remove(b);
       },
       0},
      {"filling only an empty slot keeps what is there",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService* b) {
         s.install(a);
         EXPECT_FALSE(s.installIfEmpty(b));
       },
       1},
      {"filling an empty slot installs",
       [](LinkSlot<LinkedService>& s, LinkedService*, LinkedService* b) { EXPECT_TRUE(s.installIfEmpty(b)); }, 2},
      {"an installation leaving takes its link out",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService*) { LinkInstallation<LinkedService> scoped(s, a); }, 0},
      {"an installation leaving after being replaced keeps the replacement",
       [](LinkSlot<LinkedService>& s, LinkedService* a, LinkedService* b) {
         // The scoped installation leaves at the end of this lambda, after b has replaced it.
         LinkInstallation<LinkedService> scoped(s, a);
         s.install(b);
       },
       2},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh slot, so no case sees links left by another.
    LinkSlot<LinkedService> slot("answer questions");
    c.steps(slot, &first, &second);
    LinkedService* left = slot.installed();
    // A null link maps to 0, matching the empty-slot marker in left.
    EXPECT_EQ(left ? left->answer() : 0, c.left) << c.name;
  }
}
