/*
 * Turns chunks into compressed records and back, and writes and reads those records on a stream. A
 * chunk's fixed fields go into a little-endian image, and the image, the source-light array and
 * the block array are each deflated into their own blob by a per-thread zlib state. The covering
 * map travels beside the blobs, either borrowed from the chunk or owned by the record.
 * Decompression checks the image against the record's key and the chunk grid, and checks every
 * block and covering id, so a damaged record gives null instead of a bad chunk. The batch forms
 * spread the chunks over a few threads that pull indices from one shared counter.
 */
#include "world/CompressedChunk.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/BlockTypes.h"

namespace Quillmere {

namespace {

// The largest blob compress2 can leave in its work buffer of floor(size x 1.1 + 22) bytes.
constexpr uint64_t workBufferSize(uint64_t size) { return size + size / 10 + 22; }
// These are the bounds readCompressedChunk checks against. For the image the bound is 8816 + 881 +
// 22 = 9719 bytes. compressBlob never keeps a longer stream, so a larger stored length marks
// damage.
constexpr uint64_t maxImageBlob = workBufferSize(chunkImageSize);
constexpr uint64_t maxArrayBlob = workBufferSize(chunkCells);

// Byte i holds bits 8i to 8i+7 whatever the host's byte order, so images and streams do not depend
// on it. For example, put<uint16_t>(p, 0, 0x0102) stores 0x02 and then 0x01.
template <typename T>
void put(uint8_t* image, size_t offset, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) image[offset + i] = uint8_t(uint64_t(value) >> (8 * i));
}
template <typename T>
T get(const uint8_t* image, size_t offset) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(image[offset + i]) << (8 * i);
  return T(v);
}

template <typename T>
void writeValue(Orvel::stream& s, T value) {
  uint8_t bytes[sizeof(T)];
  put(bytes, 0, value);
  s.write(bytes, sizeof(T));
}
template <typename T>
bool readValue(Orvel::stream& s, T& value) {
  // The size is checked before reading, so a short stream answers false without a partial read
  // into value.
  if (!s.canReadBytes(sizeof(T))) return false;
  uint8_t bytes[sizeof(T)];
  s.read(bytes, sizeof(T));
  value = get<T>(bytes, 0);
  return !s.failed();
}

// One deflate and one inflate state per thread, reset between uses: the same output as
// compress2 and uncompress without setting up zlib's windows for every chunk.
struct Deflater {
  z_stream z{};
  bool ready = false;
  // The first call sets up the state at level 6; later calls only reset it, which also zeroes
  // total_out. A failed init leaves ready false, so the next call tries deflateInit again.
  int init() {
    if (ready) return deflateReset(&z);
    int r = deflateInit(&z, 6);
    ready = r == Z_OK;
    return r;
  }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
};
struct Inflater {
  z_stream z{};
  bool ready = false;
  int init() {
    if (ready) return inflateReset(&z);
    int r = inflateInit(&z);
    ready = r == Z_OK;
    return r;
  }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

int deflateInto(const void* data, size_t size, uint8_t* out, uint64_t& outLength) {
  // Each thread that compresses has its own state, so the batch threads never share a z_stream,
  // and the state is ended when its thread exits.
  thread_local Deflater d;
  int r = d.init();
  if (r != Z_OK) return r;
  d.z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  d.z.avail_in = uInt(size);
  d.z.next_out = out;
  d.z.avail_out = uInt(outLength);
  // This is a single call with Z_FINISH and the whole output buffer. If deflate answers Z_OK, the
  // buffer filled before the stream ended, and that is reported as Z_BUF_ERROR.
  r = deflate(&d.z, Z_FINISH);
  outLength = d.z.total_out;
  if (r == Z_STREAM_END) return Z_OK;
  return r == Z_OK ? Z_BUF_ERROR : r;
}

// Z_OK only when the stream ends exactly after filling the whole destination.
int inflateInto(const uint8_t* data, uint64_t length, void* destination, size_t size, uint64_t& produced) {
  thread_local Inflater f;
  int r = f.init();
  if (r != Z_OK) return r;
  f.z.next_in = const_cast<Bytef*>(data);
  f.z.avail_in = uInt(length);
  f.z.next_out = static_cast<Bytef*>(destination);
  f.z.avail_out = uInt(size);
  r = inflate(&f.z, Z_FINISH);
  produced = f.z.total_out;
  if (r == Z_STREAM_END) return Z_OK;
  // Z_BUF_ERROR with all input used means the stream stopped short, so it counts as damaged data.
  // Z_OK means the destination filled while stream was left over, which is a buffer error.
  if (r == Z_NEED_DICT || (r == Z_BUF_ERROR && f.z.avail_in == 0)) return Z_DATA_ERROR;
  return r == Z_OK ? Z_BUF_ERROR : r;
}

// Each id must be one the type tables know: the uniform type, every cell of the block array when
// it exists, and every nonzero face of every covering. A face of 0 is not checked.
bool knownIds(const Chunk& chunk, const CoveringMap* coverings) {
  if (!isBlockId(chunk.uniformType)) return false;
  // Through the plain pointer: every chunk a world loads passes here, unoptimised builds too.
  if (const uint8_t* blocks = chunk.blocks.get())
    for (int i = 0; i < chunkCells; ++i)
      if (!isBlockId(blocks[i])) return false;
  if (coverings)
    for (const auto& entry : *coverings)
      for (uint8_t id : entry.second.face)
        if (id != 0 && !isCoveringId(id)) return false;
  return true;
}

}  // namespace

