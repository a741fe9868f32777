#include "core/KTLParser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/OrvelString.h"
#include "core/Printer_t.h"

namespace {

const char kCodeMarker = '\x1A';
// Far beyond any definition file; it keeps the recursive walks of a damaged file off the end of
// the stack.
const size_t kMaxNesting = 256;
const std::string kCodeOpen = "<code>";
const std::string kCodeClose = "</code>";

std::vector<KTLParser*>& activeParserStack() {
  static std::vector<KTLParser*> stack;
  return stack;
}

bool isDelimiter(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ';' || c == '=';
}

int countOf(const std::string& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// The decimal section number after a marker at the start of text; -1 when there is none.
long sectionNumberAfterMarker(const std::string& text, size_t markerAt) {
  size_t digits = markerAt + 1;
  long number = 0;
  size_t i = digits;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 100000000) {
    number = number * 10 + (text[i] - '0');
    ++i;
  }
  return i == digits ? -1 : number;
}

// The characters of text in [from, to), cut to their start when there are more than a report
// shows, with the count of those left out.
std::string shortened(const std::string& text, size_t from, size_t to) {
  const size_t length = to - from;
  const size_t shown = KTLParser::maxShownLineLength;
  if (length <= shown) return text.substr(from, length);
  const size_t rest = length - shown;
  return text.substr(from, shown) + "... (" + std::to_string(rest) +
         (rest == 1 ? " more character)" : " more characters)");
}

std::string shortened(const std::string& text) { return shortened(text, 0, text.size()); }

// The characters of text in [from, to) with each of their lines shortened; the line feeds stay.
std::string shortenedLines(const std::string& text, size_t from, size_t to) {
  to = std::min(to, text.size());
  std::string shown;
  while (from < to) {
    const size_t lineFeed = text.find('\n', from);
    const size_t end = lineFeed == std::string::npos ? to : std::min(lineFeed, to);
    shown += shortened(text, from, end);
    if (end < to) shown += '\n';
    from = end + 1;
  }
  return shown;
}

}  // namespace

KTLParser::KTLParser() = default;

KTLParser::KTLParser(const std::string& source) { parse(source, ""); }

KTLParser::~KTLParser() { delete root; }

bool KTLParser::parseFile(const std::string& path) {
  std::string contents;
  const FileReadResult read = readWholeFile(path, contents, maxFileBytes);
  const int openError = errno;
  if (read != FileReadResult::Read) {
    delete root;
    root = nullptr;
    if (read == FileReadResult::TooLarge)
      errorPrinter.newLine() << "File \"" << path << "\" is larger than any definition file (over "
                             << static_cast<long long>(maxFileBytes) << " bytes), cannot parse";
    else if (read == FileReadResult::Missing)
      errorPrinter.newLine() << "File \"" << path << "\" does not exist, cannot parse";
    else
      errorPrinter.newLine() << "File \"" << path << "\" " + fileReadProblem(read, maxFileBytes, openError) +
                                    ", cannot parse";
    return false;
  }
  // Read line by line, every line would end with a line feed, the last one included: a file that
  // ends with a line break gives one more empty line.
  contents += '\n';
  size_t slash = path.rfind('/');
  return parse(contents, slash == std::string::npos ? path : path.substr(slash + 1));
}

bool KTLParser::parse(const std::string& source, const std::string& name) {
  delete root;
  root = nullptr;
  codeSections.clear();
  lineTable.clear();
  text = source;
  fileName = name;
  std::string tokens = source;
  if (!extractCodeSections(tokens)) return false;
  if (!checkBalance(tokens)) return false;
  return buildTree(tokens);
}

