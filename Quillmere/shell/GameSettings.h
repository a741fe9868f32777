// The player's eight settings as they are kept in settings.dat: one "key value" line each.
// Reading and writing the file lives here, apart from the options screen that changes them,
// so that the file format does not depend on any widget.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Quillmere {

struct GameSettings {
  // The values a player can reach. A maximum velocity of 0 or less would stall the glider for
  // good (its lift is its speed's share of the maximum), and no draw distance at all, or one that
  // overflows the view buffers, leaves nothing to see. The view angle only has to stay strictly
  // between 0 and 180 degrees for the perspective to exist. The physics world never lets a body
  // pass its own speed limit, so no maximum velocity makes the glider pass through blocks; its
  // top only keeps the number one that a step of 1 changes and a caption shows in full.
  // The options screen stops at these ends and a file value beyond them is brought back to them.
  static constexpr float minMaxVelocity = 1.0f, maxMaxVelocity = 999999.0f;
  static constexpr int32_t minChunkDrawRadius = 1, maxChunkDrawRadius = 32;
  static constexpr float minViewAngle = 1.0f, maxViewAngle = 179.0f;

  bool smoothLighting = false;
  float maxVelocity = 20.0f;
  bool first = true;
  int32_t chunkDrawRadius = 6;
  bool heldTorches = false;
  bool gimbleLock = true;
  bool prioritizeFramerate = true;
  float viewAngle = 45.0f;

  // Far more than the eight lines the game writes; a larger file is no settings file.
  static constexpr uint64_t largestFile = uint64_t(64) << 10;

  // Reads the file over the values already held: missing lines keep them. A missing file changes
  // nothing and answers false. So does one that is there but cannot be opened, is no regular file
  // (a FIFO, a device) or is larger than largestFile, with a "<!>" message, and with unreadable
  // (when given) set: such a file holds settings this run never saw, and the one "<!>" line says
  // that it is left as it is while the game runs. Lines that cannot be used are reported and
  // skipped; a number outside its range is reported and taken at the nearer end.
  bool read(const std::string& path, bool* unreadable = nullptr);
  // Writes all eight lines into a new file that then replaces the old one in one step; false
  // (the old file left as it was) when it could not be written.
  bool write(const std::string& path) const;

  // Parses the text of a settings file (the part of read after opening the file).
  void parse(std::istream& in);
  std::string text() const;
};

// A number as the settings file and the option captions write it: at most six significant
// digits and no trailing zeros, so 20.0 is "20" and 22.5 is "22.5".
std::string settingNumber(double value);

}  // namespace Quillmere