CompressedChunk::~CompressedChunk() {
  if (ownsCoverings) delete coverings;
}

CoveringMap* CompressedChunk::releaseCoverings() {
  CoveringMap* m = coverings;
  coverings = nullptr;
  ownsCoverings = false;
  return m;
}

bool compressBlob(CompressedBlob& blob, const void* data, size_t size) {
  // The data is deflated into a buffer of the bound size and only the bytes used are kept. For
  // example, a 4096-byte input gets a 4527-byte work buffer, but the blob holds just total_out
  // bytes.
  std::vector<uint8_t> work(size_t(workBufferSize(size)));
  uint64_t length = work.size();
  const int r = deflateInto(data, size, work.data(), length);
  if (r != Z_OK) {
    switch (r) {
      case Z_BUF_ERROR:
        errorPrinter.newLine() << "Compression failed: insufficient buffer size";
        break;
      case Z_MEM_ERROR:
        errorPrinter.newLine() << "Compression failed: insufficient memory";
        break;
      case Z_STREAM_ERROR:
        errorPrinter.newLine() << "Compression failed: invalid level";
        break;
      default:
        errorPrinter.newLine() << "Compression failed: reason unknown";
    }
    // On failure the blob is left absent, so a record never holds a half-made stream.
    blob.data.reset();
    blob.length = 0;
    return false;
  }
  blob.data.reset(new uint8_t[length]);
  std::memcpy(blob.data.get(), work.data(), length);
  blob.length = length;
  return true;
}

bool uncompressBlob(const CompressedBlob& blob, void* destination, size_t size) {
  uint64_t produced = 0;
  // A missing blob counts as damaged data, not as an empty result.
  const int r =
      blob.present() ? inflateInto(blob.data.get(), blob.length, destination, size, produced) : Z_DATA_ERROR;
  switch (r) {
    case Z_OK:
      // A stream that ends before filling the destination still comes back Z_OK with a smaller
      // count, and this check rejects it.
      if (produced == size) return true;
      errorPrinter.newLine() << "Uncompression failed: expected " << uint64_t(size) << " bytes but got "
                             << produced;
      return false;
    case Z_BUF_ERROR:
      errorPrinter.newLine() << "Uncompression failed: insufficient buffer size";
      errorPrinter.newLine() << "\tCompressed Size: " << blob.length;
      return false;
    case Z_MEM_ERROR:
      errorPrinter.newLine() << "Uncompression failed: insufficient memory";
      return false;
    case Z_DATA_ERROR:
      errorPrinter.newLine() << "Uncompression failed: corrupted data";
      return false;
    default:
      errorPrinter.newLine() << "Uncompression failed: reason unknown";
      return false;
  }
}

