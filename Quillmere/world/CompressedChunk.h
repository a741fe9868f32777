// The compressed form of a chunk: zlib streams of its 8816-byte image, its source light and its
// blocks, plus its covering map. Chunks that leave the player's surroundings and every chunk of
// a saved world take this form; the image layout and the stream format are part of save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/Chunk.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

constexpr size_t chunkImageSize = 8816;

// One zlib stream in memory; absent when it has no bytes.
struct CompressedBlob {
  std::unique_ptr<uint8_t[]> data;
  uint64_t length = 0;
  bool present() const { return length != 0; }
};

struct CompressedChunk {
  CompressedChunk() = default;
  CompressedChunk(const CompressedChunk&) = delete;
  CompressedChunk& operator=(const CompressedChunk&) = delete;
  ~CompressedChunk();

  // Gives the covering map to its new holder (the record no longer frees it).
  CoveringMap* releaseCoverings();

  int64_t key = 0;
  CompressedBlob image;
  CompressedBlob sourceLight;
  CompressedBlob blocks;
  // Either borrowed from a chunk that stays in the world, or held by the record (taken from a
  // chunk that is being freed, or read from a stream) until a restored chunk takes it over.
  CoveringMap* coverings = nullptr;
  bool ownsCoverings = false;
};

// zlib at level 6. Both report a failure on the error printer and answer false.
bool compressBlob(CompressedBlob& blob, const void* data, size_t size);
bool uncompressBlob(const CompressedBlob& blob, void* destination, size_t size);

// The chunk's image, little-endian, with zeros in the padding and pointer slots.
void writeChunkImage(const Chunk& chunk, uint8_t* image);
// Fills the chunk's fields from an image; the array and map pointers are left alone.
void readChunkImage(Chunk& chunk, const uint8_t* image);

// With takeCoverings the record takes the chunk's covering map. Null when compression failed:
// the chunk is then left as it was (its map included), so nothing is lost.
CompressedChunk* compressChunk(Chunk* chunk, bool takeCoverings);
// compressChunk(chunk, false) for `count` chunks on up to `threads` threads, the calling one
// among them: records[i] gets the record of chunks[i], null where it could not be compressed.
// A save of a whole world compresses a few hundred thousand chunks, which one thread takes
// seconds over. The chunks are only read; nothing may write them meanwhile.
void compressChunks(Chunk* const* chunks, size_t count, int threads,
                    std::unique_ptr<CompressedChunk>* records);
// A new chunk with the record's covering map handed over; null, with a message, when the record
// is damaged (the caller can then generate the chunk afresh). The record is not freed.
Chunk* decompressChunk(CompressedChunk* record);

// decompressChunk of every record, result i for record i, shared among up to `threads` threads
// when there are many: a save's thousands of chunks would otherwise keep the load waiting on one
// core.
std::vector<Chunk*> decompressChunks(const std::vector<std::unique_ptr<CompressedChunk>>& records,
                                     int threads);

void writeCompressedChunk(const CompressedChunk* record, Orvel::stream& stream);
// Fills an empty record. A record whose lengths or counts cannot be right, or that the stream
// cannot hold, is reported and answers false; the record is then left empty.
bool readCompressedChunk(CompressedChunk* record, Orvel::stream& stream);

}  // namespace Quillmere
