/*
 * Exercises the Orvel memory and file streams and the string record written on them. Each stream
 * keeps its own write and read counters and answers `canWriteBytes`/`canReadBytes` from the room
 * left. A transfer that would overrun the block or the file is refused whole. A refusal prints a
 * message containing "<!>", copies nothing and leaves the stream failed and no longer valid. The
 * file tests build their files in a `ScratchFolder`, with the `readBytes`/`writeBytes` helpers
 * used to set up or check the bytes. The death tests show that moving data against the stream's
 * mode stops the program with the failed mode check as its message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "IoTestSupport.h"
#include "core/OrvelStreams.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Writing and reading move separately: after 10 bytes go into the 16-byte block, only 16 - 10 = 6
// bytes of room are left for writing, yet reading still starts at 0 with all 16 bytes available,
// and its first 4 bytes are the first 4 written.
TEST(MemoryStream, CountsAndRoomMoveIndependently) {
  unsigned char block[16] = {};
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  EXPECT_TRUE(s.canWriteBytes(16));
  EXPECT_FALSE(s.canWriteBytes(17));
  const unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  s.write(ten, 10);
  EXPECT_EQ(s.bytesWritten(), 10u);
  EXPECT_TRUE(s.canWriteBytes(6));
  EXPECT_FALSE(s.canWriteBytes(7));
  EXPECT_EQ(s.bytesRead(), 0u);
  EXPECT_TRUE(s.canReadBytes(16));
  unsigned char back[4] = {};
  s.read(back, 4);
  EXPECT_EQ(0, std::memcmp(back, ten, 4));
  EXPECT_EQ(s.bytesRead(), 4u);
  EXPECT_EQ(s.readMark(), 0);
  EXPECT_EQ(s.writeMark(), 0);
  EXPECT_TRUE(s.valid());
}

// The block is const, so the stream refuses every write, even one of zero bytes, and prints the
// message. Reading still works and the block keeps its contents.
TEST(MemoryStream, ReadOnlyBlockRefusesWritesButReads) {
  const unsigned char block[4] = {9, 8, 7, 6};
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  CaptureStdout();
  s.write("xy", 2);
  EXPECT_EQ(GetCapturedStdout(), "\nAttempting to write to a read only memory stream");
  EXPECT_EQ(s.bytesWritten(), 0u);
  EXPECT_FALSE(s.canWriteBytes(0));
  EXPECT_FALSE(s.valid());
  unsigned char back[4] = {};
  s.read(back, 4);
  EXPECT_EQ(0, std::memcmp(back, block, 4));
  EXPECT_EQ(block[0], 9);
}

// The first read takes 6 of the 8 bytes. The next read of 4 (6 + 4 = 10 > 8) and the write of 9 (>
// 8) are both refused as a whole, so out keeps 1 from the first read in out[0] and 0xEE in out[6],
// neither counter moves, and the block is unchanged.
TEST(MemoryStream, OverrunIsRefusedAndMarksTheStreamFailed) {
  unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  unsigned char out[12];
  std::memset(out, 0xEE, sizeof out);
  s.read(out, 6);
  CaptureStdout();
  s.read(out, 4);
  s.write(out, 9);
  std::string said = GetCapturedStdout();
  EXPECT_NE(said.find("<!>"), std::string::npos);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[6], 0xEE) << "nothing past the block is copied";
  EXPECT_EQ(s.bytesRead(), 6u);
  EXPECT_EQ(s.bytesWritten(), 0u);
  EXPECT_TRUE(s.failed());
  EXPECT_FALSE(s.valid());
  EXPECT_EQ(block[7], 8);
}

TEST(FileStream, WritesThenReadsBackWithCounters) {
  ScratchFolder folder;
  const std::string path = folder.file("a.bin");
  {
    Orvel::fstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    EXPECT_EQ(out.mode, Orvel::ReadWrite);
    EXPECT_EQ(out.writeMark(), 10);
    uint32_t value = 0x11223344;
    out.write(&value, 4);
    out.write("hi", 2);
    EXPECT_EQ(out.bytesWritten(), 6u);
    EXPECT_TRUE(out.valid());
  }
  // The uint32_t is written as its bytes in memory, so the expected 44 33 22 11 order holds on a
  // little-endian host.
  EXPECT_EQ(readBytes(path), (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11, 'h', 'i'}));
  Orvel::fstream in(path, std::ios::in | std::ios::binary);
  // Room to read comes from what is left of the 6-byte file: 6 at the start, then 6 - 4 = 2 after
  // the four-byte read.
  EXPECT_TRUE(in.canReadBytes(6));
  EXPECT_FALSE(in.canReadBytes(7));
  uint32_t value = 0;
  in.read(&value, 4);
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_TRUE(in.canReadBytes(2));
  EXPECT_FALSE(in.canReadBytes(3));
  EXPECT_EQ(in.bytesRead(), 4u);
}

// With 2 of the 3 bytes taken, a request for 8 more fails and copies nothing (rest stays 0xAB).
// The read counter still grows by the amount asked for, giving 2 + 8 = 10.
TEST(FileStream, ShortReadCountsWhatWasAskedAndFails) {
  ScratchFolder folder;
  const std::string path = folder.file("short.bin");
  writeBytes(path, {1, 2, 3});
  Orvel::fstream in(path, std::ios::in | std::ios::binary);
  unsigned char first[2] = {};
  in.read(first, 2);
  EXPECT_TRUE(in.valid());
  unsigned char rest[8];
  std::memset(rest, 0xAB, sizeof rest);
  in.read(rest, 8);
  EXPECT_EQ(in.bytesRead(), 10u);
  EXPECT_FALSE(in.valid());
  EXPECT_TRUE(in.failed());
  for (unsigned char c : rest) EXPECT_EQ(c, 0xAB);
}

// A request of 2^40 bytes against a 4-byte file must fail at once; dummy keeps 0x5A because
// nothing is copied.
TEST(FileStream, HugeReadOnSmallFileAllocatesNothingAndFails) {
  ScratchFolder folder;
  const std::string path = folder.file("tiny.bin");
  writeBytes(path, {1, 2, 3, 4});
  Orvel::fstream in(path, std::ios::in | std::ios::binary);
  unsigned char dummy = 0x5A;
  in.read(&dummy, size_t(1) << 40);
  EXPECT_TRUE(in.failed());
  EXPECT_FALSE(in.valid());
  EXPECT_EQ(dummy, 0x5A);
}

// A file that cannot be opened gives an invalid stream. A read from it leaves value at 77 but
// still adds sizeof value to the read counter.
TEST(FileStream, MissingFileIsInvalidAndReadsLeaveMemoryAlone) {
  ScratchFolder folder;
  Orvel::fstream in(folder.file("absent.bin"), std::ios::in | std::ios::binary);
  EXPECT_FALSE(in.valid());
  EXPECT_FALSE(in.canReadBytes(0));
  int value = 77;
  in.read(&value, sizeof value);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(in.bytesRead(), sizeof value);
}

// After writing 4 bytes to the empty file, switching to Read leaves the position at the end, so
// not even one byte counts as readable.
TEST(FileStream, ReadWriteFileAnswersRoomFromItsCurrentLength) {
  ScratchFolder folder;
  const std::string path = folder.file("rw.bin");
  writeBytes(path, {});
  Orvel::fstream s(path, std::ios::in | std::ios::out | std::ios::binary);
  s.write("abcd", 4);
  s.setMode(Orvel::Read);
  EXPECT_FALSE(s.canReadBytes(1)) << "the position stands at the end after the write";
}

using StreamDeathTest = testing::Test;

TEST(StreamDeathTest, DirectionAgainstTheModeStops) {
  // The "threadsafe" style runs each death statement in a fresh run of the test binary.
  // EXPECT_DEATH takes a regular expression, which is why the | in the expected assertion text is
  // escaped.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchFolder folder;
  const std::string path = folder.file("m.bin");
  writeBytes(path, {1, 2, 3, 4});
  EXPECT_DEATH(
      {
        Orvel::fstream s(path, std::ios::in | std::ios::out | std::ios::binary);
        s.setMode(Orvel::Read);
        s.write("x", 1);
      },
      "mode == Write \\|\\| mode == ReadWrite");
  EXPECT_DEATH(
      {
        unsigned char block[4];
        Orvel::mstream s(block, 4, Orvel::Write);
        s.read(block, 1);
      },
      "mode == Read \\|\\| mode == ReadWrite");
}

// A record is an 8-byte little-endian length followed by the raw characters. An empty string is 8
// zero bytes, and an embedded NUL survives because the length is stored, not found by scanning.
TEST(StringRecord, BytesOnTheStream) {
  struct Case {
    std::string text;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"abc", {3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {std::string("a\0b", 3), {3, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b'}},
  };
  for (const Case& c : cases) {
    unsigned char block[32] = {};
    Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
    serializeString(c.text, s);
    EXPECT_EQ(s.bytesWritten(), stringSerializedSize(c.text));
    EXPECT_EQ(std::vector<unsigned char>(block, block + s.bytesWritten()), c.bytes);
    std::string back = "previous contents";
    // Reading starts at 0 while the write position has moved on, so the same stream gives back the
    // record just written, and the old contents of back are replaced.
    EXPECT_TRUE(unserializeString(back, s));
    EXPECT_EQ(back, c.text);
    EXPECT_EQ(s.bytesRead(), c.bytes.size());
  }
}

// Each damaged record must be refused on a memory stream and on a file stream alike: the target
// string is cleared and the stream is failed. For the file, the output is captured only to keep it
// out of the test log.
TEST(StringRecord, LengthBeyondTheStreamIsRefusedBeforeAllocating) {
  // A length of 2^62 followed by three bytes: the reader must not try to make room for it.
  const std::vector<unsigned char> damaged = {0, 0, 0, 0, 0, 0, 0, 0x40, 'a', 'b', 'c'};
  // Claims 5 characters but carries only 2.
  const std::vector<unsigned char> cutShort = {5, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};
  // Only 3 of the 8 length bytes are present.
  const std::vector<unsigned char> noLength = {5, 0, 0};
  for (const auto& bytes : {damaged, cutShort, noLength}) {
    Orvel::mstream mem(bytes.data(), bytes.size(), Orvel::ReadWrite);
    std::string text = "old";
    CaptureStdout();
    EXPECT_FALSE(unserializeString(text, mem));
    EXPECT_NE(GetCapturedStdout().find("<!>"), std::string::npos);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(mem.failed());

    ScratchFolder folder;
    writeBytes(folder.file("s.bin"), bytes);
    Orvel::fstream file(folder.file("s.bin"), std::ios::in | std::ios::binary);
    text = "old";
    CaptureStdout();
    EXPECT_FALSE(unserializeString(text, file));
    GetCapturedStdout();
    EXPECT_EQ(text, "");
    EXPECT_TRUE(file.failed());
  }
}

// The text form writes the decimal length directly followed by the characters. "99ab" claims 99
// characters with only 2 present, so reading it fails.
TEST(StringRecord, TextFormRunsLengthIntoCharacters) {
  std::ostringstream out;
  serializeString("xyz", out);
  EXPECT_EQ(out.str(), "3xyz");
  std::istringstream in("3xyz");
  std::string back;
  EXPECT_TRUE(unserializeString(back, in));
  EXPECT_EQ(back, "xyz");
  std::istringstream lying("99ab");
  EXPECT_FALSE(unserializeString(back, lying));
}
