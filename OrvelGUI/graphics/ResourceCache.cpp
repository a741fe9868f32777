#include "graphics/ResourceCache.h"

#include <new>

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>

#include "core/OrvelStreams.h"
#include "core/OrvelString.h"
#include "core/Printer_t.h"

namespace bfs = boost::filesystem;

int64_t ResourceCache::modificationTime(const std::string& path) {
  boost::system::error_code error;
  if (path.empty() || !bfs::exists(path, error) || error) return -1;
  const std::time_t time = bfs::last_write_time(path, error);
  return error ? -1 : static_cast<int64_t>(time);
}

bool ResourceCache::exists(const std::string& path) {
  boost::system::error_code error;
  return !path.empty() && bfs::is_regular_file(path, error) && !error;
}

bool ResourceCache::isFresh(const std::string& cachePath, const std::vector<std::string>& sourcePaths) {
  if (!exists(cachePath)) {
    boost::system::error_code error;
    if (!cachePath.empty() && bfs::exists(cachePath, error))
      errorPrinter.newLine() << "The cache \"" << cachePath
                             << "\" is not a regular file; it is built again from its sources";
    return false;
  }
  const int64_t cacheTime = modificationTime(cachePath);
  if (cacheTime < 0) return false;
  for (const std::string& source : sourcePaths) {
    if (cacheTime < modificationTime(source)) return false;
  }
  return true;
}

bool ResourceCache::writeReplacing(const std::string& path,
                                   const std::function<bool(Orvel::stream&)>& writer) {
  // A name of its own per writer, so that two programs rebuilding the same cache at once cannot
  // interleave their bytes; the last rename wins with a whole file.
  boost::system::error_code error;
  const std::string temporary = path + bfs::unique_path(".%%%%%%%%.tmp", error).string();
  bool written = false;
  {
    Orvel::fstream file(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    if (file.valid()) {
      written = writer(file) && !file.failed();
      file.close();
      written = written && !file.failed();
    }
  }
  if (written) {
    bfs::rename(temporary, path, error);
    if (!error) return true;
  }
  bfs::remove(temporary, error);
  errorPrinter.newLine() << "Could not write the cache \"" << path << "\"; it will be rebuilt next time";
  return false;
}

bool ResourceCache::read(const std::string& path, const std::function<bool(Orvel::stream&)>& reader) {
  // Asked without blocking first: a FIFO put where a cache was would hold the stream's open.
  if (checkRegularFile(path, largestCache) != FileReadResult::Read) return false;
  Orvel::fstream file(path, std::ios::in | std::ios::binary);
  if (!file.valid()) return false;
  bool ok = false;
  try {
    ok = reader(file) && !file.failed();
  } catch (const std::bad_alloc&) {
    // A record within the bounds that this process still cannot hold is a cache it cannot use.
    ok = false;
  }
  file.close();
  return ok;
}

void ResourceCache::discard(const std::string& path) {
  boost::system::error_code error;
  bfs::remove(path, error);
}
