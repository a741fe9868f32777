/*
 * Tests OrvelPString, a cursor over text split at a list of delimiter strings. Each delimiter is
 * added in turn with addDelimiter, and next(extra) returns the section under the cursor, then
 * moves the cursor past the following delimiter. hasNext, position, nextDelimiter and numSections
 * describe where the cursor stands. tokens splits what is still unread. Reading beyond the last
 * section prints "Past end" to stdout.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/OrvelPString.h"

namespace {
std::string stdoutOf(const std::function<void()>& body) {
  // Captures only what goes to the process's stdout, which is where the "Past end" notice goes.
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

OrvelPString make(const std::string& text, std::initializer_list<const char*> delimiters) {
  OrvelPString p(text);
  for (const char* d : delimiters) p.addDelimiter(d);
  return p;
}

// Every section with the given extra, until hasNext turns false (at least one read).
std::vector<std::string> sections(OrvelPString p, int extra) {
  std::vector<std::string> out;
  do {
    // With do/while, a text with no delimiter still yields its single section once.
    out.push_back(p.next(extra));
  } while (p.hasNext());
  return out;
}

using Texts = std::vector<std::string>;
}  // namespace

TEST(PString, SectionsAtOneDelimiter) {
  const struct {
    const char* text;
    int extra;
    Texts expected;
  } cases[] = {
      {"a,b", 0, {"a", "b"}},      {"a,,b", 0, {"a", "", "b"}}, {",a", 0, {"", "a"}},
      {"a,b,", 0, {"a", "b", ""}}, {"a,,", 0, {"a", ","}},      {"ab,cd", 2, {"ab,c", "cd"}},
      {"ab,cd", -1, {"a", "c"}},   {"abc", 0, {"abc"}},         {"", 0, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(sections(make(c.text, {","}), c.extra), c.expected) << c.text;
}

TEST(PString, SectionsKeepTheirClosingDelimiterWithExtraOne) {
  const struct {
    const char* text;
    Texts expected;
  } cases[] = {{"a{b}", {"a{", "b}", ""}}, {"x{}", {"x{", "}"}}, {"x{y}\n", {"x{", "y}", "\n"}}};
  for (const auto& c : cases) EXPECT_EQ(sections(make(c.text, {"{", "}"}), 1), c.expected) << c.text;
}

TEST(PString, ReadingPastTheEnd) {
  OrvelPString p = make("a,b", {","});
  EXPECT_TRUE(p.hasNext());
  p.next();
  p.next();
  EXPECT_FALSE(p.hasNext());
  std::string extra = "x";
  // Another next past the end prints the notice and returns an empty string. Afterwards
  // nextDelimiter is empty and position is -1.
  EXPECT_EQ(stdoutOf([&] { extra = p.next(); }), "Past end");
  EXPECT_EQ(extra, "");
  EXPECT_EQ(p.nextDelimiter(), "");
  EXPECT_EQ(p.position(), -1);

  OrvelPString whole = make("abc", {","});
  // With no delimiter in the text, hasNext is false from the start, and next still returns the
  // whole text once.
  EXPECT_FALSE(whole.hasNext());
  EXPECT_EQ(whole.position(), 0);
  EXPECT_EQ(whole.next(), "abc");
  EXPECT_EQ(stdoutOf([&] { whole.next(); }), "Past end");
}

TEST(PString, OverlappingDelimitersFirstListedWins) {
  // Where several delimiters begin at the same place, the first one added decides how much is
  // consumed. "-" wins over "->" here, which leaves ">b".
  EXPECT_EQ(sections(make("a->b", {"-", "->"}), 0), (Texts{"a", ">b"}));
  EXPECT_EQ(sections(make("a->b", {"->", "-"}), 0), (Texts{"a", "b"}));
  // Each delimiter is searched on its own, so ">" inside "->" is a marker too, and the empty
  // section between the two markers is kept.
  EXPECT_EQ(sections(make("a->bc", {"->", ">"}), 0), (Texts{"a", "", "bc"}));
  EXPECT_EQ(sections(make("a--b", {"--", ""}), 0), (Texts{"a", "b"}));  // an empty delimiter is ignored
}

TEST(PString, DelimitersAndPositions) {
  OrvelPString p = make("say \"hello there\",now", {" ", ",", "\""});
  EXPECT_EQ(p.nextDelimiter(), " ");
  // Six sections, one more than the five marker positions. After each next, position is the index
  // right after the delimiter just passed, or -1 once the cursor is on the last section.
  EXPECT_EQ(p.numSections(), 6);  // markers at 3, 4, 10, 16 and 17
  EXPECT_EQ(p.position(), 0);
  const std::pair<const char*, int> expected[] = {{"say", 4},    {"", 5},  {"hello", 11},
                                                  {"there", 17}, {"", 18}, {"now", -1}};
  for (const auto& e : expected) {
    EXPECT_EQ(p.next(), e.first);
    EXPECT_EQ(p.position(), e.second);
  }

  OrvelPString q = make("ab,cd", {","});
  q.next();
  EXPECT_EQ(q.position(), 3);
  q.next();
  EXPECT_EQ(q.position(), -1);
}

TEST(PString, Tokens) {
  // tokens trims spaces from each piece and leaves out empty pieces, such as the one after the
  // trailing comma.
  EXPECT_EQ(make(" a , b ,", {","}).tokens(), (Texts{"a", "b"}));
  EXPECT_EQ(make("abc", {","}).tokens(), (Texts{"abc"}));
  EXPECT_EQ(make(" x ", {","}).tokens(), (Texts{" x "}));  // nothing to split: the untrimmed text

  OrvelPString p = make("a,b,c", {","});
  p.next();
  EXPECT_EQ(p.tokens(), (Texts{"b", "c"}));
  // A second call, made when no sections are left, gives back the whole original text as one
  // token.
  EXPECT_EQ(p.tokens(), (Texts{"a,b,c"}));  // all handed out
}

TEST(PString, CopyContinuesFromTheSameCursor) {
  OrvelPString p = make("a,b,c", {","});
  p.next();
  OrvelPString copy = p;
  // A copy takes the cursor's current place and then moves on its own, so both objects read "b"
  // next.
  EXPECT_EQ(copy.next(), "b");
  EXPECT_EQ(p.next(), "b");
  // getSection names the section the cursor is now at, "c" after "b" has been read.
  EXPECT_EQ(p.getSection(), "c");
}
