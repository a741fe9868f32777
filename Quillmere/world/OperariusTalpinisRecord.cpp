// The worker's part of a world save: its compressed store and the chunks it holds uncompressed.
#include <algorithm>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/OperariusTalpinis.h"
#include "world/RecordBuffer.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Stores the value low byte first, as two's complement: -2 becomes FE FF FF FF FF FF FF FF.
void writeI64(Orvel::stream& s, int64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
  s.write(b, 8);
}

// Reads eight bytes low byte first, mirroring writeI64. It returns false without reading when
// fewer than eight bytes remain.
bool readI64(Orvel::stream& s, int64_t& v) {
  if (!s.canReadBytes(8)) return false;
  uint8_t b[8];
  s.read(b, 8);
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(b[i]) << (8 * i);
  v = int64_t(u);
  return !s.failed();
}

// The least a compressed chunk record can take in a stream: key, three lengths, a one-byte image
// and the covering flag. Counts are checked against it before anything is read.
constexpr uint64_t smallestRecord = 8 + 3 * 8 + 1 + 1;

}  // namespace

// Reports no size at all, with an error message; callers get 0 instead of a computed length.
size_t OperariusTalpinis::getSerializedSize() {
  errorPrinter.newLine()
      << "OperariusTalpinis will need greater safety precautions to use getSerializedSize()";
  return 0;
}

// Writes spilled records inline, because no later list is passed. The locks are taken in the same
// order as everywhere else: chunkMapLock, then storeLock.
void OperariusTalpinis::serializeData(Orvel::stream& stream) {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  writeRecord(stream);
}

// Builds the whole save in memory under the locks and writes it to the stream only after they are
// released. Spilled records are spliced in from the scratch file at that point.
bool OperariusTalpinis::saveWorldRecords(World& world, Orvel::stream& stream) {
  RecordBuffer copy;
  std::vector<SpilledPiece> spilled;
  {
    // Counted before blocking, so the worker's yieldToSave stops taking the locks. Once they are
    // held, the count drops and wake() lets the worker resume.
    ++savesWaiting;
    Orvel::ScopedLock worldGuard(world.lock);
    Orvel::ScopedLock mapGuard(chunkMapLock);
    Orvel::ScopedLock storeGuard(storeLock);
    --savesWaiting;
    wake();
    world.serializeData(copy);
    if (!copy.failed()) writeRecord(copy, &spilled);
    // The mapping covers the file as it is now, which holds every record listed.
    if (!spilled.empty()) spilledRecords.beginReading();
  }
  return writeSavedCopy(copy, spilled, stream);
}

// Interleaves the copy with spilled records at the offsets writeRecord noted. For pieces at 100
// and 250 in a 400-byte copy, it writes bytes 0–99, the first record, bytes 100–249, the second,
// then bytes 250–399.
bool OperariusTalpinis::writeSavedCopy(const RecordBuffer& copy, const std::vector<SpilledPiece>& spilled,
                                       Orvel::stream& stream) {
  if (copy.failed()) {
    spilledRecords.endReading();
    stream.markFailed();
    return false;
  }
  size_t done = 0;
  bool whole = true;
  for (const SpilledPiece& piece : spilled) {
    stream.write(copy.bytes.data() + done, piece.offset - done);
    done = piece.offset;
    // If a spilled record cannot be written, nothing after it is written.
    if (!spilledRecords.writePlace(piece.key, piece.place, stream)) {
      whole = false;
      break;
    }
  }
  if (whole) stream.write(copy.bytes.data() + done, copy.bytes.size() - done);
  spilledRecords.endReading();
  return !stream.failed();
}

