// Reader of KTL definition files: turns the bracketed text of the resource folder into a tree of
// structures and key/value entities, and keeps the source text and a line table so that errors
// can be shown with their line number and the lines around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/KTLEntity.h"
#include "core/KTLStructure.h"

class KTLParser {
 public:
  KTLParser();
  // Parses the text at once; root stays null when the parse fails.
  explicit KTLParser(const std::string& source);
  ~KTLParser();
  KTLParser(const KTLParser&) = delete;
  KTLParser& operator=(const KTLParser&) = delete;

  // Answers false for a file that cannot be opened, is larger than maxFileBytes or does not parse;
  // root is then null.
  bool parseFile(const std::string& path);
  // Far beyond any definition file; a larger one is damage and is refused before it is read.
  static constexpr uint64_t maxFileBytes = 16u << 20;
  // Answers true only when a tree with a root structure was built. Every failure is reported
  // with its line number and leaves root null.
  bool parse(const std::string& source, const std::string& name);

  // Strips comments, blanks, quotes and escapes, replaces code sections by markers and fills the
  // line table; answers false for an unterminated code section or quote.
  bool extractCodeSections(std::string& copy);

  // Longer lines, and longer names quoted in a message, are shown in an error report by their
  // start and the count of the characters left out: a damaged file may be one line of megabytes.
  static constexpr size_t maxShownLineLength = 200;

  int lineOfOffset(int offset) const;
  void reportError(int line, const std::string& message);
  void reportErrorAt(const KTLEntity* entity, const std::string& message);
  void reportErrorAt(const KTLStructure* structure, const std::string& message);

  // Code that walks a tree brackets the walk with these so that nested code can reach the parser
  // the tree came from through getActiveParser.
  void beginProcessing();
  void endProcessing();
  static KTLParser* getActiveParser();

  KTLStructure* root = nullptr;
  std::vector<std::string> codeSections;
  std::vector<std::pair<int32_t, int32_t>> lineTable;
  std::string text;
  std::string fileName;

 private:
  bool buildTree(const std::string& tokens);
  bool checkBalance(const std::string& tokens);
  int sourceLineOfOffset(size_t offset) const;
};