int KTLParser::sourceLineOfOffset(size_t offset) const {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

bool KTLParser::extractCodeSections(std::string& copy) {
  // One pass from left to right, so that a file of many sections costs no more than its length.
  // Newlines inside the sections already taken out are counted, so that an error further down
  // still names its true line.
  std::string replaced;
  replaced.reserve(copy.size());
  int hiddenLines = 0;
  size_t from = 0;
  for (;;) {
    size_t start = copy.find(kCodeOpen, from);
    if (start == std::string::npos) break;
    size_t close = copy.find(kCodeClose, start + 4);
    size_t nested = copy.find(kCodeOpen, start + 4);
    if (close == std::string::npos || (nested != std::string::npos && nested < close)) {
      int line = 1 + hiddenLines + countOf(replaced, '\n') +
                 static_cast<int>(std::count(copy.begin() + from, copy.begin() + start, '\n'));
      errorPrinter.newLine() << "<code> section beginning on line " << line << " of " << fileName
                             << " does not have terminating </code>";
      return false;
    }
    std::string body = copy.substr(start + kCodeOpen.size(), close - start - kCodeOpen.size());
    hiddenLines += countOf(body, '\n');
    codeSections.push_back(body);
    replaced.append(copy, from, start - from);
    replaced += kCodeMarker;
    replaced += std::to_string(codeSections.size() - 1);
    from = close + kCodeClose.size();
  }
  replaced.append(copy, from, std::string::npos);
  copy.swap(replaced);

  std::string tokens;
  tokens.reserve(copy.size());
  bool inQuotes = false;
  bool escaped = false;
  bool inComment = false;
  int32_t lineStart = 0;
  int sourceLine = 1;
  int quoteLine = 0;
  size_t markersSeen = 0;
  std::vector<bool> linesEntered(codeSections.size(), false);
  for (size_t i = 0; i < copy.size(); ++i) {
    const char c = copy[i];
    if (c == '\n') ++sourceLine;
    if (c == kCodeMarker) {
      if (markersSeen < codeSections.size()) sourceLine += countOf(codeSections[markersSeen], '\n');
      ++markersSeen;
    }
    if (inComment) {
      if (c == '\n') {
        lineTable.emplace_back(lineStart, static_cast<int32_t>(tokens.size()));
        lineStart = static_cast<int32_t>(tokens.size());
        inComment = false;
      }
      continue;
    }
    if (c == '"' && !escaped) {
      inQuotes = !inQuotes;
      if (inQuotes) quoteLine = sourceLine;
      continue;
    }
    if (c == '\\' && !escaped) {
      escaped = true;
      continue;
    }
    if (!inQuotes) {
      if (c == ' ' || c == '\t') {
        escaped = false;
        continue;
      }
      if (c == '\n') {
        lineTable.emplace_back(lineStart, static_cast<int32_t>(tokens.size()));
        lineStart = static_cast<int32_t>(tokens.size());
        escaped = false;
        continue;
      }
      if (c == '#') {
        inComment = true;
        escaped = false;
        continue;
      }
      if (c == kCodeMarker) {
        // A section's lines are entered once: a marker character already in the source text
        // may name the same section again, and must not multiply its lines.
        long section = sectionNumberAfterMarker(copy, i);
        if (section >= 0 && static_cast<size_t>(section) < codeSections.size() && !linesEntered[section]) {
          linesEntered[section] = true;
          int lines = countOf(codeSections[section], '\n');
          for (int k = 0; k < lines; ++k) lineTable.emplace_back(0, 0);
        }
      }
    }
    tokens += c;
    escaped = false;
  }
  if (inQuotes) {
    reportError(quoteLine, "Parse error, open quote \"\\\"\" without matching closing quote");
    return false;
  }
  copy.swap(tokens);
  return true;
}

bool KTLParser::checkBalance(const std::string& tokens) {
  struct Rule {
    char open, close;
    const char* moreOpen;
    const char* moreClose;
  };
  static const Rule rules[] = {
      {'{', '}', "Parse error, open brace \"{\" without matching closing brace \"}\"",
       "Parse error, close brace \"}\" without matching open brace \"{\""},
      {'(', ')', "Parse error, open parens \"(\" without matching closing parens \")\"",
       "Parse error, close parens \")\" without matching open parens \"(\""},
      {'[', ']', "Parse error, open bracket \"[\" without matching closing bracket \"]\"",
       "Parse error, close bracket \"]\" without matching open bracket \"[\""},
      {'=', ';', "Parse error, open equal \"=\" without matching closing semicolon \";\"",
       "Parse error, close semicolon \";\" without matching open equals \"=\""},
  };
  for (const Rule& rule : rules) {
    int opened = countOf(tokens, rule.open);
    int closed = countOf(tokens, rule.close);
    if (opened != closed) {
      reportError(lineOfOffset(0), opened > closed ? rule.moreOpen : rule.moreClose);
      return false;
    }
  }
  return true;
}

bool KTLParser::buildTree(const std::string& tokens) {
  std::vector<KTLStructure*> open;
  auto fail = [&](int32_t position, const std::string& message) {
    reportError(lineOfOffset(position), message);
    delete root;
    root = nullptr;
    return false;
  };

  // Each section is the value of one entity: the marker character could stand in the source text
  // itself, and copying a large section for every mention would multiply the file many times over.
  std::vector<bool> sectionUsed(codeSections.size(), false);
  size_t start = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const char kind = tokens[i];
    if (!isDelimiter(kind)) continue;
    const int32_t position = static_cast<int32_t>(start);
    const std::string body = tokens.substr(start, i - start);
    start = i + 1;
    switch (kind) {
      case ':':
      case '=':
        if (open.empty())
          return fail(position, "Parse error, key \"" + shortened(body) + "\" outside of every structure");
        if (body.empty()) return fail(position, "Parse error, value given without a key");
        open.back()->addEntity(new KTLEntity(position, body));
        break;
      case ';':
      case ']': {
        if (open.empty() || open.back()->subEntities.empty())
          return fail(position, "Parse error, value \"" + shortened(body) + "\" has no key");
        std::string value = body;
        if (!body.empty() && body[0] == kCodeMarker) {
          long section = sectionNumberAfterMarker(body, 0);
          if (section < 0 || static_cast<size_t>(section) >= codeSections.size())
            return fail(position, "Parse error, value refers to a missing <code> section");
          if (sectionUsed[section])
            return fail(position, "Parse error, value refers to a <code> section used before");
          sectionUsed[section] = true;
          value = codeSections[section];
        }
        open.back()->subEntities.back()->value = value;
        break;
      }
      case '{': {
        size_t arrow = body.find("->");
        std::string name = body, second;
        if (arrow != std::string::npos && arrow > 0) {
          name = body.substr(0, arrow);
          second = body.substr(arrow + 2);
        }
        if (open.size() >= kMaxNesting) return fail(position, "Parse error, structures nested too deeply");
        KTLStructure* structure = new KTLStructure(position, name, second);
        if (open.empty()) {
          delete root;
          root = structure;
        } else {
          open.back()->addStructure(structure);
        }
        open.push_back(structure);
        break;
      }
      case '}':
        if (open.empty()) return fail(position, "Parse error, close brace \"}\" without an open structure");
        open.pop_back();
        break;
      default:
        break;
    }
  }
  if (!open.empty())
    return fail(open.back()->position,
                "Parse error, structure \"" + open.back()->name + "\" is never closed");
  if (!root) return fail(0, "Parse error, no structure found");
  return true;
}

