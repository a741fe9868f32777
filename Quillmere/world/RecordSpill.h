// Compressed chunk records the worker has moved out of memory. Each is appended, as the very bytes
// a save writes for it, to an unnamed scratch file (in the saves folder when one is given, on the
// disk that holds the saves rather than a temporary folder that may live in memory) that the
// system removes when the game ends, however it ends; memory keeps only where each record lies,
// sixteen bytes in an open-addressing table. A long journey leaves hundreds of thousands of
// records behind, nearly all of them only ever read again by a save, so they cost disk space
// instead of resident memory.
//
// The file is a cache of what the worker holds, never a save: a failed write leaves the record
// with the caller, and a record that cannot be read back is reported so that a save fails instead
// of writing a world short of it. Not thread-safe: the worker guards it with its storeLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Orvel {
class stream;
}

namespace Quillmere {

struct CompressedChunk;

class RecordSpill {
 public:
  RecordSpill() = default;
  ~RecordSpill();
  RecordSpill(const RecordSpill&) = delete;
  RecordSpill& operator=(const RecordSpill&) = delete;

  // Where the scratch file is to be made; the system's temporary folder when empty or when no
  // unnamed file can be made there. Only read before the first record goes in.
  void setDirectory(const std::string& path) { directory = path; }

  // Appends the record. False, with a message, when the file cannot be made or written (a full
  // disk); the caller then keeps the record in memory. A key already held is replaced.
  bool put(const CompressedChunk& record);
  bool contains(int64_t key) const { return find(key) != npos; }
  size_t size() const { return count; }
  // Reads the record back and forgets it. Null, with a message, when it cannot be read back;
  // it is forgotten all the same.
  std::unique_ptr<CompressedChunk> take(int64_t key);
  // Writes the record's saved bytes into the stream; false, with a message and the stream marked
  // failed, when they cannot be read back.
  bool writeTo(int64_t key, Orvel::stream& stream) const;
  // Where the record lies in the file; 0 when none is held. The file only grows, so the bytes at
  // a place stay as they are after the record is replaced or taken: writePlace may copy them
  // without the lock that guards the rest, by a thread that read the place under it.
  uint64_t placeOf(int64_t key) const;
  bool writePlace(int64_t key, uint64_t place, Orvel::stream& stream) const;
  // Maps the file while a save copies many records, so that each costs no system call; the
  // records are read one by one, as they are otherwise, when it cannot be mapped. Only the one
  // running save uses the mapping, so it may copy through it and end it without the lock.
  void beginReading();
  void endReading();
  // Every key held, in no particular order.
  std::vector<int64_t> keys() const;
  // The bytes the table takes in memory, and the bytes written to the file so far.
  size_t memoryBytes() const { return table.size() * sizeof(Entry); }
  uint64_t fileBytes() const { return fileEnd; }

 private:
  // place: the record's offset in the file << 24 | its length; 0 marks an empty slot (no
  // record is empty).
  struct Entry {
    int64_t key;
    uint64_t place;
  };
  static constexpr size_t npos = SIZE_MAX;
  static constexpr uint64_t lengthBits = 24;

  static size_t lengthOf(uint64_t place);
  static uint64_t offsetOf(uint64_t place);
  static void reportUnreadable(int64_t key);
  size_t find(int64_t key) const;
  size_t slotOf(int64_t key) const;
  void insert(int64_t key, uint64_t place);
  void erase(size_t slot);
  void grow();
  bool readPlace(uint64_t place, std::vector<uint8_t>& bytes) const;
  bool openFile();

  std::vector<Entry> table;
  size_t count = 0;
  std::string directory;
  std::FILE* file = nullptr;
  uint64_t fileEnd = 0;
  bool fileFailed = false;
  void* mapped = nullptr;
  size_t mappedLength = 0;
};

}  // namespace Quillmere
