#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "IoTestSupport.h"
#include "support/OddFiles.h"
#include "core/ConsoleSink.h"
#include "core/KTLParseable.h"
#include "core/KTLParser.h"
#include "core/PathVariables.h"

namespace {

// Parses quietly; the printers' output is kept for the cases that look at it.
struct Parsed {
  explicit Parsed(const std::string& source) {
    PrinterCapture out(standardPrinter), err(errorPrinter);
    ok = parser.parse(source, "test.ktl");
    report = out.text();
    errors = err.text();
  }
  KTLParser parser;
  bool ok = false;
  std::string report;
  std::string errors;
};

}  // namespace

TEST(KTLParser, BuildsTheTreeInFileOrder) {
  Parsed p(
      "Fonts -> Library {\n"
      "  # every font the GUI knows\n"
      "  default = \"Deja Vu.png\";\n"
      "  size: [1 2]\n"
      "  Bold { weight = 7; }\n"
      "  Light {}\n"
      "}\n");
  ASSERT_TRUE(p.ok) << p.report;
  KTLStructure* root = p.parser.root;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "Fonts");
  EXPECT_EQ(root->secondName, "Library");
  ASSERT_EQ(root->subEntities.size(), 2u);
  EXPECT_EQ(root->subEntities[0]->key, "default");
  EXPECT_EQ(root->subEntities[0]->value, "Deja Vu.png");
  EXPECT_EQ(root->lookup("size")->value, "12") << "blanks outside quotes disappear";
  EXPECT_EQ(root->lookup("Size"), nullptr) << "keys compare exactly";
  ASSERT_EQ(root->subStructures.size(), 2u);
  EXPECT_EQ(root->subStructures[0]->name, "Bold");
  EXPECT_EQ(root->subStructures[0]->lookup("weight")->value, "7");
  EXPECT_TRUE(root->subStructures[1]->subEntities.empty());
  EXPECT_EQ(p.parser.lineOfOffset(root->subEntities[0]->position), 3);
  EXPECT_EQ(p.parser.lineOfOffset(root->subStructures[0]->position), 5);
}

TEST(KTLParser, HeadersAndValues) {
  struct Case {
    const char* source;
    const char* name;
    const char* second;
    const char* value;  // of key k, when the case has one
  };
  const Case cases[] = {
      {"{}", "", "", nullptr},
      {"a->b->c{}", "a", "b->c", nullptr},
      {"->x{}", "->x", "", nullptr},
      {"s{k=\"a b\";}", "s", "", "a b"},
      {"s{k=\"say \\\"hi\\\"\";}", "s", "", "say \"hi\""},
      {"s{k=a\\\\b;}", "s", "", "a\\b"},
      {"s{k=\"x#y\";}", "s", "", "x#y"},
      {"s{k:[1][2]}", "s", "", "2"},
      {"s{k=;}", "s", "", ""},
      {"s{k:}", "s", "", ""},
      {"s{k=\r;}", "s", "", "\r"},
      {"s{k=<code> a = \"b\";\n</code>;}", "s", "", " a = \"b\";\n"},
      {"first{}\nsecond{}", "second", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p(c.source);
    ASSERT_TRUE(p.ok) << p.report;
    ASSERT_NE(p.parser.root, nullptr);
    EXPECT_EQ(p.parser.root->name, c.name);
    EXPECT_EQ(p.parser.root->secondName, c.second);
    if (c.value) {
      ASSERT_NE(p.parser.root->lookup("k"), nullptr);
      EXPECT_EQ(p.parser.root->lookup("k")->value, c.value);
    }
  }
}

TEST(KTLParser, RepeatedKeysKeepFileOrder) {
  Parsed p("s{k=1;j=0;k=2;}");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.parser.root->lookup("k")->value, "1");
  std::vector<KTLEntity*> all = p.parser.root->lookupAll("k");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->value, "1");
  EXPECT_EQ(all[1]->value, "2");
  EXPECT_TRUE(p.parser.root->lookupAll("none").empty());
}

