/*
 * Checks the chunk compression path end to end: writeChunkImage lays a chunk's fields into a fixed
 * image, compressChunk packs that image and the arrays into a CompressedChunk,
 * writeCompressedChunk and readCompressedChunk move the record through an Orvel memory stream, and
 * decompressChunk rebuilds a Chunk. The tests pin the byte layout of both the image and the
 * written record and check which side owns the covering map after each step. Damaged records and
 * unknown ids must give no chunk and print a "<!>" line, and compressChunks on several threads
 * must write the same bytes as compressing each chunk alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "WorldFixtures.h"
#include "core/OrvelStreams.h"
#include "world/CompressedChunk.h"

using namespace Quillmere;

namespace {

// Serialises into a 64 KiB scratch buffer, then shrinks it to the bytes the stream reports, so
// offsets counted back from the end of the result land on the record's tail.
std::vector<uint8_t> written(const CompressedChunk& record) {
  std::vector<uint8_t> buffer(64 * 1024);
  Orvel::mstream out(buffer.data(), buffer.size(), Orvel::Write);
  writeCompressedChunk(&record, out);
  buffer.resize(out.bytesWritten());
  return buffer;
}

// Reads a record from bytes; null when the reader refused it.
std::unique_ptr<CompressedChunk> readBack(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<CompressedChunk> record(new CompressedChunk());
  Orvel::mstream in(static_cast<const unsigned char*>(bytes.data()), bytes.size(), Orvel::Read);
  // The record is filled in place; on refusal the unique_ptr drops it and the caller sees null.
  if (!readCompressedChunk(record.get(), in)) return nullptr;
  return record;
}

// Builds a chunk with every field away from its default so the tests can tell fields apart. Chunk
// (-3, 7, 11) sits at block origin (-48, 112, 352), sky levels cycle -1..15, source light runs
// -1..19 on every fifth cell, block ids 0..8 go on every third, and one covering sits at (1, 2, 3)
// and one at the far corner (15, 15, 31).
std::unique_ptr<Chunk> busyChunk() {
  std::unique_ptr<Chunk> c(new Chunk(-3, 7, 11));
  for (int i = 0; i < chunkCells; i += 3) c->ensureBlocks()[i] = uint8_t(i % 9);
  for (int i = 0; i < chunkCells; i += 5) c->ensureSourceLight()[i] = int8_t(i % 21 - 1);
  for (int i = 0; i < chunkCells; ++i) c->skyLight.set(i, int8_t(i % 17 - 1));
  for (int i = 0; i < chunkColumns; ++i) {
    c->columnTop[i] = int8_t(i % 32);
    c->columnBottom[i] = int8_t(i % 7);
  }
  c->ensureCoverings()[coveringKey(1, 2, 3)].face[5] = 9;
  c->ensureCoverings()[coveringKey(15, 15, 31)].face[0] = 10;
  c->pendingWork = 4;
  c->flags = 0x1a;
  c->framesSinceDrawn = -77;
  c->reserved = 123456789;
  return c;
}

}  // namespace

// Offsets follow from packing: uniform type at 0, a zero pointer slot at 8, the 8192 sky bytes
// from 16 to 8208, two more zero slots, then 256 bytes each of columnTop at 8224 and columnBottom
// at 8480. That ends at 8736, where the key starts; position and sizes follow as 8-byte values,
// then two 16-bit words and two more 8-byte values, ending at 8816.
TEST(CompressedChunk, ImageLayoutPutsEachFieldAtItsOffset) {
  auto c = busyChunk();
  uint8_t image[chunkImageSize];
  writeChunkImage(*c, image);
  auto i64 = [&](size_t o) {
    int64_t v;
    std::memcpy(&v, image + o, 8);
    return v;
  };
  EXPECT_EQ(image[0], c->uniformType);
  EXPECT_EQ(std::memcmp(image + 16, WorldFixtures::skyLevels(*c).data(), chunkCells), 0);
  EXPECT_EQ(std::memcmp(image + 8224, c->columnTop, 256), 0);
  EXPECT_EQ(std::memcmp(image + 8480, c->columnBottom, 256), 0);
  EXPECT_EQ(i64(8), 0) << "pointer slots are written as zero";
  EXPECT_EQ(i64(8208), 0);
  EXPECT_EQ(i64(8216), 0);
  EXPECT_EQ(i64(8736), c->key);
  // Block origin of chunk (-3, 7, 11): x = -3 * 16 = -48, y = 7 * 16 = 112, z = 11 * 32 = 352; the
  // next three values are the sizes 16, 16, 32.
  EXPECT_EQ(i64(8744), -48);
  EXPECT_EQ(i64(8752), 112);
  EXPECT_EQ(i64(8760), 352);
  EXPECT_EQ(i64(8768), 16);
  EXPECT_EQ(i64(8776), 16);
  EXPECT_EQ(i64(8784), 32);
  // pendingWork and flags are stored as 16-bit little-endian words.
  EXPECT_EQ(image[8792] | image[8793] << 8, 4);
  EXPECT_EQ(image[8794] | image[8795] << 8, 0x1a);
  EXPECT_EQ(i64(8800), -77);
  EXPECT_EQ(i64(8808), 123456789);
}

// With false the covering map stays with the chunk; after reading back, decompressChunk hands the
// record's map to the new chunk, so the record ends without one.
TEST(CompressedChunk, RoundTripRestoresEveryFieldArrayAndCovering) {
  auto c = busyChunk();
  std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), false));
  ASSERT_TRUE(record);
  EXPECT_TRUE(c->coverings) << "a borrowed map stays with the chunk";
  auto bytes = written(*record);
  auto back = readBack(bytes);
  ASSERT_TRUE(back);
  std::unique_ptr<Chunk> d(decompressChunk(back.get()));
  ASSERT_TRUE(d);
  EXPECT_TRUE(WorldFixtures::sameChunk(*c, *d));
  EXPECT_EQ(d->framesSinceDrawn, -77);
  EXPECT_EQ(d->reserved, 123456789);
  EXPECT_EQ(d->dimZ, 32);
  ASSERT_TRUE(d->coverings);
  EXPECT_EQ(d->coverings->size(), 2u);
  EXPECT_EQ(d->getCoveringType(1, 2, 3, 5), 9);
  EXPECT_EQ(d->getCoveringType(15, 15, 31, 0), 10);
  EXPECT_EQ(back->coverings, nullptr) << "the map went to the restored chunk";
}

// A freshly built chunk has no block or source arrays, so the record is key, image length, image,
// two zero lengths and a final 0 flag for no covering map: 8 + 8 + image + 8 + 8 + 1 bytes.
TEST(CompressedChunk, AirChunkWritesOneBlobTwoZeroLengthsAndNoMap) {
  Chunk c(1, 2, 3);
  std::unique_ptr<CompressedChunk> record(compressChunk(&c, true));
  ASSERT_TRUE(record);
  auto bytes = written(*record);
  ASSERT_EQ(bytes.size(), 8 + 8 + record->image.length + 8 + 8 + 1);
  int64_t key;
  std::memcpy(&key, bytes.data(), 8);
  EXPECT_EQ(key, c.key);
  uint64_t l2, l3;
  std::memcpy(&l2, &bytes[16 + record->image.length], 8);
  std::memcpy(&l3, &bytes[24 + record->image.length], 8);
  EXPECT_EQ(l2, 0u);
  EXPECT_EQ(l3, 0u);
  EXPECT_EQ(bytes.back(), 0);
  std::unique_ptr<Chunk> d(decompressChunk(readBack(bytes).get()));
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->blocks);
  EXPECT_FALSE(d->sourceLight);
  EXPECT_FALSE(d->coverings);
  EXPECT_EQ(d->pendingWork, 5);
  // Rebuilt from the image alone, chunk (1, 2, 3) keeps x = 1 * 16.
  EXPECT_EQ(d->x, 16);
}

// With true the map moves into the record, which then owns it. The tail is flag 1, an 8-byte
// count, then per entry a 4-byte key and 6 face bytes: 1 + 8 + 10 = 19 bytes, so an entry whose
// faces are all zero is still written.
TEST(CompressedChunk, TakenCoveringsLeaveTheChunkAndOneZeroEntryIsKept) {
  Chunk c(0, 0, 0);
  c.ensureCoverings()[coveringKey(4, 4, 4)];
  std::unique_ptr<CompressedChunk> record(compressChunk(&c, true));
  ASSERT_TRUE(record);
  EXPECT_FALSE(c.coverings);
  EXPECT_TRUE(record->ownsCoverings);
  auto bytes = written(*record);
  uint64_t count;
  ASSERT_EQ(bytes[bytes.size() - 19], 1);
  std::memcpy(&count, &bytes[bytes.size() - 18], 8);
  EXPECT_EQ(count, 1u);
  uint32_t key;
  std::memcpy(&key, &bytes[bytes.size() - 10], 4);
  EXPECT_EQ(key, coveringKey(4, 4, 4));
  for (size_t i = bytes.size() - 6; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
}

// busyChunk has two coverings, so the tail is 1 + 8 + 2 * 10 = 29 bytes: flag at size - 29, count
// at size - 28, first entry's key at size - 20. The image starts at 16, after the 8-byte key and
// the 8-byte length.
TEST(CompressedChunk, DamagedRecordsGiveAMessageAndNoChunk) {
  auto c = busyChunk();
  std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), false));
  const auto good = written(*record);
  const size_t imageLength = record->image.length;
  auto setU64 = [](std::vector<uint8_t>& b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"cut inside the key", [](std::vector<uint8_t>& b) { b.resize(5); }},
      {"cut inside the image", [&](std::vector<uint8_t>& b) { b.resize(16 + imageLength / 2); }},
      {"cut before the covering entries", [](std::vector<uint8_t>& b) { b.resize(b.size() - 7); }},
      {"huge image length", [&](std::vector<uint8_t>& b) { setU64(b, 8, uint64_t(1) << 62); }},
      {"zero image length", [&](std::vector<uint8_t>& b) { setU64(b, 8, 0); }},
      {"image length beyond the data", [&](std::vector<uint8_t>& b) { setU64(b, 8, 9000); }},
      {"bytes of the image scrambled", [&](std::vector<uint8_t>& b) { b[16 + imageLength / 2] ^= 0x5a; }},
      {"image zlib header broken", [&](std::vector<uint8_t>& b) { b[16] = 0; }},
      {"covering flag 7", [](std::vector<uint8_t>& b) { b[b.size() - 29] = 7; }},
      {"covering count huge", [](std::vector<uint8_t>& b) { std::memset(&b[b.size() - 28], 0xff, 8); }},
      {"covering outside the chunk",
       [](std::vector<uint8_t>& b) { std::memset(&b[b.size() - 20], 0x7f, 4); }},
      {"record key differs from the image", [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
  };
  // Guards the fixed tail offsets that the damage cases rely on.
  ASSERT_EQ(good[good.size() - 29], 1) << "the covering flag sits where the cases expect it";
  for (const Case& k : cases) {
    // Each case damages its own copy of the good bytes.
    std::vector<uint8_t> bytes = good;
    k.damage(bytes);
    testing::internal::CaptureStdout();
    auto back = readBack(bytes);
    // Damage may be refused while reading or while decompressing; either way no chunk may come
    // out.
    std::unique_ptr<Chunk> d(back ? decompressChunk(back.get()) : nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(d) << k.what;
    EXPECT_NE(out.find("<!>"), std::string::npos) << k.what;
  }
}

// These records read back cleanly; the ids are checked only when decompressChunk rebuilds the
// chunk, which must then return null and print a "<!>" line.
TEST(CompressedChunk, UnknownBlockAndCoveringIdsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Chunk&)> damage;
  } cases[] = {
      {"uniform type a torch", [](Chunk& c) { c.uniformType = BlockId::Torch; }},
      {"uniform type past the ids", [](Chunk& c) { c.uniformType = idSpaceSize; }},
      {"a torch in a block cell", [](Chunk& c) { c.ensureBlocks()[4000] = BlockId::Torch; }},
      {"a rail in a block cell", [](Chunk& c) { c.ensureBlocks()[17] = BlockId::Rail; }},
      {"a block id of 255", [](Chunk& c) { c.ensureBlocks()[8191] = 255; }},
      {"a covering past the ids", [](Chunk& c) { c.ensureCoverings()[7].face[2] = idSpaceSize; }},
      {"a covering read back as negative", [](Chunk& c) { c.ensureCoverings()[7].face[0] = 200; }},
      {"stone on a face", [](Chunk& c) { c.ensureCoverings()[7].face[3] = BlockId::Stone; }},
      {"wicker on a face", [](Chunk& c) { c.ensureCoverings()[7].face[4] = BlockId::Wicker; }},
  };
  for (const Case& k : cases) {
    auto c = busyChunk();
    k.damage(*c);
    std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), false));
    auto back = readBack(written(*record));
    ASSERT_TRUE(back) << k.what;
    testing::internal::CaptureStdout();
    std::unique_ptr<Chunk> d(decompressChunk(back.get()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(d) << k.what;
    EXPECT_NE(out.find("<!>"), std::string::npos) << k.what;
  }
}

// By the layout above the image holds at least 8816 bytes, so 100 is too small and 9000 too large;
// uncompressBlob refuses both, and the second message names the 9000 it was given.
TEST(CompressedChunk, UncompressingIntoTheWrongSizeIsReported) {
  Chunk c(0, 0, 0);
  std::unique_ptr<CompressedChunk> record(compressChunk(&c, false));
  std::vector<uint8_t> small(100), large(9000);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(uncompressBlob(record->image, small.data(), small.size()));
  EXPECT_FALSE(uncompressBlob(record->image, large.data(), large.size()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Uncompression failed: insufficient buffer size"), std::string::npos);
  EXPECT_NE(out.find("Compressed Size: "), std::string::npos);
  EXPECT_NE(out.find("Uncompression failed: expected "), std::string::npos);
  EXPECT_NE(out.find("9000"), std::string::npos);
}

// Real generated terrain, taken into the record with true, must decompress to a chunk equal to its
// source.
TEST(CompressedChunk, GeneratedTerrainSurvivesTheRoundTrip) {
  WorldFixtures::Terrain t(2);
  auto c = t.make(WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz);
  ASSERT_TRUE(c->blocks);
  std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), true));
  auto back = readBack(written(*record));
  std::unique_ptr<Chunk> d(decompressChunk(back.get()));
  ASSERT_TRUE(d);
  EXPECT_TRUE(WorldFixtures::sameChunk(*c, *d));
}

// Chunks compressed on several threads give each chunk its own record, as one thread would.
TEST(CompressedChunk, ManyChunksOnSeveralThreadsGiveEachItsOwnRecord) {
  // Counts cover none, one, around 16 and many chunks, with thread counts from zero to eight,
  // including more threads than chunks.
  const struct {
    size_t count;
    int threads;
  } cases[] = {{0, 4}, {1, 4}, {15, 3}, {16, 2}, {17, 2}, {100, 1}, {100, 3}, {333, 8}, {50, 0}};
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<Chunk>> owned;
    std::vector<Chunk*> chunks;
    for (size_t i = 0; i < c.count; ++i) {
      owned.push_back(busyChunk());
      Chunk& chunk = *owned.back();
      // Chunk i gets block x 16 * i, hence chunk x = i and a key of its own, plus one altered
      // block cell so no two records match.
      chunk.x = int64_t(16 * i);
      chunk.key = chunkKey(chunk.x >> 4, chunk.y >> 4, chunk.z >> 5);
      chunk.ensureBlocks()[i % chunkCells] = uint8_t(i % 5);
      chunks.push_back(&chunk);
    }
    std::vector<std::unique_ptr<CompressedChunk>> records(c.count);
    compressChunks(chunks.data(), c.count, c.threads, records.data());
    for (size_t i = 0; i < c.count; ++i) {
      ASSERT_TRUE(records[i]) << c.count << " chunks on " << c.threads << " threads, chunk " << i;
      // Each record must match, byte for byte, compressing the same chunk alone without taking its
      // map, and must point at the chunk's own map.
      std::unique_ptr<CompressedChunk> alone(compressChunk(chunks[i], false));
      EXPECT_EQ(written(*records[i]), written(*alone))
          << c.count << " chunks on " << c.threads << " threads, chunk " << i;
      EXPECT_EQ(records[i]->coverings, chunks[i]->coverings.get()) << "the chunk keeps its covering map";
    }
  }
}
