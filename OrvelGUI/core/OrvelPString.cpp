/*
 * Splits once, on the first call that needs it, recording every delimiter occurrence ordered by
 * position. `cursor` then walks those markers: `sectionStart` gives where the section after marker
 * `cursor` begins, and `next` cuts from there to just before the following marker.
 * `nextDelimiter`, `position` and `tokens` read the same cursor, and `tokens` uses up every
 * section still left.
 */
#include "core/OrvelPString.h"

#include <map>

#include "core/OrvelString.h"
#include "core/Printer_t.h"

OrvelPString::OrvelPString(const std::string& t) : text(t) {}

void OrvelPString::addDelimiter(const std::string& delimiter) { delimiters.push_back(delimiter); }

void OrvelPString::split() {
  // std::map orders markers by position, and emplace keeps the entry already there, so where two
  // delimiters start at one position the one listed first wins.
  std::map<int32_t, int32_t> found;  // keeps the first delimiter listed for a position
  for (size_t d = 0; d < delimiters.size(); ++d) {
    const std::string& delimiter = delimiters[d];
    if (delimiter.empty()) continue;  // it would match everywhere and never advance
    // Each search resumes after the whole match, so one delimiter never overlaps itself: "aaa"
    // with "aa" gives a single marker at 0.
    for (size_t p = text.find(delimiter); p != std::string::npos;
         p = text.find(delimiter, p + delimiter.size()))
      found.emplace(static_cast<int32_t>(p), static_cast<int32_t>(d));
  }
  markers.insert(markers.end(), found.begin(), found.end());
  // -1 means split, with the first section (starting at 0) not yet handed out.
  cursor = -1;
}

void OrvelPString::ensureSplit() {
  if (cursor == -2) split();
}

int32_t OrvelPString::sectionStart() const {
  if (cursor < 0) return 0;
  const auto& m = markers[static_cast<size_t>(cursor)];
  // The section begins just past the delimiter text of marker `cursor`, whatever that delimiter's
  // length.
  return m.first + static_cast<int32_t>(delimiters[static_cast<size_t>(m.second)].size());
}

bool OrvelPString::hasNext() {
  ensureSplit();
  if (cursor == -1) return !markers.empty();
  return cursor < static_cast<int32_t>(markers.size());
}

std::string OrvelPString::next(int extra) {
  ensureSplit();
  const int32_t count = static_cast<int32_t>(markers.size());
  const int32_t length = static_cast<int32_t>(text.size());
  if (count == 0 && cursor == -1) {
    cursor = 0;
    return text;
  }
  if (!hasNext()) {
    writeToStandardOutput("Past end");
    return std::string();
  }
  const int32_t start = sectionStart();
  // A section of one last character ends the walk at once: in "a,b" split at ",", the second call
  // has start 2 = length-1, returns "b" and sets cursor to count.
  if (start == length - 1) {
    cursor = count;
    return text.substr(static_cast<size_t>(start), 1);
  }
  if (start >= length) {
    ++cursor;
    return std::string();
  }
  ++cursor;
  // The section ends one before the next marker, or at the last index. For "a,b" the first call
  // gives end 0, so "a"; with extra 1 the end is 1 and the result is "a,".
  int64_t end = cursor < count ? markers[static_cast<size_t>(cursor)].first - 1 : length - 1;
  end += extra;
  if (end < start) return std::string();
  if (end > length - 1) end = length - 1;
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
}

std::string OrvelPString::nextDelimiter() {
  if (!hasNext()) return std::string();
  // With cursor -1 the pending section is the first one, ended by marker 0.
  const int32_t k = cursor + 1;
  if (k >= static_cast<int32_t>(markers.size())) return std::string();
  return delimiters[static_cast<size_t>(markers[static_cast<size_t>(k)].second)];
}

int OrvelPString::position() {
  ensureSplit();
  if (markers.empty() && cursor == -1) return 0;
  if (!hasNext()) return -1;
  const int32_t start = sectionStart();
  const int32_t last = static_cast<int32_t>(text.size()) - 1;
  // A start past the text's end is reported as its last index (0 for an empty text).
  if (start > last) return last < 0 ? 0 : last;
  return start < 0 ? 0 : start;
}

std::vector<std::string> OrvelPString::tokens() {
  ensureSplit();
  std::vector<std::string> result;
  if (!hasNext()) {
    result.push_back(text);
    return result;
  }
  while (hasNext()) {
    std::string section = next(0);
    stripSpaces(section);
    if (!section.empty()) result.push_back(section);
  }
  return result;
}

int OrvelPString::numSections() {
  ensureSplit();
  // Counts markers of the whole text, so the answer does not change as `next` advances.
  return static_cast<int>(markers.size()) + 1;
}
