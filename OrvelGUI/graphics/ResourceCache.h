// The binary caches (".fuc") kept beside resources: when a cache may be used instead of its
// sources, and how one is replaced so that an interrupted write never leaves a damaged cache
// behind (it is written under a temporary name and renamed over the old one).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvel {
class stream;
}

class ResourceCache {
 public:
  // Last modification time in whole seconds; -1 when the file does not exist or cannot be asked.
  static int64_t modificationTime(const std::string& path);
  static bool exists(const std::string& path);

  // A cache is fresh when it exists and no source is newer (equal times count as fresh). One
  // that is there but no regular file (a FIFO, a device) is said so and is not fresh.
  // A source whose time cannot be read does not make the cache stale: a resource folder may ship
  // a cache without its sources.
  static bool isFresh(const std::string& cachePath, const std::vector<std::string>& sourcePaths);

  // Runs `writer` on a file stream over a temporary file beside `path`, then renames it over
  // `path`. When the writer answers false, the stream failed or the rename is refused, the old
  // file (if any) is kept, the temporary one removed, an error printed, and the answer is false.
  static bool writeReplacing(const std::string& path, const std::function<bool(Orvel::stream&)>& writer);

  // No cache holds more than one compressed record, and no record is over 1 GiB.
  static constexpr uint64_t largestCache = uint64_t(2) << 30;

  // Opens `path` for reading and runs `reader` on it; false when the file cannot be opened, is no
  // regular file or is larger than largestCache, the reader answers false, runs out of memory or
  // the stream ran short. Prints nothing itself.
  static bool read(const std::string& path, const std::function<bool(Orvel::stream&)>& reader);

  // Removes a cache that turned out unusable, so that the next run does not trip over it again.
  static void discard(const std::string& path);
};