TEST(KTLParser, LineTableFollowsTheSource) {
  // Line 2 is a comment, line 3 blank; the code section spans lines 4 and 5, and the lines after
  // it keep their true numbers.
  Parsed p("s{\n# note\n\nc=<code>x\ny</code>;\nlast=1;\n}\n");
  ASSERT_TRUE(p.ok) << p.report;
  const auto& table = p.parser.lineTable;
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[1].first, table[1].second);
  EXPECT_EQ(table[2].first, table[2].second);
  EXPECT_EQ(table[3], std::make_pair(0, 0));
  KTLEntity* last = p.parser.root->lookup("last");
  EXPECT_EQ(p.parser.lineOfOffset(last->position), 6);
  EXPECT_EQ(p.parser.lineOfOffset(100000), 8);
  EXPECT_EQ(p.parser.root->lookup("c")->value, "x\ny");
}

TEST(KTLParser, BadInputIsReportedWithItsLineAndLeavesNoTree) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"s{k=1;", 1, "open brace \"{\" without matching closing brace"},
      {"\n\ns{k=1;}}", 3, "close brace \"}\" without matching open brace"},
      {"s{k:1;}", 1, "close semicolon \";\" without matching open equals"},
      {"s{k=1;(}", 1, "open parens"},
      {"s{k:[1}", 1, "open bracket"},
      {"s{\nk=\"open;\n}\n", 2, "open quote"},
      {"}\ns{\n", 1, "close brace \"}\" without an open structure"},
      {"k=1;\ns{}", 1, "outside of every structure"},
      {"s{\n=1;}", 2, "without a key"},
      {"s{\n[v]}", 2, "has no key"},
      {"t{}\ns{x=1;}k=2;", 2, "outside of every structure"},
      {"", 1, "no structure found"},
      {"# only a comment\n", 2, "no structure found"},
      {"s{k=\x1A"
       "7;}",
       1, "missing <code> section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p(c.source);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.parser.root, nullptr);
    EXPECT_NE(p.report.find("Line " + std::to_string(c.line) + ": "), std::string::npos) << p.report;
    EXPECT_NE(p.report.find(c.message), std::string::npos) << p.report;
    EXPECT_NE(p.errors.find("<!>"), std::string::npos);
  }
}

TEST(KTLParser, DeepNestingIsRefused) {
  Parsed fine(std::string(200, '{') + std::string(200, '}'));
  EXPECT_TRUE(fine.ok);
  Parsed deep("\n" + std::string(300, '{') + std::string(300, '}'));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.parser.root, nullptr);
  EXPECT_NE(deep.report.find("Line 2: Parse error, structures nested too deeply"), std::string::npos);
}

TEST(KTLParser, ParsingAgainStartsAfresh) {
  KTLParser parser("a{x=<code>1</code>;}");
  ASSERT_NE(parser.root, nullptr);
  PrinterCapture out(standardPrinter), err(errorPrinter);
  EXPECT_TRUE(parser.parse("b{}", "second.ktl"));
  EXPECT_EQ(parser.root->name, "b");
  EXPECT_TRUE(parser.codeSections.empty());
  EXPECT_FALSE(parser.parse("c{", "third.ktl"));
  EXPECT_EQ(parser.root, nullptr);
}

TEST(KTLParser, UnterminatedCodeSectionNamesItsLine) {
  struct Case {
    const char* source;
    const char* line;
  };
  const Case cases[] = {
      {"s{\nk=<code>abc;}", "line <!><!>2<!>"},
      {"s{a=<code>1\n2</code>;\nb=<code>x<code>y</code>;}", "line <!><!>3<!>"},
  };
  for (const Case& c : cases) {
    Parsed p(c.source);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.parser.root, nullptr);
    EXPECT_NE(p.errors.find(c.line), std::string::npos) << p.errors;
    EXPECT_NE(p.errors.find("does not have terminating </code>"), std::string::npos);
  }
}

TEST(KTLParser, ErrorReportShowsTheLinesAround) {
  Parsed p("# one\n# two\ns{k=1;\n# four\n");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.report,
            "\nError in test.ktl:"
            "\n...# one\n# two"
            "\n>>>>\ns{k=1;"
            "\n>>>>\n# four\n"
            "\n..."
            "\nLine 3: Parse error, open brace \"{\" without matching closing brace \"}\"");
}