// Writes two counts, then the stored records in key order, then every held chunk compressed. Given
// `later`, a spilled record's place is noted instead of its bytes being written.
void OperariusTalpinis::writeRecord(Orvel::stream& stream, std::vector<SpilledPiece>* later) {
  // Spilled records are listed without a record: their saved bytes are copied from the file.
  std::vector<std::pair<int64_t, const CompressedChunk*>> records;
  records.reserve(compressedChunkBuffer.size() + spilledRecords.size());
  for (const auto& entry : compressedChunkBuffer) records.emplace_back(entry.first, entry.second.get());
  for (int64_t key : spilledRecords.keys()) records.emplace_back(key, nullptr);
  // Key order makes the same store give the same bytes.
  std::sort(records.begin(), records.end(),
            [](const std::pair<int64_t, const CompressedChunk*>& a,
               const std::pair<int64_t, const CompressedChunk*>& b) { return a.first < b.first; });
  // Leaving chunks whose records are already stored have null slots; the rest are still saved
  // here, so no chunk is missed.
  std::vector<Chunk*> held;
  held.reserve(chunkMap.size() + leavingChunks.size());
  for (const auto& entry : chunkMap) held.push_back(entry.second);
  for (Chunk* c : leavingChunks)
    if (c) held.push_back(c);
  std::sort(held.begin(), held.end(), [](const Chunk* a, const Chunk* b) { return a->key < b->key; });

  writeI64(stream, int64_t(records.size()));
  writeI64(stream, int64_t(held.size()));
  // Inline writing keeps the scratch file open for reading across the whole loop, and each exit
  // closes it.
  if (!later) spilledRecords.beginReading();
  for (const auto& r : records) {
    if (r.second) {
      writeCompressedChunk(r.second, stream);
    } else if (later) {
      // The offset is the byte count before this record. Nothing is written for it into the copy.
      later->push_back({stream.bytesWritten(), r.first, spilledRecords.placeOf(r.first)});
    } else if (!spilledRecords.writeTo(r.first, stream)) {
      spilledRecords.endReading();
      return;
    }
  }
  if (!later) spilledRecords.endReading();
  // Compressed a batch at a time on every core at hand, and written in key order.
  const int threads = usableCores();
  const size_t batch = 4096;
  // Reused for each batch; reset() frees each compressed chunk once written. With 10000 held
  // chunks, the batches hold 4096, 4096 and 1808.
  std::vector<std::unique_ptr<CompressedChunk>> packed(std::min(batch, held.size()));
  for (size_t begin = 0; begin < held.size(); begin += batch) {
    const size_t count = std::min(batch, held.size() - begin);
    compressChunks(held.data() + begin, count, threads, packed.data());
    for (size_t i = 0; i < count; ++i) {
      if (!packed[i]) {
        // The record would be short of a chunk the counts promise; the save must not replace a
        // good file with it.
        errorPrinter.newLine() << "Chunk " << held[begin + i]->key
                               << " could not be compressed; the save is incomplete";
        stream.markFailed();
        return;
      }
      writeCompressedChunk(packed[i].get(), stream);
      packed[i].reset();
    }
  }
}

// Reads the two counts, checks them against the bytes left, and reads the records before the
// chunks, as writeRecord wrote them.
bool OperariusTalpinis::unserializeData(Orvel::stream& stream) {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  auto damaged = [&](const char* why) {
    errorPrinter.newLine() << "Damaged worker record: " << why;
    stream.markFailed();
    return false;
  };
  int64_t recordCount = 0, chunkCount = 0;
  if (!readI64(stream, recordCount) || !readI64(stream, chunkCount)) return damaged("truncated counts");
  if (recordCount < 0 || chunkCount < 0) return damaged("negative count");
  // Each record takes at least 34 bytes, so counts of 10 and 5 need 510 bytes left. The first test
  // catches a sum that wraps, and the second a product that would.
  const uint64_t total = uint64_t(recordCount) + uint64_t(chunkCount);
  if (total < uint64_t(recordCount) || total > uint64_t(SIZE_MAX) / smallestRecord ||
      !stream.canReadBytes(size_t(total * smallestRecord)))
    return damaged("more records announced than the data holds");

  for (int64_t i = 0; i < recordCount; ++i) {
    std::unique_ptr<CompressedChunk> record(new CompressedChunk());
    if (!readCompressedChunk(record.get(), stream)) return damaged("unreadable compressed record");
    // A record already held for the key wins; the one just read is freed.
    if (!hasRecord(record->key)) compressedChunkBuffer[record->key] = std::move(record);
  }
  World* w = targetWorld();
  std::vector<std::unique_ptr<CompressedChunk>> records;
  bool intact = true;
  // Stops at the first unreadable chunk record, and the failed entry is popped below.
  for (int64_t i = 0; i < chunkCount && intact; ++i) {
    records.emplace_back(new CompressedChunk());
    intact = readCompressedChunk(records.back().get(), stream);
  }
  // The chunks read intact before a damaged record are kept.
  if (!intact) records.pop_back();
  for (Chunk* c : decompressChunks(records, OperariusTalpinis::usableCores())) {
    // A chunk whose data does not unpack is left to be generated again; the stream is still in step.
    if (!c) continue;
    // Chunks the world already has are freed, so each key ends up with a single owner.
    if (w && w->findChunk(c->key)) {
      errorPrinter.newLine() << "Chunk " << c->key << " is saved twice; the world's copy is kept";
      delete c;
      continue;
    }
    // A chunk the worker already held under this key is freed and replaced.
    Chunk*& slot = chunkMap[c->key];
    delete slot;
    slot = c;
    loadedChunkSet.insert(c->key);
  }
  // Reports damage only after the intact chunks have been placed.
  if (!intact) return damaged("unreadable chunk record");
  return true;
}

}  // namespace Quillmere

