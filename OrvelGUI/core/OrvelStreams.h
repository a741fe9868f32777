// Binary streams over files and memory that every saved or cached record goes through.
// Values travel as their raw little-endian bytes; the streams count the bytes asked of them
// so that the record layer can check each record against the size it announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

namespace Orvel {

// Which directions a stream allows. Stored as a 32-bit signed integer.
enum Mode : int32_t { Read = 0, Write = 1, ReadWrite = 2 };

class stream {
 public:
  explicit stream(int32_t mode = ReadWrite) : mode(mode) {}
  virtual ~stream() = default;

  virtual void write(const void* data, size_t bytes) = 0;
  virtual void read(void* data, size_t bytes) = 0;
  virtual bool canReadBytes(size_t n);
  virtual bool canWriteBytes(size_t n);
  virtual int32_t writeMark();
  virtual int32_t readMark();
  virtual bool valid();
  virtual size_t bytesWritten();
  virtual size_t bytesRead();
  virtual void setMode(int32_t newMode);

  // Set once a read or write could not be carried out in full (a short file, a full disk, a
  // refused overrun, or a record reader that met a length it could not trust). It never clears,
  // so a reader checks it once after a whole record instead of after every field.
  bool failed() const { return hasFailed; }
  void markFailed() { hasFailed = true; }

  int32_t mode;

 protected:
  bool hasFailed = false;
};

// A stream over a file. It owns the file and closes it when it goes.
class fstream : public stream {
 public:
  fstream(const std::string& path, std::ios::openmode flags);
  ~fstream() override;

  void write(const void* data, size_t bytes) override;
  void read(void* data, size_t bytes) override;
  // Unlike a memory stream, the answer comes from the file's remaining length, so that a length
  // field read from a damaged file can be checked before anything is allocated for it.
  bool canReadBytes(size_t n) override;
  bool canWriteBytes(size_t n) override;
  int32_t writeMark() override;
  int32_t readMark() override;
  bool valid() override;
  size_t bytesWritten() override;
  size_t bytesRead() override;

  void close();

 private:
  std::fstream file;
  uint64_t readCount = 0;
  uint64_t writeCount = 0;
  // Known length of a file opened for input only (it cannot grow under us); -1 when the length
  // has to be measured on each question.
  long long fixedLength = -1;
  char smallScratch[256];
};

// A stream over a block of memory that it does not own. The read and write positions move
// independently; neither ever leaves the block.
class mstream : public stream {
 public:
  mstream(unsigned char* block, size_t size, int32_t mode);
  // A read-only stream: writes are refused with a message.
  mstream(const unsigned char* block, size_t size, int32_t mode);

  void write(const void* data, size_t bytes) override;
  void read(void* data, size_t bytes) override;
  bool canReadBytes(size_t n) override;
  bool canWriteBytes(size_t n) override;
  int32_t writeMark() override;
  int32_t readMark() override;
  bool valid() override;
  size_t bytesWritten() override;
  size_t bytesRead() override;

 private:
  unsigned char* writable;
  const unsigned char* data;
  size_t size;
  const unsigned char* readPosition;
  unsigned char* writePosition;
};

}  // namespace Orvel

// A string in a record: its length as an unsigned 64-bit number, then its bytes, no terminator.
void serializeString(const std::string& text, Orvel::stream& stream);
// Replaces the text with the string read from the stream. A length that the stream cannot hold
// leaves the text empty, marks the stream failed, reports it and answers false.
bool unserializeString(std::string& text, Orvel::stream& stream);
size_t stringSerializedSize(const std::string& text);

// The same over standard text streams: the decimal length runs straight into the characters.
void serializeString(const std::string& text, std::ostream& out);
bool unserializeString(std::string& text, std::istream& in);