// The texts that the standard printer echoes, one entry for each text it hands over.
struct EchoedTexts : ConsoleSink {
  EchoedTexts() {
    Printer_t::installConsoleSink(this);
    standardPrinter.echoToConsole = true;
  }
  ~EchoedTexts() override {
    standardPrinter.echoToConsole = false;
    Printer_t::removeConsoleSink(this);
  }
  void take(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// A damaged file may be one line of megabytes (the largest definition file read is 16 MiB). Its
// report shows the start of the line and the count of the rest, and prints it in one piece: printed
// a character at a time, each flushed, it would hold up the start for most of a minute.
TEST(KTLParser, ALongBadLineIsShownByItsStartAndTheCountOfTheRest) {
  const size_t shown = KTLParser::maxShownLineLength;
  struct Case {
    size_t length;
    std::string note;
  };
  const Case cases[] = {
      {10, ""},
      {shown, ""},
      {shown + 1, "... (1 more character)"},
      {KTLParser::maxFileBytes,
       "... (" + std::to_string(KTLParser::maxFileBytes - shown) + " more characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EchoedTexts echoed;
    Parsed p(std::string(c.length, '0'));
    EXPECT_FALSE(p.ok);
    const std::string line = std::string(std::min(c.length, shown), '0') + c.note;
    EXPECT_EQ(p.report, "\nError in test.ktl:\n...\n>>>>" + line +
                            "\n>>>>\n...\nLine 1: Parse error, no structure found");
    EXPECT_NE(std::find(echoed.texts.begin(), echoed.texts.end(), line), echoed.texts.end())
        << "the line is printed in one piece";
    EXPECT_LT(echoed.texts.size(), 20u);
  }
}

// The lines around the bad one, and the names quoted in a message, are cut the same way, so that
// no part of the report grows with the length of a line.
TEST(KTLParser, EveryPartOfTheReportIsBounded) {
  const size_t shown = KTLParser::maxShownLineLength;
  const size_t length = 1u << 20;
  const std::string rest = "... (" + std::to_string(length - shown) + " more characters)";

  // A comment line before the bad line and one after it, each a megabyte long.
  Parsed around("#" + std::string(length - 1, 'a') + "\ns{k=1;\n#" + std::string(length - 1, 'b') + "\n");
  EXPECT_FALSE(around.ok);
  const std::string before = "#" + std::string(shown - 1, 'a') + rest;
  const std::string after = "#" + std::string(shown - 1, 'b') + rest;
  EXPECT_EQ(around.report,
            "\nError in test.ktl:\n..." + before + "\n>>>>\ns{k=1;\n>>>>\n" + after +
                "\n\n...\nLine 2: Parse error, open brace \"{\" without matching closing brace \"}\"");

  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {std::string(length, 'k') + "=;",
       "key \"" + std::string(shown, 'k') + rest + "\" outside of every structure"},
      {"s{[" + std::string(length, 'v') + "]}",
       "value \"" + std::string(shown, 'v') + rest + "\" has no key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 10));
    Parsed p(c.source);
    EXPECT_FALSE(p.ok);
    const std::string last = "\nLine 1: Parse error, " + c.message;
    ASSERT_GE(p.report.size(), last.size());
    EXPECT_EQ(p.report.substr(p.report.size() - last.size()), last);
    EXPECT_LT(p.report.size(), 8 * shown);
    EXPECT_LT(p.errors.size(), 4 * shown);
  }
}

TEST(KTLParser, ReadsFilesAndNamesThemByTheirLastPart) {
  ScratchFolder folder;
  writeText(folder.file("good.ktl"), "s{ k = v; }\n");
  writeText(folder.file("bad.ktl"), "s{ k = v;\n");
  writeText(folder.file("empty.ktl"), "");
  {
    KTLParser parser;
    EXPECT_TRUE(parser.parseFile(folder.file("good.ktl")));
    EXPECT_EQ(parser.text, "s{ k = v; }\n\n");
    EXPECT_EQ(parser.fileName, "good.ktl");
    EXPECT_EQ(parser.root->lookup("k")->value, "v");
  }
  {
    KTLParser parser;
    PrinterCapture out(standardPrinter), err(errorPrinter);
    EXPECT_FALSE(parser.parseFile(folder.file("bad.ktl")));
    EXPECT_NE(out.text().find("Error in bad.ktl:"), std::string::npos);
  }
  {
    KTLParser parser;
    PrinterCapture out(standardPrinter), err(errorPrinter);
    EXPECT_FALSE(parser.parseFile(folder.file("empty.ktl")));
    EXPECT_EQ(parser.root, nullptr);
    EXPECT_EQ(parser.lineTable.size(), 1u);
  }
  {
    KTLParser parser;
    PrinterCapture err(errorPrinter);
    const std::string missing = folder.file("missing.ktl");
    EXPECT_FALSE(parser.parseFile(missing));
    EXPECT_EQ(err.text(), "\n<!>File \"<!><!>" + missing + "<!><!>\" does not exist, cannot parse<!>");
  }
}

// A definition file far larger than any the game ships (a sparse file, or one grown by a runaway
// writer) is refused before it is read; it must not be read whole into memory.
TEST(KTLParser, FilesLargerThanAnyDefinitionFileAreRefusedUnread) {
  ScratchFolder folder;
  const std::string vast = folder.file("fonts.ktl");
  writeText(vast, "s{ k = v; }\n");
  std::filesystem::resize_file(vast, KTLParser::maxFileBytes + 1);
  KTLParser parser("earlier{ k = v; }");
  ASSERT_NE(parser.root, nullptr);
  PrinterCapture out(standardPrinter), err(errorPrinter);
  EXPECT_FALSE(parser.parseFile(vast));
  EXPECT_EQ(parser.root, nullptr);
  EXPECT_NE(err.text().find("<!>File \"<!><!>" + vast + "<!><!>\" is larger than any definition file"),
            std::string::npos)
      << err.text();
  EXPECT_EQ(out.text(), "") << "nothing of it was parsed";
  EXPECT_EQ(std::filesystem::file_size(vast), KTLParser::maxFileBytes + 1) << "the file is left alone";

}

// A definition file that is no regular file (a FIFO with no writer, a link to a device, a folder)
// is refused with a message at once: the game that reads it must not wait or read for ever.
TEST(KTLParser, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  ScratchFolder folder;
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    const std::string path = folder.file("fonts.ktl");
    ASSERT_TRUE(oddfiles::make(kind, path));
    KTLParser parser("earlier{ k = v; }");
    PrinterCapture err(errorPrinter);
    bool parsed = true;
    EXPECT_TRUE(oddfiles::returnsWithin([&] { parsed = parser.parseFile(path); },
                                        kind == oddfiles::Kind::Fifo ? path : ""));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parser.root, nullptr);
    EXPECT_NE(err.text().find("<!>File \"<!><!>" + path + "<!><!>\" is not a regular file, cannot parse"),
              std::string::npos)
        << err.text();
  }
}

// A code section is the value of one entity. The marker that stands for it could also be in the
// source itself; naming a section twice must not copy it twice (a large section named many times
// would multiply the file in memory).
TEST(KTLParser, ACodeSectionIsTheValueOfOneEntityOnly) {
  Parsed once("s{a=<code>x\ny</code>;b=2;}");
  ASSERT_TRUE(once.ok);
  EXPECT_EQ(once.parser.root->lookup("a")->value, "x\ny");

  Parsed twice(std::string("s{a=<code>x\ny</code>;\nb=\x1A") + "0;}");
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.parser.root, nullptr);
  EXPECT_NE(twice.report.find("Line 3: Parse error, value refers to a <code> section used before"),
            std::string::npos)
      << twice.report;