int KTLParser::lineOfOffset(int offset) const {
  for (size_t k = 0; k < lineTable.size(); ++k) {
    if (lineTable[k].first <= offset && offset < lineTable[k].second) return static_cast<int>(k) + 1;
  }
  return static_cast<int>(lineTable.size()) + 1;
}

void KTLParser::reportError(int line, const std::string& message) {
  // The line feeds are sought from the start only as far as the last line shown; endOf must be
  // asked for its lines in increasing order, so the whole report costs one pass over the text.
  long feedsFound = 0;
  size_t lastFeed = 0;
  bool noMoreFeeds = false;
  auto endOf = [&](long k) -> size_t {
    if (k <= 0) return 0;
    while (feedsFound < k && !noMoreFeeds) {
      const size_t next = text.find('\n', feedsFound == 0 ? 0 : lastFeed + 1);
      if (next == std::string::npos) {
        noMoreFeeds = true;
      } else {
        lastFeed = next;
        ++feedsFound;
      }
    }
    return feedsFound < k ? text.size() : lastFeed;
  };
  // Each range goes out as one piece: every piece is flushed, and a long line printed a character
  // at a time would hold up the start for most of a minute.
  auto printRange = [&](const char* marker, size_t from, size_t to) {
    standardPrinter.newLine() << marker;
    if (from < to) standardPrinter << shortenedLines(text, from, to);
  };
  const long n = line;
  const size_t before = endOf(n - 6);
  const size_t lineStart = endOf(n - 1);
  const size_t lineEnd = endOf(n);
  const size_t after = endOf(n + 4);
  standardPrinter.newLine() << "Error in " << fileName << ":";
  printRange("...", before, lineStart);
  printRange(">>>>", lineStart, lineEnd);
  printRange(">>>>", lineEnd, after);
  standardPrinter.newLine() << "...";
  standardPrinter.newLine() << "Line " << line << ": " << message;
  errorPrinter.newLine() << "Could not read "
                         << (fileName.empty() ? std::string("definition text") : fileName) << ", line "
                         << line << ": " << message;
}

void KTLParser::reportErrorAt(const KTLEntity* entity, const std::string& message) {
  reportError(lineOfOffset(entity->position), message);
}

void KTLParser::reportErrorAt(const KTLStructure* structure, const std::string& message) {
  reportError(lineOfOffset(structure->position), message);
}

void KTLParser::beginProcessing() { activeParserStack().push_back(this); }

void KTLParser::endProcessing() {
  std::vector<KTLParser*>& stack = activeParserStack();
  if (!(stack.size() > 0 && stack.back() == this)) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "OrvelGUI/KTLParser: endProcessing: Assertion `activeParserStack.size() > 0 && "
                 "activeParserStack.back() == this' failed.\n");
    std::abort();
  }
  stack.pop_back();
}

KTLParser* KTLParser::getActiveParser() {
  std::vector<KTLParser*>& stack = activeParserStack();
  return stack.empty() ? nullptr : stack.back();
}