void writeChunkImage(const Chunk& c, uint8_t* image) {
  // Zeroing first gives the padding and the unwritten slots fixed bytes, so the same chunk always
  // gives the same image and the same blob. The offsets below must match readChunkImage and the
  // images already in save files.
  std::memset(image, 0, chunkImageSize);
  put<uint8_t>(image, 0, c.uniformType);
  c.skyLight.copyTo(reinterpret_cast<int8_t*>(image + 16));
  std::memcpy(image + 8224, c.columnTop, chunkColumns);
  std::memcpy(image + 8480, c.columnBottom, chunkColumns);
  put<int64_t>(image, 8736, c.key);
  put<int64_t>(image, 8744, c.x);
  put<int64_t>(image, 8752, c.y);
  put<int64_t>(image, 8760, c.z);
  put<int64_t>(image, 8768, c.dimX);
  put<int64_t>(image, 8776, c.dimY);
  put<int64_t>(image, 8784, c.dimZ);
  put<uint16_t>(image, 8792, c.pendingWork);
  put<uint16_t>(image, 8794, c.flags);
  put<int64_t>(image, 8800, c.framesSinceDrawn);
  put<int64_t>(image, 8808, c.reserved);
}

void readChunkImage(Chunk& c, const uint8_t* image) {
  // This mirrors writeChunkImage field by field. The block array, the source light and the
  // coverings are not in the image and are left to the caller.
  c.uniformType = image[0];
  c.skyLight.assign(reinterpret_cast<const int8_t*>(image + 16));
  std::memcpy(c.columnTop, image + 8224, chunkColumns);
  std::memcpy(c.columnBottom, image + 8480, chunkColumns);
  c.key = get<int64_t>(image, 8736);
  c.x = get<int64_t>(image, 8744);
  c.y = get<int64_t>(image, 8752);
  c.z = get<int64_t>(image, 8760);
  c.dimX = get<int64_t>(image, 8768);
  c.dimY = get<int64_t>(image, 8776);
  c.dimZ = get<int64_t>(image, 8784);
  c.pendingWork = get<uint16_t>(image, 8792);
  c.flags = get<uint16_t>(image, 8794);
  c.framesSinceDrawn = get<int64_t>(image, 8800);
  c.reserved = get<int64_t>(image, 8808);
}

CompressedChunk* compressChunk(Chunk* chunk, bool takeCoverings) {
  // The record is held by a unique_ptr, so every early null return frees it.
  std::unique_ptr<CompressedChunk> record(new CompressedChunk());
  record->key = chunk->key;
  uint8_t image[chunkImageSize];
  writeChunkImage(*chunk, image);
  if (!compressBlob(record->image, image, chunkImageSize)) return nullptr;
  // An absent array gives an absent blob of length 0, and decompressChunk then leaves that array
  // unallocated.
  if (chunk->sourceLight && !compressBlob(record->sourceLight, chunk->sourceLight.get(), chunkCells))
    return nullptr;
  if (chunk->blocks && !compressBlob(record->blocks, chunk->blocks.get(), chunkCells)) return nullptr;
  // The coverings are touched only after all three blobs have succeeded, so a failure leaves the
  // chunk with its map. The record owns the map only when there was one to take.
  if (takeCoverings) {
    record->coverings = chunk->coverings.release();
    record->ownsCoverings = record->coverings != nullptr;
  } else {
    record->coverings = chunk->coverings.get();
  }
  return record.release();
}

