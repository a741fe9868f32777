// OrvelPString: cuts one text into sections at any of a list of delimiter texts and hands the
// sections out one at a time. It splits lazily on first use and keeps only the delimiter
// positions; each section is cut out when asked for. Used by text commands, KTL and model files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class OrvelPString {
 public:
  explicit OrvelPString(const std::string& text);

  // All delimiters must be added before the first split (explicit or by another operation).
  void addDelimiter(const std::string& delimiter);
  void split();

  bool hasNext();
  // The next section with its end moved by extra characters (1 keeps a one-character delimiter).
  // Past the last section: "Past end" on standard output and an empty text.
  std::string next(int extra = 0);
  std::string getSection(int extra = 0) { return next(extra); }
  // The delimiter that ends the section next() would hand out; empty for the last one.
  std::string nextDelimiter();
  // Where the section next() would hand out begins; -1 past the end.
  int position();
  // Every section not yet handed out, trimmed, empty ones dropped; the whole text when there is
  // no section left to hand out.
  std::vector<std::string> tokens();
  // Sections of the whole text: markers plus one.
  int numSections();

  const std::string& getText() const { return text; }

 private:
  void ensureSplit();
  int32_t sectionStart() const;

  std::string text;
  std::vector<std::string> delimiters;
  std::vector<std::pair<int32_t, int32_t>> markers;  // position in text, delimiter index
  int32_t cursor = -2;                               // -2 not split, -1 nothing handed out yet
};