namespace Quillmere {

void OperariusTalpinis::holdChunk(Chunk* chunk) {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  chunkMap[chunk->key] = chunk;
  loadedChunkSet.insert(chunk->key);
}

// The caller now owns every chunk taken. loadedChunkSet is left as it was.
std::unordered_map<int64_t, Chunk*> OperariusTalpinis::takeHeldChunks() {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  std::unordered_map<int64_t, Chunk*> taken;
  taken.swap(chunkMap);
  return taken;
}

// Frees held chunks and in-memory records. Spilled records are not touched.
void OperariusTalpinis::discardHeld() {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  for (auto& entry : chunkMap) delete entry.second;
  chunkMap.clear();
  compressedChunkBuffer.clear();
  loadedChunkSet.clear();
}

// Takes ownership; reset() frees any record already stored under the key.
void OperariusTalpinis::holdRecord(CompressedChunk* record) {
  Orvel::ScopedLock guard(storeLock);
  compressedChunkBuffer[record->key].reset(record);
}

void OperariusTalpinis::markLoaded(int64_t key) {
  Orvel::ScopedLock guard(storeLock);
  loadedChunkSet.insert(key);
}

// The record leaves memory only after all copies are put. If any put fails, it stays in the buffer
// and false is returned. With copies 0 it is erased without being written.
bool OperariusTalpinis::spillRecord(int64_t key, int copies) {
  Orvel::ScopedLock guard(storeLock);
  auto it = compressedChunkBuffer.find(key);
  if (it == compressedChunkBuffer.end() || !it->second) return false;
  for (int i = 0; i < copies; ++i)
    if (!spilledRecords.put(*it->second)) return false;
  compressedChunkBuffer.erase(it);
  return true;
}

void OperariusTalpinis::setSpillDirectory(const std::string& folder) {
  Orvel::ScopedLock guard(storeLock);
  spilledRecords.setDirectory(folder);
}

// Keeps a record only if it decompresses to a chunk with its own key. A null record counts as
// damaged.
int64_t OperariusTalpinis::dropDamagedRecords() {
  int64_t dropped = 0;
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  for (auto it = compressedChunkBuffer.begin(); it != compressedChunkBuffer.end();) {
    CompressedChunk* record = it->second.get();
    std::unique_ptr<Chunk> chunk(record ? decompressChunk(record) : nullptr);
    if (chunk && chunk->key == it->first) {
      // The trial took the record's covering map; it goes back.
      record->coverings = chunk->coverings.release();
      record->ownsCoverings = record->coverings != nullptr;
      ++it;
      continue;
    }
    ++dropped;
    it = compressedChunkBuffer.erase(it);
  }
  return dropped;
}

}  // namespace Quillmere