namespace {

// Runs job(i) for every i below count on up to `threads` threads, the calling one among them,
// handing out indices a few at a time (one chunk takes some tens of microseconds). Below
// `perThread` items each, a thread costs more than it saves.
template <typename Job>
void shareAmongThreads(size_t count, int threads, size_t perThread, const Job& job) {
  // Indices are handed out in blocks of 16 from one atomic counter. A thread stops when its block
  // starts at or past count, so each index runs exactly once.
  constexpr size_t share = 16;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t begin = next.fetch_add(share); begin < count; begin = next.fetch_add(share))
      for (size_t i = begin; i < std::min(begin + share, count); ++i) job(i);
  };
  // There is one thread fewer than asked, since the caller works too, and at most one helper per
  // perThread items. With count 1000, threads 8 and perThread 256, 1000 / 256 gives 3 helpers,
  // four threads in all. A threads value of 0 or below gives no helpers.
  const size_t helpers = std::min(size_t(std::max(threads, 1) - 1), count / perThread);
  std::vector<std::thread> crew;
  crew.reserve(helpers);
  try {
    // If a thread cannot be started, system_error is thrown. The threads already started and the
    // caller still drain the counter.
    for (size_t i = 0; i < helpers; ++i) crew.emplace_back(work);
  } catch (const std::system_error&) {
    // Without more threads, fewer do the work.
  }
  // The caller works before joining, so every index is done even with no helpers.
  work();
  for (std::thread& t : crew) t.join();
}

}  // namespace

void compressChunks(Chunk* const* chunks, size_t count, int threads,
                    std::unique_ptr<CompressedChunk>* records) {
  // Each index only reads its own chunk and writes only records[i], so the threads need no lock.
  shareAmongThreads(count, threads, 16, [&](size_t i) { records[i].reset(compressChunk(chunks[i], false)); });
}

Chunk* decompressChunk(CompressedChunk* record) {
  std::unique_ptr<Chunk> chunk(new Chunk());
  uint8_t image[chunkImageSize];
  if (!uncompressBlob(record->image, image, chunkImageSize)) {
    errorPrinter.newLine() << "Damaged chunk record " << record->key << " dropped";
    return nullptr;
  }
  readChunkImage(*chunk, image);
  // The image must belong to this record and lie on the chunk grid. A key that disagrees with the
  // record or with the position, a size other than the chunk size, or a corner with bits set under
  // the chunk masks all drop the record.
  const bool consistent =
      chunk->key == record->key && chunk->dimX == chunkSizeX && chunk->dimY == chunkSizeY &&
      chunk->dimZ == chunkSizeZ && chunk->key == chunkKeyOfBlock(chunk->x, chunk->y, chunk->z) &&
      (chunk->x & chunkMaskX) == 0 && (chunk->y & chunkMaskY) == 0 && (chunk->z & chunkMaskZ) == 0;
  bool ok = consistent;
  if (ok && record->sourceLight.present())
    ok = uncompressBlob(record->sourceLight, chunk->ensureSourceLight(), chunkCells);
  if (ok && record->blocks.present()) ok = uncompressBlob(record->blocks, chunk->ensureBlocks(), chunkCells);
  if (!ok) {
    errorPrinter.newLine() << "Damaged chunk record " << record->key << " dropped";
    return nullptr;
  }
  // Block and covering ids index the type tables wherever the chunk is drawn, lit or walked on.
  if (!knownIds(*chunk, record->coverings)) {
    errorPrinter.newLine() << "Chunk record " << record->key
                           << " holds unknown block or covering ids; dropped";
    return nullptr;
  }
  // The map is handed over only once the chunk is accepted, so a dropped record keeps it. A
  // borrowed map is copied, because the chunk it came from still holds it. releaseCoverings clears
  // the record's pointer in both cases.
  if (record->ownsCoverings)
    chunk->coverings.reset(record->releaseCoverings());
  else if (record->coverings)
    chunk->coverings.reset(new CoveringMap(*record->releaseCoverings()));
  return chunk.release();
}

std::vector<Chunk*> decompressChunks(const std::vector<std::unique_ptr<CompressedChunk>>& records,
                                     int threads) {
  std::vector<Chunk*> chunks(records.size(), nullptr);
  // Each index writes only chunks[i]. A damaged record leaves its entry null. Below 256 records
  // per thread, no helper is started.
  shareAmongThreads(records.size(), threads, 256,
                    [&](size_t i) { chunks[i] = decompressChunk(records[i].get()); });
  return chunks;
}

