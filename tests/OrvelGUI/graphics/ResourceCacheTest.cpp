#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <string>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "graphics/ResourceCache.h"
#include "support/OddFiles.h"

namespace bfs = boost::filesystem;

namespace {

class ResourceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = bfs::temp_directory_path() / bfs::unique_path("orvel-cache-%%%%%%%%");
    bfs::create_directories(folder);
  }
  void TearDown() override { bfs::remove_all(folder); }

  std::string file(const std::string& name, const std::string& content, std::time_t time) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << content;
    bfs::last_write_time(path, time);
    return path;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bfs::path folder;
  const std::time_t t0 = 1700000000;
};

TEST_F(ResourceCacheTest, FreshnessFollowsModificationTimes) {
  const std::string sheet = file("sheet.png", "png", t0);
  const std::string other = file("other.png", "png", t0 + 5);
  struct Case {
    std::time_t cacheTime;
    std::vector<std::string> sources;
    bool fresh;
  };
  const Case cases[] = {
      {t0, {sheet}, true},                              // equal times keep the cache
      {t0 + 1, {sheet}, true},                          // newer cache
      {t0 - 1, {sheet}, false},                         // one second older than its source
      {t0 + 1, {sheet, other}, false},                  // any newer source makes it stale
      {t0, {(folder / "missing.png").string()}, true},  // a cache may ship without its sources
      {t0, {}, true},
  };
  for (const Case& c : cases) {
    const std::string cache = file("cache.fuc", "data", c.cacheTime);
    EXPECT_EQ(ResourceCache::isFresh(cache, c.sources), c.fresh) << "cache time " << c.cacheTime - t0;
  }
  EXPECT_FALSE(ResourceCache::isFresh((folder / "none.fuc").string(), {sheet}));
  EXPECT_EQ(ResourceCache::modificationTime((folder / "none.fuc").string()), -1);
  EXPECT_EQ(ResourceCache::modificationTime(sheet), t0);
}

TEST_F(ResourceCacheTest, WriteReplacingRenamesOnlyAFinishedFile) {
  const std::string cache = (folder / "atlas.fuc").string();
  ASSERT_TRUE(ResourceCache::writeReplacing(cache, [](Orvel::stream& s) {
    s.write("first", 5);
    return true;
  }));
  EXPECT_EQ(contents(cache), "first");

  // A writer that gives up leaves the previous cache as it was and no temporary file.
  EXPECT_FALSE(ResourceCache::writeReplacing(cache, [](Orvel::stream& s) {
    s.write("half", 4);
    return false;
  }));
  EXPECT_EQ(contents(cache), "first");
  EXPECT_EQ(std::distance(bfs::directory_iterator(folder), bfs::directory_iterator()), 1)
      << "the abandoned temporary file is removed";

  ASSERT_TRUE(ResourceCache::writeReplacing(cache, [](Orvel::stream& s) {
    s.write("second", 6);
    return true;
  }));
  EXPECT_EQ(contents(cache), "second");
}

TEST_F(ResourceCacheTest, WriteIntoMissingFolderFailsWithoutCrash) {
  const std::string cache = (folder / "no" / "such" / "folder" / "x.fuc").string();
  EXPECT_FALSE(ResourceCache::writeReplacing(cache, [](Orvel::stream& s) {
    s.write("x", 1);
    return true;
  }));
  EXPECT_FALSE(bfs::exists(cache));
}

TEST_F(ResourceCacheTest, ReadReportsShortFilesAndMissingOnes) {
  const std::string cache = file("short.fuc", "abc", t0);
  char buffer[8] = {};
  EXPECT_TRUE(ResourceCache::read(cache, [&](Orvel::stream& s) {
    s.read(buffer, 3);
    return true;
  }));
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_FALSE(ResourceCache::read(cache, [&](Orvel::stream& s) {
    s.read(buffer, 8);  // more than the file holds
    return true;
  }));
  EXPECT_FALSE(ResourceCache::read((folder / "missing.fuc").string(), [](Orvel::stream&) { return true; }));
  ResourceCache::discard(cache);
  EXPECT_FALSE(bfs::exists(cache));
}

// A cache that is no regular file (a FIFO with no writer, a link to a device, a folder) is said so
// and built again, never waited on or read; one larger than any cache is not read either.
TEST_F(ResourceCacheTest, WhatIsNoCacheFileIsRefusedWithoutWaiting) {
  const std::string sheet = file("sheet.png", "png", t0);
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    const std::string cache = (folder / "odd.fuc").string();
    ASSERT_TRUE(oddfiles::make(kind, cache));
    bool fresh = true, read = true;
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    EXPECT_TRUE(oddfiles::returnsWithin(
        [&] {
          fresh = ResourceCache::isFresh(cache, {sheet});
          read = ResourceCache::read(cache, [](Orvel::stream&) { return true; });
        },
        kind == oddfiles::Kind::Fifo ? cache : ""));
    errorPrinter.capturing = false;
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(read);
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>The cache \"<!><!>" + cache + "<!><!>\" is not a regular file"),
              std::string::npos)
        << errorPrinter.captureBuffer;
    errorPrinter.captureBuffer.clear();
  }
  const std::string vast = file("vast.fuc", "head", t0);
  bfs::resize_file(vast, ResourceCache::largestCache + 1);
  bool called = false;
  EXPECT_FALSE(ResourceCache::read(vast, [&](Orvel::stream&) { return called = true; }));
  EXPECT_FALSE(called) << "nothing of it is read";
}

// A reader that runs out of memory on a cache answers like one that found it damaged.
TEST_F(ResourceCacheTest, AReaderOutOfMemoryFindsTheCacheUnusable) {
  const std::string cache = file("cache.fuc", "data", t0);
  EXPECT_FALSE(ResourceCache::read(cache, [](Orvel::stream&) -> bool { throw std::bad_alloc(); }));
}

}  // namespace
