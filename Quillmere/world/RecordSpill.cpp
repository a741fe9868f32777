/*
 * Serializes each chunk record in memory, appends it to a scratch file with pwrite, and keeps its
 * key and packed place in a linearly probed table whose size is a power of two. take and writeTo
 * look up the place by key, then read the bytes back with pread or copy them from the mapping that
 * beginReading makes over the file as long as it is at that moment. The file only grows, so a
 * replaced or taken record leaves its bytes behind. A failure to make or write the file sets
 * fileFailed, and put refuses every record after that.
 */
#include "world/RecordSpill.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/CompressedChunk.h"

namespace Quillmere {

namespace {

// Collects what a record writes, to go to the file in one piece.
class ByteCollector : public Orvel::stream {
 public:
  ByteCollector() : Orvel::stream(Orvel::ReadWrite) {}
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
  }
  void read(void*, size_t) override { markFailed(); }
  bool canReadBytes(size_t) override { return false; }
  size_t bytesWritten() override { return bytes.size(); }
  std::vector<uint8_t> bytes;
};

// Scrambles the key's bits so that slotOf, which keeps only the low bits, spreads nearby keys over
// different slots.
uint64_t mix(int64_t key) {
  uint64_t z = uint64_t(key) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

RecordSpill::~RecordSpill() {
  endReading();
  if (file) std::fclose(file);
}

void RecordSpill::beginReading() {
  // With fileEnd at 0 there is nothing to map. Only the bytes up to the current fileEnd are
  // mapped, so records put afterwards lie past mappedLength.
  if (mapped || !file || fileEnd == 0) return;
  void* m = mmap(nullptr, size_t(fileEnd), PROT_READ, MAP_SHARED, fileno(file), 0);
  if (m == MAP_FAILED) return;
  mapped = m;
  mappedLength = size_t(fileEnd);
}

void RecordSpill::endReading() {
  if (!mapped) return;
  munmap(mapped, mappedLength);
  mapped = nullptr;
  mappedLength = 0;
}

// The length sits in the low 24 bits and the offset above it: offset 100 and length 50 pack to 100
// << 24 | 50, and masking with 0xFFFFFF gives back 50.
size_t RecordSpill::lengthOf(uint64_t place) { return size_t(place & ((uint64_t(1) << lengthBits) - 1)); }

uint64_t RecordSpill::offsetOf(uint64_t place) { return place >> lengthBits; }

void RecordSpill::reportUnreadable(int64_t key) {
  errorPrinter.newLine() << "Chunk record " << key << " could not be read back from the scratch file";
}

// grow sizes the table at 1024 and then doubles it, so the mask keeps every slot in range.
size_t RecordSpill::slotOf(int64_t key) const { return size_t(mix(key)) & (table.size() - 1); }

size_t RecordSpill::find(int64_t key) const {
  if (table.empty()) return npos;
  // The loop ends because insert keeps at least a quarter of the slots empty, so every probe run
  // reaches one.
  for (size_t i = slotOf(key);; i = (i + 1) & (table.size() - 1)) {
    if (table[i].place == 0) return npos;
    if (table[i].key == key) return i;
  }
}

void RecordSpill::insert(int64_t key, uint64_t place) {
  // With 1024 slots, an insert made while 768 are held doubles the table to 2048 first. An empty
  // table grows to 1024 here.
  if ((count + 1) * 4 > table.size() * 3) grow();
  size_t i = slotOf(key);
  while (table[i].place != 0 && table[i].key != key) i = (i + 1) & (table.size() - 1);
  // Only a new key raises count. A key already held takes the new place, and its old bytes stay in
  // the file.
  if (table[i].place == 0) ++count;
  table[i] = {key, place};
}

void RecordSpill::grow() {
  // Each slot depends on the size through the mask, so every old entry is inserted again, and
  // those inserts rebuild count.
  std::vector<Entry> old(table.empty() ? 1024 : table.size() * 2, Entry{0, 0});
  old.swap(table);
  count = 0;
  for (const Entry& e : old)
    if (e.place != 0) insert(e.key, e.place);
}

// Linear probing without tombstones: later entries of the run move back into the gap when their
// home slot does not lie between the gap and them.
void RecordSpill::erase(size_t slot) {
  const size_t mask = table.size() - 1;
  size_t gap = slot;
  for (size_t i = (slot + 1) & mask; table[i].place != 0; i = (i + 1) & mask) {
    const size_t home = slotOf(table[i].key);
    // An entry stays when its home lies cyclically in (gap, i], since moving it in front of its
    // home would hide it from find. With gap 2, an entry at 4 whose home is 3 stays, while one
    // whose home is 2 moves into slot 2 and slot 4 becomes the gap.
    const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
    if (stays) continue;
    table[gap] = table[i];
    gap = i;
  }
  table[gap] = Entry{0, 0};
  --count;
}

bool RecordSpill::openFile() {
  int fd = -1;
#if defined(O_TMPFILE)
  // Any failure here falls through to tmpfile.
  if (!directory.empty()) fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd >= 0) file = fdopen(fd, "w+b");
  if (!file && fd >= 0) close(fd);
  if (!file) file = std::tmpfile();
  if (file) return true;
  errorPrinter.newLine() << "No scratch file for chunk records (" << std::strerror(errno)
                         << "); they stay in memory";
  // Later puts then return false without trying again.
  fileFailed = true;
  return false;
}

bool RecordSpill::put(const CompressedChunk& record) {
  if (fileFailed || (!file && !openFile())) return false;
  ByteCollector out;
  writeCompressedChunk(&record, out);
  const size_t length = out.bytes.size();
  // A length has to fit the 24 bits of a place, and a zero length could make the place 0, the mark
  // of an empty slot.
  if (length == 0 || length >= (size_t(1) << lengthBits)) return false;
  const int fd = fileno(file);
  size_t done = 0;
  while (done < length) {
    // fileEnd moves only after the whole record is written, so the bytes of a failed partial write
    // are overwritten by the next put.
    const ssize_t n = pwrite(fd, out.bytes.data() + done, length - done, off_t(fileEnd + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      errorPrinter.newLine() << "Chunk records cannot be written to the scratch file ("
                             << std::strerror(errno) << "); they stay in memory";
      fileFailed = true;
      return false;
    }
    done += size_t(n);
  }
  insert(record.key, (fileEnd << lengthBits) | length);
  fileEnd += length;
  return true;
}

bool RecordSpill::readPlace(uint64_t place, std::vector<uint8_t>& bytes) const {
  const size_t length = lengthOf(place);
  const uint64_t offset = offsetOf(place);
  bytes.resize(length);
  size_t done = 0;
  // End of file or an error stops the loop early, and the shortfall gives false.
  while (file && done < length) {
    const ssize_t n = pread(fileno(file), bytes.data() + done, length - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done == length;
}

std::unique_ptr<CompressedChunk> RecordSpill::take(int64_t key) {
  const size_t slot = find(key);
  if (slot == npos) return nullptr;
  const uint64_t place = table[slot].place;
  // The entry is erased before the read, so the key is forgotten even when the read fails.
  erase(slot);
  std::vector<uint8_t> bytes;
  std::unique_ptr<CompressedChunk> record(new CompressedChunk());
  if (readPlace(place, bytes)) {
    Orvel::mstream in(static_cast<const unsigned char*>(bytes.data()), bytes.size(), Orvel::Read);
    // The key check rejects bytes that decode but belong to another record.
    if (readCompressedChunk(record.get(), in) && record->key == key) return record;
  }
  reportUnreadable(key);
  return nullptr;
}

bool RecordSpill::writeTo(int64_t key, Orvel::stream& stream) const { return writePlace(key, placeOf(key), stream); }

uint64_t RecordSpill::placeOf(int64_t key) const {
  const size_t slot = find(key);
  return slot == npos ? 0 : table[slot].place;
}

bool RecordSpill::writePlace(int64_t key, uint64_t place, Orvel::stream& stream) const {
  if (place != 0 && mapped) {
    const size_t length = lengthOf(place);
    const uint64_t offset = offsetOf(place);
    // A record put after beginReading lies past the mapping and is read below instead.
    if (offset + length <= mappedLength) {
      stream.write(static_cast<const uint8_t*>(mapped) + offset, length);
      return true;
    }
  }
  std::vector<uint8_t> bytes;
  if (place == 0 || !readPlace(place, bytes)) {
    reportUnreadable(key);
    stream.markFailed();
    return false;
  }
  stream.write(bytes.data(), bytes.size());
  return true;
}

std::vector<int64_t> RecordSpill::keys() const {
  std::vector<int64_t> out;
  out.reserve(count);
  for (const Entry& e : table)
    if (e.place != 0) out.push_back(e.key);
  return out;
}

}  // namespace Quillmere
