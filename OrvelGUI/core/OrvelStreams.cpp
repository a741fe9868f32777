/*
 * Implements the binary stream interface over files and over memory blocks. Every read and write
 * first checks the stream's mode through `requireMode`, then records any shortfall in `hasFailed`
 * instead of throwing. `fstream` counts the bytes asked of it and reads through scratch memory;
 * `mstream` copies directly between the caller and a block bounded by `canReadBytes` and
 * `canWriteBytes`. `serializeString` and `unserializeString` build length-prefixed string records
 * on top of these streams, with text-stream variants that write a decimal length.
 */
#include "core/OrvelStreams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/Printer_t.h"

namespace {

// Reading or writing against a stream's mode is a programming error, not bad input: stop even in
// release builds, naming the place the way assert does.
void requireMode(bool holds, const char* function, const char* condition) {
  if (holds) return;
  // `abort` skips normal buffer flushing, so stdout is flushed first to keep output already
  // printed ahead of the message.
  std::fflush(stdout);
  std::fprintf(stderr, "OrvelGUI/OrvelStreams: %s: Assertion `%s' failed.\n", function, condition);
  std::abort();
}

bool mayWrite(int32_t mode) { return mode == Orvel::Write || mode == Orvel::ReadWrite; }
bool mayRead(int32_t mode) { return mode == Orvel::Read || mode == Orvel::ReadWrite; }

}  // namespace

namespace Orvel {

// Defaults for a stream that overrides nothing: any read or write is allowed, it is always valid
// and it counts no bytes.
bool stream::canReadBytes(size_t) { return true; }
bool stream::canWriteBytes(size_t) { return true; }
int32_t stream::writeMark() { return 0; }
int32_t stream::readMark() { return 0; }
bool stream::valid() { return true; }
size_t stream::bytesWritten() { return 0; }
size_t stream::bytesRead() { return 0; }
void stream::setMode(int32_t newMode) { mode = newMode; }

// The mode is ReadWrite whatever the open flags; `setMode` narrows it.
fstream::fstream(const std::string& path, std::ios::openmode flags) : stream(ReadWrite) {
  file.open(path, flags);
  // The length is cached only for input-only files; a file opened for output can change while the
  // stream holds it.
  if (file && (flags & std::ios::in) && !(flags & std::ios::out)) {
    file.seekg(0, std::ios::end);
    std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    // tellg answers -1 when it cannot tell, which leaves fixedLength at -1 so the length is
    // measured on each question.
    if (end >= 0 && file) fixedLength = end;
  }
  if (!file) hasFailed = true;
}

fstream::~fstream() = default;

void fstream::close() {
  if (file.is_open()) {
    file.close();
    if (file.fail()) hasFailed = true;
  }
}

void fstream::write(const void* bytes, size_t n) {
  requireMode(mayWrite(mode), "write", "mode == Write || mode == ReadWrite");
  // The count grows by the bytes asked for even when the write then fails or n is 0.
  writeCount += n;
  if (n == 0) return;
  if (!file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n))) hasFailed = true;
}

void fstream::read(void* bytes, size_t n) {
  requireMode(mayRead(mode), "read", "mode == Read || mode == ReadWrite");
  readCount += n;
  if (n == 0) return;
  // Bytes the file cannot supply must leave the caller's memory as it was, so a read goes through
  // scratch memory; a large read is first checked against the file's length so that the scratch
  // block is never bigger than the file.
  if (n > sizeof(smallScratch) && !canReadBytes(n)) {
    file.setstate(std::ios::failbit);
    hasFailed = true;
    return;
  }
  std::string largeScratch;
  char* scratch = smallScratch;
  if (n > sizeof(smallScratch)) {
    largeScratch.resize(n);
    scratch = &largeScratch[0];
  }
  file.read(scratch, static_cast<std::streamsize>(n));
  // On a short read the caller's memory is left as it was and only hasFailed records the
  // shortfall.
  if (file.gcount() != static_cast<std::streamsize>(n)) {
    hasFailed = true;
    return;
  }
  std::memcpy(bytes, scratch, n);
}

bool fstream::canReadBytes(size_t n) {
  if (!file || !mayRead(mode)) return false;
  std::streamoff position = file.tellg();
  if (position < 0) return false;
  std::streamoff end = fixedLength;
  // The length is measured by seeking to the end and back, restoring the read position the
  // question started from.
  if (end < 0) {
    file.seekg(0, std::ios::end);
    end = file.tellg();
    file.seekg(position, std::ios::beg);
    if (end < 0 || !file) return false;
  }
  // Checking position <= end first keeps the unsigned subtraction from wrapping.
  return position <= end && n <= static_cast<uint64_t>(end - position);
}