  // The section's lines enter the line table once, however often its marker appears.
  std::string markers;
  for (int i = 0; i < 50; ++i) markers += std::string(1, '\x1A') + "0";
  Parsed many("s{a=<code>\n\n\n</code>;}" + markers);
  EXPECT_TRUE(many.ok);
  EXPECT_EQ(many.parser.lineTable.size(), 3u);
}

// Many sections cost no more than the length of the file.
TEST(KTLParser, ManyCodeSectionsKeepTheirOrderAndLines) {
  std::string source = "s{";
  for (int i = 0; i < 2000; ++i)
    source += "k" + std::to_string(i) + "=<code>" + std::to_string(i) + "\n</code>;\n";
  source += "}";
  Parsed p(source);
  ASSERT_TRUE(p.ok) << p.report;
  ASSERT_EQ(p.parser.codeSections.size(), 2000u);
  EXPECT_EQ(p.parser.root->lookup("k1234")->value, "1234\n");
  // Entry k1999 begins on line 3999; what stands before a section that spans lines counts to the
  // line the section ends on.
  EXPECT_EQ(p.parser.lineOfOffset(p.parser.root->lookup("k1999")->position), 4000);
}

TEST(KTLParser, ActiveParserStackNests) {
  KTLParser outer, inner;
  EXPECT_EQ(KTLParser::getActiveParser(), nullptr);
  outer.beginProcessing();
  inner.beginProcessing();
  EXPECT_EQ(KTLParser::getActiveParser(), &inner);
  inner.endProcessing();
  EXPECT_EQ(KTLParser::getActiveParser(), &outer);
  outer.endProcessing();
  EXPECT_EQ(KTLParser::getActiveParser(), nullptr);
}

