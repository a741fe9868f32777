// The World's part of a world save: seed, chunks nearest the player first, mechanisms, chunk
// dimensions, characters and constructions, written raw without a resource header.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/WorldMechanism.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

namespace {

// Writes the bytes lowest first from the copied bits, so an int32_t of 1 goes out as 01 00 00 00;
// readRaw reassembles them in that order.
template <typename T>
void writeRaw(Orvel::stream& s, T value) {
  uint8_t b[sizeof(T)];
  uint64_t bits = 0;
  static_assert(sizeof(T) <= 8, "plain numbers only");
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = uint8_t(bits >> (8 * i));
  s.write(b, sizeof(T));
}

// Answers false, with value untouched, when fewer than sizeof(T) bytes remain or the read fails;
// callers then report a damaged record.
template <typename T>
bool readRaw(Orvel::stream& s, T& value) {
  if (!s.canReadBytes(sizeof(T))) return false;
  uint8_t b[sizeof(T)];
  s.read(b, sizeof(T));
  if (s.failed()) return false;
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(b[i]) << (8 * i);
  std::memcpy(&value, &bits, sizeof(T));
  return true;
}

// The least each entry can take in a stream, so that a count is checked against the bytes left
// before anything is made for it.
constexpr uint64_t smallestChunkRecord = 8 + 3 * 8 + 1 + 1;
// A mechanism entry opens with its 8-byte type code and a character entry with its 4-byte type.
constexpr uint64_t smallestMechanism = 8;
constexpr uint64_t smallestCharacter = 4;
constexpr uint64_t smallestConstruction = 8;

// The first test keeps count * each from overflowing: with each 8, a count of 2^62 exceeds
// SIZE_MAX / 8 and is refused before any multiplying.
bool countFits(Orvel::stream& s, uint64_t count, uint64_t each) {
  return count <= uint64_t(SIZE_MAX) / each && s.canReadBytes(size_t(count * each));
}

}  // namespace

// Sums chunkImageSize per present chunk, the header and fixed part, each mechanism's record size
// from the same source serializeData uses, and each character's record size, then logs the total
// in MB.
size_t World::getSerializedSize() {
  uint64_t size = 0;
  for (const Chunk* c : chunks)
    if (c) size += chunkImageSize;
  size += uint64_t(getHeaderSize()) + 24 + 8 + 32;
  // installed(), not use(): while the slot is empty the mechanisms' world parts size their own
  // records.
  WorldLinks::MechanismRecords* mechanismRecords = WorldLinks::mechanismRecords.installed();
  for (const auto& entry : mechanisms)
    if (entry.second)
      size += mechanismRecords ? mechanismRecords->mechanismRecordSize(entry.second)
                               : worldPart(entry.second)->getSerializedSize();
  // Physics is asked for only when there are characters to size.
  if (WorldLinks::Physics* physics = characters.empty() ? nullptr : WorldLinks::physics.use())
    for (Character* c : characters)
      if (c) size += physics->characterRecordSize(c);
  standardPrinter.newLine() << "World Serialized Size: " << float(double(size) / 1048576.0) << " MB";
  return size_t(size);
}