bool fstream::canWriteBytes(size_t) { return true; }
int32_t fstream::writeMark() { return 10; }
int32_t fstream::readMark() { return 10; }
bool fstream::valid() { return !file.fail() && !hasFailed; }
size_t fstream::bytesWritten() { return writeCount; }
size_t fstream::bytesRead() { return readCount; }

mstream::mstream(unsigned char* block, size_t size, int32_t mode)
    : stream(mode), writable(block), data(block), size(size), readPosition(block), writePosition(block) {}

// With writable and writePosition null, every write is refused and canWriteBytes always answers
// false.
mstream::mstream(const unsigned char* block, size_t size, int32_t mode)
    : stream(mode), writable(nullptr), data(block), size(size), readPosition(block), writePosition(nullptr) {}

void mstream::write(const void* bytes, size_t n) {
  requireMode(mayWrite(mode), "write", "mode == Write || mode == ReadWrite");
  // This refusal prints a note but leaves hasFailed unset.
  if (!writable) {
    std::cout << "\nAttempting to write to a read only memory stream";
    return;
  }
  if (!canWriteBytes(n)) {
    errorPrinter.newLine() << "Attempting to write past the end of a memory stream";
    hasFailed = true;
    return;
  }
  // A zero-byte write that passed the bounds check returns here without touching memory.
  if (n == 0) return;
  std::memcpy(writePosition, bytes, n);
  writePosition += n;
}

void mstream::read(void* bytes, size_t n) {
  requireMode(mayRead(mode), "read", "mode == Read || mode == ReadWrite");
  if (!canReadBytes(n)) {
    errorPrinter.newLine() << "Attempting to read past the end of a memory stream";
    hasFailed = true;
    return;
  }
  if (n == 0) return;
  std::memcpy(bytes, readPosition, n);
  readPosition += n;
}

bool mstream::canReadBytes(size_t n) {
  // The first half confirms the position lies inside the block, so the subtraction cannot wrap.
  // With size 16 and position 10, n may be at most 6.
  return static_cast<size_t>(readPosition - data) <= size &&
         n <= size - static_cast<size_t>(readPosition - data);
}

bool mstream::canWriteBytes(size_t n) {
  if (!writable) return false;
  size_t used = static_cast<size_t>(writePosition - writable);
  return used <= size && n <= size - used;
}

int32_t mstream::writeMark() { return 0; }
int32_t mstream::readMark() { return 0; }
bool mstream::valid() { return !hasFailed && canReadBytes(0) && canWriteBytes(0); }
size_t mstream::bytesWritten() { return writable ? static_cast<size_t>(writePosition - writable) : 0; }
size_t mstream::bytesRead() { return static_cast<size_t>(readPosition - data); }

}  // namespace Orvel

void serializeString(const std::string& text, Orvel::stream& stream) {
  uint64_t length = text.size();
  unsigned char bytes[8];
  // Writes the length byte by byte, lowest first, whatever the host's byte order: 300 becomes 2C
  // 01 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(length >> (8 * i));
  stream.write(bytes, 8);
  stream.write(text.data(), text.size());
}

bool unserializeString(std::string& text, Orvel::stream& stream) {
  text.clear();
  unsigned char bytes[8] = {};
  // Checking for room first means a record cut inside its length field reads nothing.
  if (!stream.canReadBytes(8)) {
    errorPrinter.newLine() << "String record cut short: no room for its length";
    stream.markFailed();
    return false;
  }
  stream.read(bytes, 8);
  uint64_t length = 0;
  for (int i = 0; i < 8; ++i) length |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  // hasFailed never clears, so a stream that failed at any earlier point also gives false here.
  if (stream.failed()) return false;
  // The announced length is checked against the bytes still available before `resize`, so a
  // damaged length never causes a huge allocation.
  if (length > SIZE_MAX || !stream.canReadBytes(static_cast<size_t>(length))) {
    errorPrinter.newLine() << "String record announces " << length << " bytes but the stream holds fewer";
    stream.markFailed();
    return false;
  }
  text.resize(static_cast<size_t>(length));
  // Skipped for length 0, where text has no characters to point at.
  if (length > 0) stream.read(&text[0], text.size());
  if (stream.failed()) {
    text.clear();
    return false;
  }
  return true;
}

size_t stringSerializedSize(const std::string& text) { return text.size() + 8; }

// "abc" is written as "3abc", with no separator between the length and the text.
void serializeString(const std::string& text, std::ostream& out) { out << text.size() << text; }

// Each character passes through operator>>, which skips whitespace before reading it.
bool unserializeString(std::string& text, std::istream& in) {
  text.clear();
  size_t length = 0;
  if (!(in >> length)) return false;
  // Grow as characters arrive rather than trusting the length up front.
  for (size_t i = 0; i < length; ++i) {
    char c;
    if (!(in >> c)) return false;
    text.push_back(c);
  }
  return true;
}
