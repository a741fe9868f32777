#include "core/OrvelString.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/Printer_t.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

std::string& appendChar(std::string& text, char c) {
  text.push_back(c);
  return text;
}

std::string& replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t found = text.find(what, pos);
    if (found == std::string::npos) break;
    text.replace(found, what.size(), with);
    pos = found + with.size();
  }
  return text;
}

int countOccurrences(const std::string& text, const std::string& what) {
  if (what.empty()) return 0;
  int count = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
  return count;
}

bool matchesAt(const std::string& text, const std::string& pattern, int pos) {
  if (pattern.empty()) return true;
  if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return false;
  return text.compare(static_cast<size_t>(pos), pattern.size(), pattern) == 0;
}

bool equalsIgnoringCaseAndSpace(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isBlank(a[i])) {
      ++i;
    } else if (isBlank(b[j])) {
      ++j;
    } else {
      if (lower(a[i]) != lower(b[j])) return false;
      ++i;
      ++j;
    }
  }
  for (; i < a.size(); ++i)
    if (!isBlank(a[i])) return false;
  for (; j < b.size(); ++j)
    if (!isBlank(b[j])) return false;
  return true;
}

int getLineNumber(const std::string& text, int pos) {
  if (pos < 0 || static_cast<size_t>(pos) > text.size()) {
    writeToStandardOutput("\n<!>getLineNumber(int) supplied " + toString(pos) +
                          " as argument, but size of string is only " + toString(text.size()) + "<!>");
    return 0;
  }
  int line = 1;
  for (size_t i = 0; i < text.size() && i <= static_cast<size_t>(pos); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

bool readWholeStream(std::string& out, std::istream& in) {
  if (!in.good()) {
    writeToStandardOutput("\n<!>Bad stream<!>");
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) {
    writeToStandardOutput("\n<!>Bad stream<!>");
    in.clear();
    return false;
  }
  out.assign(static_cast<size_t>(length), '\0');
  if (length == 0) {
    writeToStandardOutput("\n<!>Zero length file<!>\n");
    return true;
  }
  in.seekg(0, std::ios::beg);
  in.read(&out[0], length);
  return true;
}

FileReadResult readWholeFile(const std::string& path, std::string& out, uint64_t limit) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileReadResult::CannotOpen;
  // The size on disk settles most files before a byte is read; what cannot be asked (a pipe, a
  // directory) is read below under the same limit.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > limit) return FileReadResult::TooLarge;
  if (!error) out.reserve(static_cast<size_t>(size));
  char block[1 << 15];
  while (in) {
    in.read(block, sizeof(block));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > limit - out.size()) {
      out.clear();
      out.shrink_to_fit();
      return FileReadResult::TooLarge;
    }
    out.append(block, got);
  }
  // A read that failed on the way (a directory opens but cannot be read) is no file at all.
  if (in.bad()) {
    out.clear();
    return FileReadResult::CannotOpen;
  }
  return FileReadResult::Read;
}

bool readLine(std::string& out, std::istream& in, char delimiter) {
  if (!in.good()) return false;
  std::string line;
  std::getline(in, line, delimiter);
  out += line;
  return true;
}

std::string& removeWhitespace(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (!isBlank(c) && c != '\r') kept.push_back(c);
  text.swap(kept);
  return text;
}

std::string& stripSpaces(std::string& text) {
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  text.erase(0, first);
  size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  text.erase(end);
  return text;
}

std::string& toCamelCase(std::string& text) {
  std::string result;
  result.reserve(text.size());
  bool wordStart = false;
  for (char c : text) {
    if (c == ' ') {
      wordStart = true;
    } else if (c == '\t' || c == '\n') {
      continue;
    } else if (wordStart) {
      result.push_back(upper(c));
      wordStart = false;
    } else {
      result.push_back(lower(c));
    }
  }
  text.swap(result);
  return text;
}

std::string& toUpperCamelCase(std::string& text) {
  toCamelCase(text);
  if (!text.empty()) text[0] = upper(text[0]);
  return text;
}

std::string textBetween(const std::string& text, const std::string& open, const std::string& close,
                        int from) {
  if (from < 0) from = 0;
  const size_t o = text.find(open, static_cast<size_t>(from));
  if (o == std::string::npos) return std::string();
  const size_t start = o + open.size();
  const size_t c = text.find(close, start + 1);
  if (c == std::string::npos) return std::string();
  return text.substr(start, c - start);
}