// Writes seed, compressed chunks nearest the player first, mechanisms by id, chunk dimensions,
// characters and constructions; a part that cannot be written is reported and marks the stream
// failed, but writing goes on to the end.
void World::serializeData(Orvel::stream& stream) {
  writeRaw<int64_t>(stream, seed);

  std::vector<std::pair<float, Chunk*>> order;
  double player[3] = {0, 0, 0};
  WorldLinks::Player* playerLink = WorldLinks::player.use();
  // Without a player every distance stays 0, and the stable sort keeps the chunks in slot order.
  const bool havePlayer = playerLink != nullptr && playerLink->playerWorldPosition(player);
  for (Chunk* c : chunks) {
    if (!c) continue;
    float distance = 0;
    if (havePlayer) {
      // Distance from the point 8, 8, 16 past the chunk's x, y, z to the player: a chunk at 0, 0,
      // 0 with the player at 8, 8, 16 gets 0.
      const float dx = float(c->x + 8) - float(player[0]), dy = float(c->y + 8) - float(player[1]),
                  dz = float(c->z + 16) - float(player[2]);
      distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    order.emplace_back(distance, c);
  }
  std::stable_sort(
      order.begin(), order.end(),
      [](const std::pair<float, Chunk*>& a, const std::pair<float, Chunk*>& b) { return a.first < b.first; });

  // Compress first, so the count written is the number of records that follow.
  std::vector<Chunk*> ordered;
  ordered.reserve(order.size());
  for (const auto& entry : order) ordered.push_back(entry.second);
  std::vector<std::unique_ptr<CompressedChunk>> compressed(ordered.size()), records;
  // compressed[i] belongs to ordered[i]; a null entry means that chunk could not be compressed.
  compressChunks(ordered.data(), ordered.size(), OperariusTalpinis::usableCores(), compressed.data());
  records.reserve(ordered.size());
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (!compressed[i]) {
      errorPrinter.newLine() << "Chunk " << ordered[i]->key
                             << " could not be compressed; the save is incomplete";
      stream.markFailed();
      // The chunk is dropped and the others are still written; the count below covers only those
      // kept.
      continue;
    }
    records.push_back(std::move(compressed[i]));
  }
  compressed.clear();
  writeRaw<int32_t>(stream, int32_t(records.size()));
  for (const auto& record : records) writeCompressedChunk(record.get(), stream);
  records.clear();

  // Id order, so that the same world always gives the same bytes.
  std::map<int64_t, Mechanism*> byId(mechanisms.begin(), mechanisms.end());
  WorldLinks::MechanismRecords* mechanismRecords = WorldLinks::mechanismRecords.installed();
  // Each entry is the type code then the record; a failed write leaves the count unchanged.
  writeRaw<uint64_t>(stream, byId.size());
  for (const auto& entry : byId) {
    writeRaw<int64_t>(stream, worldPart(entry.second)->type);
    // Without the link the world part writes its own record, with no answer to check.
    if (!mechanismRecords) {
      worldPart(entry.second)->serializeData(stream);
    } else if (!mechanismRecords->writeMechanism(entry.second, stream)) {
      errorPrinter.newLine() << "Mechanism " << entry.first << " could not write its record";
      stream.markFailed();
    }
  }

  writeRaw<int64_t>(stream, chunkDimensions.x);
  writeRaw<int64_t>(stream, chunkDimensions.y);
  writeRaw<int64_t>(stream, chunkDimensions.z);

  std::map<int64_t, Construction*> constructionsById(constructions.begin(), constructions.end());
  // Physics is asked for only when something needs it; without it each character and construction
  // is reported and the stream marked failed.
  WorldLinks::Physics* physics =
      characters.empty() && constructionsById.empty() ? nullptr : WorldLinks::physics.use();
  writeRaw<uint64_t>(stream, characters.size());
  for (Character* c : characters) {
    // Characters go out in list order, each a 4-byte type then its record; 0 is written without
    // physics.
    writeRaw<int32_t>(stream, physics ? physics->characterType(c) : 0);
    if (!physics || !physics->writeCharacter(c, stream)) {
      errorPrinter.newLine() << "A character could not write its record";
      stream.markFailed();
    }
  }

  writeRaw<uint64_t>(stream, constructionsById.size());
  for (const auto& entry : constructionsById) {
    if (!physics || !physics->writeConstruction(entry.second, stream)) {
      errorPrinter.newLine() << "Construction " << entry.first << " could not write its record";
      stream.markFailed();
    }
  }
}

