/*
 * Tests the free string helpers of OrvelString.h: replacing, counting, matching and comparing
 * text, line numbers, reading whole streams, files and lines, trimming, camel case and
 * textBetween. The whole-file reader returns a `FileReadResult`. Tests check that it reports a
 * missing path, a file over the limit, anything that is not a regular file, a file that cannot be
 * opened, and a file there is no memory for, each leaving its output empty. The odd files and the
 * child processes with limits come from the oddfiles support helpers, inside a `ScratchFolder`.
 * The helper that captures stdout lets a test check a printed message and the values set inside
 * the same lambda.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "IoTestSupport.h"
#include "support/OddFiles.h"
#include "core/OrvelString.h"

namespace {
// Runs body with stdout captured and returns what it printed; the body assigns its results through
// captured references.
std::string stdoutOf(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

// Gives replaceAll a local copy of the text to work on, so callers can pass literals.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  return replaceAll(text, what, with);
}
}  // namespace

// Inserted text is not searched again, so replacing "." with ".." ends after one pass. An empty
// pattern leaves the text unchanged.
TEST(OrvelStringHelpers, ReplaceAll) {
  EXPECT_EQ(replaced("a.b.c", ".", ".."), "a..b..c");
  EXPECT_EQ(replaced("\nline1\nline2", "\n", "\n\t"), "\n\tline1\n\tline2");
  EXPECT_EQ(replaced("aaa", "a", ""), "");
  EXPECT_EQ(replaced("abc", "x", "y"), "abc");
  EXPECT_EQ(replaced("abc", "", "y"), "abc");  // must not loop
  EXPECT_EQ(replaced("", "a", "b"), "");
}

TEST(OrvelStringHelpers, CountAndMatch) {
  // Matches may overlap: "aa" is found at 0 and at 1 in "aaa", giving 2.
  EXPECT_EQ(countOccurrences("aaa", "aa"), 2);
  EXPECT_EQ(countOccurrences("a\nb\n", "\n"), 2);
  EXPECT_EQ(countOccurrences("abc", "x"), 0);
  EXPECT_TRUE(matchesAt("hello", "ll", 2));
  // A match needing more characters than remain ("lo!" at 3 leaves only "lo") fails, as does any
  // start outside the string. An empty pattern matches at every position, even negative or beyond
  // the end.
  EXPECT_FALSE(matchesAt("hello", "lo!", 3));
  EXPECT_FALSE(matchesAt("hello", "h", -1));
  EXPECT_FALSE(matchesAt("hello", "o", 5));
  EXPECT_TRUE(matchesAt("hello", "", 99));
  EXPECT_TRUE(matchesAt("", "", -3));
}

// Space, tab and newline are skipped, but a carriage return is not ("a\rb" differs from "ab").
// Each pair is tried in both orders.
TEST(OrvelStringHelpers, EqualsIgnoringCaseAndSpace) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Mouse Pressed", "mousepressed", true},
      {" x\t", "X", true},
      {"a", "a \n", true},
      {"ab", "abc", false},
      {"a\rb", "ab", false},
      {" \t\n", "  ", true},
      {"", "", true},
      {"Test Config int", " Test\tConfig  int ", true},
      {"TestConfigs", "Test Config int", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalsIgnoringCaseAndSpace(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(equalsIgnoringCaseAndSpace(c.b, c.a), c.equal);
  }
}

TEST(OrvelStringHelpers, LineNumbers) {
  const struct {
    const char* text;
    int pos;
    int line;
  } cases[] = {{"ab\ncd", 1, 1}, {"ab\ncd", 2, 2}, {"ab\ncd", 4, 2},
               {"ab\ncd", 5, 2}, {"\nab", 1, 2},   {"", 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(getLineNumber(c.text, c.pos), c.line) << c.pos;

  // Past the end (6 > 5) or negative, the position is reported on stdout and 0 is returned.
  int line = -1;
  EXPECT_EQ(stdoutOf([&] { line = getLineNumber("ab\ncd", 6); }),
            "\n<!>getLineNumber(int) supplied 6 as argument, but size of string is only 5<!>");
  EXPECT_EQ(line, 0);
  EXPECT_EQ(stdoutOf([&] { line = getLineNumber("ab", -1); }),
            "\n<!>getLineNumber(int) supplied -1 as argument, but size of string is only 2<!>");
  EXPECT_EQ(line, 0);
}

TEST(OrvelStringHelpers, ReadWholeStream) {
  std::string out = "old";
  std::istringstream text("line1\nline2");
  EXPECT_TRUE(readWholeStream(out, text));
  EXPECT_EQ(out, "line1\nline2");

  std::istringstream empty("");
  out = "old";
  bool ok = false;
  // An empty stream prints a note but still succeeds with an empty result.
  EXPECT_EQ(stdoutOf([&] { ok = readWholeStream(out, empty); }), "\n<!>Zero length file<!>\n");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(out.empty());

  std::istringstream bad("x");
  bad.setstate(std::ios::failbit);
  out = "kept";
  // A stream already failed returns false and leaves out untouched.
  EXPECT_EQ(stdoutOf([&] { ok = readWholeStream(out, bad); }), "\n<!>Bad stream<!>");
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "kept");
}

// The limit is compared with the file's size before anything is read. The 5-byte file is read at a
// limit of 5 and refused at 4 or 0, with its NUL kept. The sparse file is 64 << 20 = 67108864
// bytes against a 16 << 20 limit. An empty name gives the folder itself, which is NotAFile.
TEST(OrvelStringHelpers, ReadWholeFileRefusesFilesBeyondItsLimit) {
  ScratchFolder folder;
  const std::string small = folder.file("small.txt");
  writeText(small, std::string("a\0b\nc", 5));
  const std::string sparse = folder.file("sparse.txt");
  writeText(sparse, "");
  // Sparse: no block of it is written, as with a damaged file that claims a vast length.
  std::filesystem::resize_file(sparse, uint64_t(64) << 20);
  struct Case {
    std::string path;
    uint64_t limit;
    FileReadResult result;
    std::string text;
  };
  const Case cases[] = {
      {small, 5, FileReadResult::Read, std::string("a\0b\nc", 5)},
      {small, 4, FileReadResult::TooLarge, ""},
      {small, 0, FileReadResult::TooLarge, ""},
      {folder.file("absent.txt"), 100, FileReadResult::Missing, ""},
      {folder.file(""), 100, FileReadResult::NotAFile, ""},
      {sparse, uint64_t(16) << 20, FileReadResult::TooLarge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.limit));
    std::string out = "old";
    EXPECT_EQ(readWholeFile(c.path, out, c.limit), c.result);
    EXPECT_EQ(out, c.text);
  }
  // A device gives no end: it is no file at all.
  std::string out;
  EXPECT_EQ(readWholeFile("/dev/zero", out, 100000), FileReadResult::NotAFile);
  EXPECT_TRUE(out.empty());
}

// Only "no such file" is an absence. A file that is there and cannot be opened (a socket, a loop
// of links, no descriptor left, no permission to read it) is said to be so, with the reason left
// in errno, so that no reader takes it for a file not made yet and writes over it.
TEST(OrvelStringHelpers, ReadWholeFileTellsAFileThatCannotBeOpenedFromAMissingOne) {
  // Each kind of refusal is tried in a child process whose exit code names the first failed check
  // (1 to 5). Both the text and the byte forms must report CannotOpen with errno equal to the
  // expected open error. The explanation from fileReadProblem must start "cannot be opened (", and
  // checkRegularFile must agree.
  ScratchFolder folder;
  oddfiles::openFoldersToEveryone(folder.file(""));
  for (oddfiles::Refusal refusal : oddfiles::refusalsToTry()) {
    SCOPED_TRACE(oddfiles::name(refusal));
    const std::string path = folder.file("refusing");
    ASSERT_TRUE(oddfiles::make(refusal, path, "contents"));
    const int expected = oddfiles::openError(refusal);
    const int exit = oddfiles::exitOfChildRefused(refusal, path, [&] {
      std::string text = "old";
      std::vector<unsigned char> bytes(3);
      if (readWholeFile(path, text, 100) != FileReadResult::CannotOpen || errno != expected) return 1;
      if (readWholeFile(path, bytes, 100) != FileReadResult::CannotOpen || errno != expected) return 2;
      if (!text.empty() || !bytes.empty()) return 3;
      if (fileReadProblem(FileReadResult::CannotOpen, 100, errno).rfind("cannot be opened (", 0) != 0) return 4;
      return checkRegularFile(path, 100) == FileReadResult::CannotOpen ? 0 : 5;
    });
    EXPECT_EQ(exit, 0);
  }
  std::string out = "old";
  EXPECT_EQ(readWholeFile(folder.file("absent"), out, 100), FileReadResult::Missing);
  // A path below a folder that does not exist is also Missing, not CannotOpen.
  EXPECT_EQ(readWholeFile(folder.file("absent/below"), out, 100), FileReadResult::Missing);
  EXPECT_TRUE(out.empty());
}

// Only a regular file is read: a FIFO with no writer, a link to a device and a folder are
// refused at once, never waited on nor read until the limit.
TEST(OrvelStringHelpers, ReadWholeFileRefusesWhatIsNoRegularFileWithoutWaiting) {
  ScratchFolder folder;
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    const std::string path = folder.file("odd");
    ASSERT_TRUE(oddfiles::make(kind, path));
    std::string text = "old";
    std::vector<unsigned char> bytes(3);
    // Both results start as Read, so a call that returned nothing useful would fail the checks
    // below.
    FileReadResult asText = FileReadResult::Read, asBytes = FileReadResult::Read;
    EXPECT_TRUE(oddfiles::returnsWithin(
        [&] {
          // The limit of 1 << 30 bytes is far above anything these files could claim, so only
          // their kind can cause the refusal.
          asText = readWholeFile(path, text, uint64_t(1) << 30);
          asBytes = readWholeFile(path, bytes, uint64_t(1) << 30);
        },
        kind == oddfiles::Kind::Fifo ? path : ""));
    EXPECT_EQ(asText, FileReadResult::NotAFile);
    EXPECT_EQ(asBytes, FileReadResult::NotAFile);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(bytes.empty());
  }
}

// A file within the limit that the process has no room for is refused, not an end of the
// program: under an 8 GB address-space limit, a sparse file of 8 GiB and one of the machine's
// memory.
TEST(OrvelStringHelpers, ReadWholeFileRefusesAFileThereIsNoMemoryFor) {
  // Skipped where addressLimitWorks is false. The 64 << 30 limit lets both sizes pass the size
  // check, so only the allocation can fail under the 8000000000-byte address limit. Both the byte
  // and the text forms must return NoMemory with empty output.
  if (!oddfiles::addressLimitWorks) return;
  ScratchFolder folder;
  for (uint64_t size : {uint64_t(8) << 30, oddfiles::physicalMemory()}) {
    SCOPED_TRACE(size);
    const std::string path = folder.file("vast");
    ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Sparse, path, size));
    const int exit = oddfiles::exitOfChildWithAddressLimit(8000000000u, [&] {
      std::vector<unsigned char> bytes;
      const FileReadResult read = readWholeFile(path, bytes, uint64_t(64) << 30);
      std::string text;
      const FileReadResult readText = readWholeFile(path, text, uint64_t(64) << 30);
      return read == FileReadResult::NoMemory && readText == FileReadResult::NoMemory && bytes.empty() &&
                     text.empty()
                 ? 0
                 : 1;
    });
    EXPECT_EQ(exit, 0) << "101 is a std::bad_alloc that left the read";
    // The file keeps its size after the refused reads.
    EXPECT_EQ(std::filesystem::file_size(path), size);
  }
}

// readLine appends to out instead of replacing it: ">" becomes ">a", then ">ab". At the end of the
// stream it returns false and leaves out as it was.
TEST(OrvelStringHelpers, ReadLine) {
  std::istringstream in("a;b");
  std::string out = ">";
  EXPECT_TRUE(readLine(out, in, ';'));
  EXPECT_EQ(out, ">a");
  EXPECT_TRUE(readLine(out, in, ';'));
  EXPECT_EQ(out, ">ab");
  EXPECT_FALSE(readLine(out, in, ';'));  // end of file reached
  EXPECT_EQ(out, ">ab");
}

// stripSpaces trims spaces, tabs and newlines from both ends but keeps '\r'; removeWhitespace
// drops '\r' too.
TEST(OrvelStringHelpers, TrimmingAndCase) {
  std::string s = " \t a b \n";
  EXPECT_EQ(stripSpaces(s), "a b");
  s = "   ";
  EXPECT_EQ(stripSpaces(s), "");
  s = "\ta\r\n";
  EXPECT_EQ(stripSpaces(s), "a\r");
  s = " a\tb\r\nc ";
  EXPECT_EQ(removeWhitespace(s), "abc");

  const struct {
    const char* in;
    const char* camel;
    const char* upperCamel;
  } cases[] = {{"hello big World", "helloBigWorld", "HelloBigWorld"},
               {"a\tb", "ab", "Ab"},
               {"  two  spaces", "TwoSpaces", "TwoSpaces"},
               {"", "", ""},
               {" ", "", ""}};
  // In both camel forms, a letter after a space is capitalised but one after a tab is not ("a\tb"
  // gives "ab"). Leading spaces capitalise the first letter even in toCamelCase.
  for (const auto& c : cases) {
    std::string camel = c.in, upper = c.in;
    EXPECT_EQ(toCamelCase(camel), c.camel);
    EXPECT_EQ(toUpperCamelCase(upper), c.upperCamel);
  }
  std::string t = "ab";
  EXPECT_EQ(appendChar(t, 'c'), "abc");
}

// The closing mark right after the opening one is not taken, so "f()g)" gives ")g". A missing mark
// gives "", and the last argument picks the occurrence, 1 being the second pair.
TEST(OrvelStringHelpers, TextBetween) {
  EXPECT_EQ(textBetween("f(x)", "(", ")", 0), "x");
  EXPECT_EQ(textBetween("f()g)", "(", ")", 0), ")g");
  EXPECT_EQ(textBetween("f(x)", "[", "]", 0), "");
  EXPECT_EQ(textBetween("f(x", "(", ")", 0), "");
  EXPECT_EQ(textBetween("(a) (bc)", "(", ")", 1), "bc");
}

// OrvelString binds to std::string& and joins with std::string through +.
TEST(OrvelStringHelpers, OrvelStringIsAStandardString) {
  OrvelString s("abc");
  std::string& plain = s;
  EXPECT_EQ(stripSpaces(plain), "abc");
  OrvelString copy = std::string("x");
  EXPECT_EQ(copy + s, "xabc");
}
