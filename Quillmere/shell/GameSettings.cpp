/*
 * Reads and writes the player's settings as text, one "key value" pair per line. read loads the
 * whole file through readWholeFile, capped at largestFile, and hands its text to parse. parse
 * walks the text line by line: it sets each flag from the literal "true" and sends the three
 * numbers through readBounded, which parses with a wider type and clamps into range. text writes
 * all eight keys back in a fixed order, and write passes that text to writeTextFileDurably. Every
 * non-blank line that sets nothing is reported on errorPrinter with its line number.
 */
#include "shell/GameSettings.h"

#include <cerrno>
#include <sstream>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "shell/WorldFiles.h"

namespace Quillmere {

namespace {

// These are the exact spellings parse compares against: only "true" reads back as true, and any
// other value reads as false.
const char* word(bool value) { return value ? "true" : "false"; }

template <typename T>
bool readNumber(const std::string& text, T& into) {
  // Only the leading number is read and text after it is not checked, so "ChunkDrawRadius 6.5"
  // sets 6. When nothing parses, into keeps its old value.
  std::istringstream in(text);
  T value;
  if (!(in >> value)) return false;
  into = value;
  return true;
}

// The value within [low, high]; false when it had to be moved there (a value that is not a
// number goes to the low end).
template <typename T>
bool keepWithin(T& value, T low, T high) {
  if (value >= low && value <= high) return true;
  value = value > high ? high : low;
  return false;
}

// Read is wider than T, so a file value beyond T's range, such as a radius of 5000000000, still
// parses and is clamped (to 32) instead of failing. The clamped value then fits T.
template <typename T, typename Read>
bool readBounded(const std::string& key, const std::string& text, T& into, T low, T high) {
  Read value;
  if (!readNumber(text, value)) return false;
  // A clamped value is still used and answers true: "ViewAngle 200" is reported and set to 179.
  if (!keepWithin(value, Read(low), Read(high)))
    errorPrinter.newLine() << "Settings value " + key + " " + text + " is out of range; using " +
                                  settingNumber(double(value));
  into = T(value);
  return true;
}

}  // namespace

std::string settingNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Each line's first two whitespace-separated words are the key and the value, and anything after
// them is ignored. A later line with the same key overrides an earlier one.
void GameSettings::parse(std::istream& in) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    // Blank or all-space lines are skipped without a report; a key with no value falls through to
    // the report below.
    if (key.empty()) continue;
    bool used = true;
    if (value.empty())
      used = false;
    else if (key == "SmoothLighting")
      smoothLighting = value == "true";
    else if (key == "First")
      first = value == "true";
    else if (key == "HeldTorches")
      heldTorches = value == "true";
    else if (key == "GimbleLock")
      gimbleLock = value == "true";
    else if (key == "PrioritizeFramerate")
      prioritizeFramerate = value == "true";
    else if (key == "MaxVelocity")
      used = readBounded<float, double>(key, value, maxVelocity, minMaxVelocity, maxMaxVelocity);
    else if (key == "ViewAngle")
      used = readBounded<float, double>(key, value, viewAngle, minViewAngle, maxViewAngle);
    else if (key == "ChunkDrawRadius")
      used = readBounded<int32_t, long long>(key, value, chunkDrawRadius, minChunkDrawRadius,
                                             maxChunkDrawRadius);
    else
      used = false;
    if (!used)
      errorPrinter.newLine() << "Settings line " + std::to_string(lineNumber) + " ignored: \"" + line + "\"";
  }
}

bool GameSettings::read(const std::string& path, bool* unreadable) {
  std::string contents;
  const FileReadResult read = readWholeFile(path, contents, largestFile);
  // errno is captured straight after the read, before later calls can change it, so the message
  // can name the failure.
  const int openError = errno;
  // A missing file does not count as unreadable: only a file that is there but could not be read
  // sets the flag.
  if (unreadable != nullptr) *unreadable = read != FileReadResult::Read && read != FileReadResult::Missing;
  if (read == FileReadResult::Missing) return false;
  if (read != FileReadResult::Read) {
    errorPrinter.newLine() << "Settings file " + path + " " + fileReadProblem(read, largestFile, openError) +
                                  "; it was not read, the settings in force stay, and it is left as it is "
                                  "while the game runs";
    return false;
  }
  std::istringstream in(contents);
  parse(in);
  return true;
}

// The keys go out in this fixed order, but parse accepts them in any order.
std::string GameSettings::text() const {
  std::ostringstream out;
  out << "SmoothLighting " << word(smoothLighting) << "\n";
  out << "MaxVelocity " << settingNumber(maxVelocity) << "\n";
  out << "First " << word(first) << "\n";
  out << "ChunkDrawRadius " << chunkDrawRadius << "\n";
  out << "HeldTorches " << word(heldTorches) << "\n";
  out << "GimbleLock " << word(gimbleLock) << "\n";
  out << "PrioritizeFramerate " << word(prioritizeFramerate) << "\n";
  out << "ViewAngle " << settingNumber(viewAngle) << "\n";
  return out.str();
}

bool GameSettings::write(const std::string& path) const {
  // Through a temporary file: a power loss while writing never leaves the settings empty.
  return writeTextFileDurably(path, text());
}

}  // namespace Quillmere