// Reads the sections in serializeData's order; the first damaged part is reported, marks the
// stream failed and ends the load, keeping what came before. Chunks replace the old ones;
// mechanisms and constructions join the maps as they stand.
void World::unserializeData(Orvel::stream& stream) {
  auto damaged = [&](const char* why) {
    errorPrinter.newLine() << "Damaged world record: " << why;
    stream.markFailed();
  };

  if (!readRaw<int64_t>(stream, seed)) return damaged("truncated seed");
  int32_t chunkCount = 0;
  if (!readRaw<int32_t>(stream, chunkCount)) return damaged("truncated chunk count");
  standardPrinter.newLine() << "World::unserializeData() number of chunks: " << chunkCount;
  // A count must fit the bytes left at 34 each before anything is reserved, so 1000 chunks need
  // 34000 bytes; negative counts are refused.
  if (chunkCount < 0 || !countFits(stream, uint64_t(chunkCount), smallestChunkRecord))
    return damaged("more chunks announced than the data holds");

  // The slots are compact afterwards: a chunk whose data does not unpack is left for the worker
  // to generate again, and a key met twice keeps its first chunk.
  for (Chunk* c : chunks) delete c;
  // The old chunks are gone from here on; chunkIndex holds only what this load places.
  chunks.clear();
  chunkIndex.clear();
  chunks.reserve(size_t(chunkCount));
  std::vector<std::unique_ptr<CompressedChunk>> records;
  records.reserve(size_t(chunkCount));
  // All records are read before any is unpacked, so decompressChunks gets them at once; one
  // unreadable record ends the load before any chunk enters.
  for (int32_t i = 0; i < chunkCount; ++i) {
    records.emplace_back(new CompressedChunk());
    if (!readCompressedChunk(records.back().get(), stream)) return damaged("unreadable chunk record");
  }
  for (Chunk* c : decompressChunks(records, OperariusTalpinis::usableCores())) {
    if (!c) continue;
    if (chunkIndex.count(c->key)) {
      errorPrinter.newLine() << "Chunk " << c->key << " is saved twice; the first is kept";
      delete c;
      continue;
    }
    c->flags |= ChunkFlags::Rebuild;
    chunks.push_back(c);
    // The index is the position in the compact list: the third chunk kept gets 2, whatever was
    // skipped before it.
    chunkIndex[c->key] = chunks.size() - 1;
    ++chunkArrivals;
  }

  uint64_t mechanismCount = 0;
  if (!readRaw<uint64_t>(stream, mechanismCount)) return damaged("truncated mechanism count");
  if (!countFits(stream, mechanismCount, smallestMechanism))
    return damaged("more mechanisms announced than the data holds");
  // Starts at 1, so nextMechanismId is at least 2; ids 3 and 9 give 10.
  int64_t largestMechanism = 1;
  for (uint64_t i = 0; i < mechanismCount; ++i) {
    int64_t type = 0;
    if (!readRaw<int64_t>(stream, type)) return damaged("truncated mechanism type");
    // An empty slot is no fault here: readMechanismRecord reads the same record.
    WorldLinks::MechanismRecords* mechanismRecords = WorldLinks::mechanismRecords.installed();
    Mechanism* read = mechanismRecords ? mechanismRecords->readMechanism(type, stream)
                                       : readMechanismRecord(type, stream);
    WorldMechanism* m = worldPart(read);
    // A mechanism that is refused must not take another one's entry with it when it goes.
    auto refuse = [&](const char* why) {
      if (m) m->id = 0;
      delete m;
      damaged(why);
    };
    // A mechanism given back from a stream that was left failed is refused too.
    if (!m || stream.failed()) return refuse("unreadable mechanism record");
    if (m->id <= 0) return refuse("mechanism without a valid id");
    auto known = mechanisms.find(m->id);
    // Only a different mechanism under an id already held is a repeat; the same pointer is
    // accepted.
    if (known != mechanisms.end() && known->second != read) return refuse("mechanism id saved twice");
    mechanisms[m->id] = read;
    // Only a mechanism of no construction gets its own body here.
    if (m->constructionId == 0)
      if (WorldLinks::Physics* physics = WorldLinks::physics.use()) physics->addMechanismBody(read);
    largestMechanism = std::max(largestMechanism, m->id);
  }
  nextMechanismId = largestMechanism + 1;

  if (!readRaw<int64_t>(stream, chunkDimensions.x) || !readRaw<int64_t>(stream, chunkDimensions.y) ||
      !readRaw<int64_t>(stream, chunkDimensions.z))
    return damaged("truncated chunk dimensions");
  // Chunk dimensions other than the built-in ones are refused, after the chunks and mechanisms
  // have already been taken in.
  if (chunkDimensions != Coord3{chunkSizeX, chunkSizeY, chunkSizeZ}) return damaged("wrong chunk dimensions");

  uint64_t characterCount = 0;
  if (!readRaw<uint64_t>(stream, characterCount)) return damaged("truncated character count");
  if (!countFits(stream, characterCount, smallestCharacter))
    return damaged("more characters announced than the data holds");
  for (uint64_t i = 0; i < characterCount; ++i) {
    int32_t type = 0;
    if (!readRaw<int32_t>(stream, type)) return damaged("truncated character type");
    WorldLinks::Physics* physics = WorldLinks::physics.use();
    // Without physics nothing can read a character, so any saved character ends the load.
    Character* c = physics ? physics->readCharacter(type, stream) : nullptr;
    if (!c || stream.failed()) return damaged("unreadable character record");
    addCharacter(c);
  }

  uint64_t constructionCount = 0;
  if (!readRaw<uint64_t>(stream, constructionCount)) return damaged("truncated construction count");
  if (!countFits(stream, constructionCount, smallestConstruction))
    return damaged("more constructions announced than the data holds");
  // Starts at 0, so no constructions give nextConstructionId 1; ids 4 and 7 give 8.
  int64_t largestConstruction = 0;
  for (uint64_t i = 0; i < constructionCount; ++i) {
    int64_t id = 0;
    WorldLinks::Physics* physics = WorldLinks::physics.use();
    Construction* c = physics ? physics->readConstruction(stream, &id) : nullptr;
    if (!c || stream.failed()) return damaged("unreadable construction record");
    // A refused construction stays with the physics world that took it in, which frees it.
    if (id <= 0) return damaged("construction without a valid id");
    // A construction enters the World itself while it reads its record: only another one under
    // the same id is a repeat.
    auto known = constructions.find(id);
    if (known != constructions.end() && known->second != c) return damaged("construction id saved twice");
    constructions[id] = c;
    largestConstruction = std::max(largestConstruction, id);
  }
  nextConstructionId = largestConstruction + 1;
}

}  // namespace Quillmere
