// A world save file as the game writes and reads it: the floating origin, the World's record
// and the worker's record, one after the other. Reading builds the World and its worker and
// finds the chunk records that had to be given up (damaged, twice in the file), so that the
// game can tell the player; a refused file leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/Vertex.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

class OperariusTalpinis;
class World;

class WorldSaveFile {
 public:
  Vertex<3, int64_t> referenceBlock;
  Vertex<3, double> referenceDecimal;
  // Made by read: the World (the current World from then on) and its worker, not yet started.
  World* world = nullptr;
  OperariusTalpinis* worker = nullptr;
  size_t bytesRead = 0;
  // Chunk records of the file that were given up and will be generated afresh.
  int64_t lostChunks = 0;
  // Bytes after the worker's record, which this game never writes.
  size_t trailingBytes = 0;

  // The file has parts the world could not take in.
  bool hasDamagedParts() const { return lostChunks > 0 || trailingBytes > 0; }

  // Reads a whole save file and sets the physics world's origin from it. When a record is
  // refused (a "<!>" message says which) everything made so far is freed again with freeWorld
  // (with replacePhysics as given; unset, the physics world's owner replaces it) and the answer
  // is false.
  bool read(const unsigned char* data, size_t size, bool replacePhysics = true);

  // Why read would refuse a file holding this floating origin and the World's characters and
  // constructions where they stand; empty when it would take them.
  static std::string refusal(const Vertex<3, int64_t>& referenceBlock,
                             const Vertex<3, double>& referenceDecimal, const World& world);

  // Writes a save file: the origin, the World's record, then the worker's record, both copied
  // under the World lock and written once it is free again, printing its progress. A world that
  // read would refuse (refusal) is not written: a "<!>" message says why, the stream is marked
  // failed and the answer is the refusal; otherwise it is empty.
  static std::string write(Orvel::stream& stream, const Vertex<3, int64_t>& referenceBlock,
                    const Vertex<3, double>& referenceDecimal, World* world, OperariusTalpinis* worker);

  // Frees the current World with everything in it: the characters first (a grappling hook lets
  // go of its rope while the physics world still holds it), then the mechanisms unwired (a home
  // beacon or companion cube gives back its place), the constructions with their bodies, the
  // World, and last the physics world, replaced by a new one when replacePhysics is set. The
  // worker must have stopped, and whatever is to be kept saved: the World is marked discarded
  // first, so that the light sources going with it leave its light as it is.
  static void freeWorld(bool replacePhysics = true);
  // The same, but the physics world stays, still holding the bodies of the World's chunks: it
  // is for its owner to replace.
  static void freeWorldKeepingPhysics();
};

}  // namespace Quillmere