// The layout is the key; then, for the image, the source light and the blocks, a length followed
// by that many bytes (none when absent); then a covering flag byte; and when the flag is set, a
// count followed by entries of a 4-byte cell key and 6 face bytes, 10 bytes each.
void writeCompressedChunk(const CompressedChunk* record, Orvel::stream& stream) {
  writeValue<int64_t>(stream, record->key);
  for (const CompressedBlob* blob : {&record->image, &record->sourceLight, &record->blocks}) {
    writeValue<uint64_t>(stream, blob->length);
    if (blob->present()) stream.write(blob->data.get(), size_t(blob->length));
  }
  writeValue<uint8_t>(stream, record->coverings ? 1 : 0);
  if (!record->coverings) return;
  // In key order, so that the same chunk always gives the same bytes.
  std::vector<std::pair<uint32_t, FaceCoverings>> entries(record->coverings->begin(),
                                                          record->coverings->end());
  std::sort(entries.begin(), entries.end(),
            [](const std::pair<uint32_t, FaceCoverings>& a, const std::pair<uint32_t, FaceCoverings>& b) {
              return a.first < b.first;
            });
  writeValue<uint64_t>(stream, entries.size());
  for (const auto& entry : entries) {
    writeValue<uint32_t>(stream, entry.first);
    stream.write(entry.second.face, 6);
  }
}

bool readCompressedChunk(CompressedChunk* record, Orvel::stream& stream) {
  // Empties the record, freeing a map it owns, and marks the stream failed.
  auto fail = [&](const char* why) {
    errorPrinter.newLine() << "Damaged chunk record: " << why;
    record->image = CompressedBlob();
    record->sourceLight = CompressedBlob();
    record->blocks = CompressedBlob();
    if (record->ownsCoverings) delete record->coverings;
    record->coverings = nullptr;
    record->ownsCoverings = false;
    stream.markFailed();
    return false;
  };
  if (!readValue<int64_t>(stream, record->key)) return fail("truncated key");
  CompressedBlob* blobs[3] = {&record->image, &record->sourceLight, &record->blocks};
  const uint64_t limits[3] = {maxImageBlob, maxArrayBlob, maxArrayBlob};
  for (int i = 0; i < 3; ++i) {
    uint64_t length = 0;
    if (!readValue<uint64_t>(stream, length)) return fail("truncated length");
    // Each length is capped by the largest blob compressBlob can write. The image may not be
    // absent, because decompressChunk needs it.
    if (length > limits[i] || (i == 0 && length == 0)) return fail("impossible blob length");
    if (length == 0) continue;
    if (!stream.canReadBytes(size_t(length))) return fail("blob longer than the data left");
    blobs[i]->data.reset(new uint8_t[length]);
    blobs[i]->length = length;
    stream.read(blobs[i]->data.get(), size_t(length));
    if (stream.failed()) return fail("truncated blob");
  }
  uint8_t hasMap = 0;
  if (!readValue<uint8_t>(stream, hasMap)) return fail("truncated covering flag");
  if (hasMap > 1) return fail("bad covering flag");
  if (hasMap == 0) return true;
  uint64_t count = 0;
  if (!readValue<uint64_t>(stream, count)) return fail("truncated covering count");
  // Every cell key must be below chunkCells, so more entries than cells cannot be right. count
  // times the 10-byte entry must also be left in the stream before anything is reserved.
  if (count > uint64_t(chunkCells) || !stream.canReadBytes(size_t(count) * 10))
    return fail("impossible covering count");
  std::unique_ptr<CoveringMap> map(new CoveringMap());
  map->reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t key = 0;
    FaceCoverings faces;
    if (!readValue<uint32_t>(stream, key)) return fail("truncated covering entry");
    stream.read(faces.face, 6);
    if (stream.failed()) return fail("truncated covering entry");
    // A cell key that appears twice keeps the faces of its last entry.
    if (key >= uint32_t(chunkCells)) return fail("covering outside the chunk");
    (*map)[key] = faces;
  }
  // Only a fully read map reaches the record; on any failure above, the unique_ptr frees it.
  record->coverings = map.release();
  record->ownsCoverings = true;
  return true;
}

}  // namespace Quillmere