TEST(KTLParserDeathTest, EndProcessingOutOfOrderStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        KTLParser a;
        KTLParser b;
        a.beginProcessing();
        b.beginProcessing();
        a.endProcessing();
      },
      "activeParserStack.size\\(\\) > 0 && activeParserStack.back\\(\\) == this");
}

TEST(KTLParseable, WalksEntitiesBeforeChildrenAndReportsTheUnhandled) {
  Parsed p("top{a=1;inner{b=2;}c=3;}");
  ASSERT_TRUE(p.ok);
  struct Collector : KTLParseable {
    std::vector<std::string> seen;
    void handleEntity(KTLEntity* entity) override { seen.push_back(entity->key); }
  } collector;
  collector.handleStructure(p.parser.root);
  EXPECT_EQ(collector.seen, (std::vector<std::string>{"a", "c", "b"}));

  KTLParseable plain;
  PrinterCapture out(standardPrinter);
  plain.handleEntity(p.parser.root->subEntities[0]);
  EXPECT_EQ(out.text(), "\nUnhandled entity :\n\tKey: a\n\tValue: 1");
}

TEST(PathVariables, SubstituteInListOrder) {
  Parsed p("vars{root=/res;a=A;ab=AB;self=$self!;empty=;}");
  ASSERT_TRUE(p.ok);
  PathVariables vars = makePathVariables(p.parser.root);
  ASSERT_EQ(vars.size(), 5u);
  EXPECT_EQ(vars[0], std::make_pair(std::string("$root"), std::string("/res")));
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"$root/x.png", "/res/x.png"},
      {"no variables", "no variables"},
      {"$ab", "Ab"},  // the shorter key comes first and takes the match
      {"$self", "$self!"},
      {"[$empty]", "[]"},
      {"mid$rootword", "mid/resword"},
      {"$ROOT", "$ROOT"},
  };
  for (const Case& c : cases) {
    const std::string original = c.in;
    EXPECT_EQ(applyPathVariables(vars, original), c.out);
    EXPECT_EQ(original, c.in);
    std::string inPlace = c.in;
    applyPathVariables(vars, inPlace);
    EXPECT_EQ(inPlace, c.out);
  }

  Parsed reversed("vars{ab=AB;a=A;}");
  EXPECT_EQ(applyPathVariables(makePathVariables(reversed.parser.root), std::string("$ab")), "AB");
  Parsed none("vars{}");
  EXPECT_TRUE(makePathVariables(none.parser.root).empty());
  EXPECT_TRUE(makePathVariables(nullptr).empty());
}
