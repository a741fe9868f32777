/*
 * Tests for the record base class. These cover the 16-byte header, the frame checks that compare
 * the bytes written or read with getSerializedSize(), and the registry of live records. They also
 * cover the compressed form: two little-endian 64-bit lengths followed by a zlib level-6 stream.
 * Sample writes a record the same way a real subclass does: beginWrite, writeHeader, fields,
 * endWrite. It can leave out bytes on purpose so that the size check fires. Outer nests a Sample
 * inside its own frame. Sized fixes the declared size so header and endRead behaviour can be
 * checked without any fields. Error text is captured through PrinterCapture on errorPrinter and
 * compared or searched as substrings.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "IoTestSupport.h"
#include "core/ResourceWrapper.h"

namespace {

// A record with a number, a text and a counted array, written the way every record of the
// program is: header, fields, size check.
class Sample : public ResourceWrapper {
 public:
  // Payload fields written in this order: 4-byte int, string, 8-byte count, then two bytes per
  // value.
  int32_t number = 0;
  std::string name;
  std::vector<uint16_t> values;
  // Bytes the writer leaves out, to provoke the size check.
  size_t shortBy = 0;

  // Fixed type and version that writeHeader stores; HeaderBytes reads back the same type 8 and
  // version 0.11f.
  float getVersion() override { return 0.11f; }
  int32_t getResourceType() override { return 8; }
  size_t getSerializedSize() override {
    // Header, int, string, count, array. With makeSample's 300 values the array alone is 600
    // bytes, so the total is 16 + 4 + the string's size + 8 + 600.
    return getHeaderSize() + 4 + stringSerializedSize(name) + 8 + 2 * values.size();
  }
  void serializeData(Orvel::stream& s) override {
    beginWrite(s);
    writeHeader(s);
    Orvel::writeI32(s, number);
    serializeString(name, s);
    Orvel::writeU64(s, values.size());
    // std::min keeps the subtraction from wrapping when shortBy exceeds the array. For example,
    // 300 values with shortBy 4 write 596 bytes, so endWrite sees 4 bytes fewer than
    // getSerializedSize().
    size_t bytes = 2 * values.size() - std::min(shortBy, 2 * values.size());
    s.write(values.data(), bytes);
    endWrite(s);
  }
  void unserializeData(Orvel::stream& s) override {
    beginRead(s);
    readHeaderInfo(s);
    number = Orvel::readI32(s);
    unserializeString(name, s);
    uint64_t count = Orvel::readU64(s);
    values.clear();
    // The SIZE_MAX / 2 bound keeps 2 * count from overflowing, and canReadBytes is asked before
    // resize. A damaged count therefore fails the stream instead of allocating for it.
    if (!s.failed() && count <= SIZE_MAX / 2 && s.canReadBytes(2 * count)) {
      values.resize(count);
      s.read(values.data(), 2 * count);
    } else {
      s.markFailed();
    }
    endRead(s);
  }
};

// Fills a record with a negative number, a short name and 300 values cycling through 0..16.
Sample makeSample() {
  Sample sample;
  sample.number = -7;
  sample.name = "granite";
  for (uint16_t i = 0; i < 300; ++i) sample.values.push_back(i % 17);
  return sample;
}

// A record that holds another inside its own frame.
class Outer : public ResourceWrapper {
 public:
  // Built already filled, so Outer's size and bytes depend on makeSample's content.
  Sample inner = makeSample();
  // The outer frame declares its own header plus the inner record's full declared size, so each
  // level checks its own total.
  size_t getSerializedSize() override { return getHeaderSize() + inner.getSerializedSize(); }
  void serializeData(Orvel::stream& s) override {
    beginWrite(s);
    writeHeader(s);
    inner.serializeData(s);
    endWrite(s);
  }
  void unserializeData(Orvel::stream& s) override {
    beginRead(s);
    readHeaderInfo(s);
    inner.unserializeData(s);
    endRead(s);
  }
};

// Defines no serializeData or unserializeData. It only declares a settable size, which the header
// and endRead tests rely on.
class Sized : public ResourceWrapper {
 public:
  size_t size = 100;
  float getVersion() override { return 0.11f; }
  int32_t getResourceType() override { return 8; }
  size_t getSerializedSize() override { return size; }
};

std::vector<unsigned char> compressedBytes(Sample& sample) {
  // The buffer is sized generously at twice the record plus 64 bytes. It is trimmed to the
  // reported length afterwards.
  std::vector<unsigned char> block(sample.getSerializedSize() * 2 + 64);
  Orvel::mstream s(block.data(), block.size(), Orvel::ReadWrite);
  size_t written = 0;
  EXPECT_TRUE(sample.serializeCompressed(s, &written));
  // The count reported through the out-parameter must match what the stream itself saw written.
  EXPECT_EQ(written, s.bytesWritten());
  block.resize(written);
  return block;
}

}  // namespace

TEST(ResourceWrapper, HeaderBytes) {
  Sized skeleton;
  unsigned char block[16];
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  skeleton.writeHeader(s);
  // Reading these same bytes back with readHeader below yields size 100, type 8 and version 0.11f.
  const unsigned char expected[16] = {0x64, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0xAE, 0x47, 0xE1, 0x3D};
  EXPECT_EQ(0, std::memcmp(block, expected, 16));

  ResourceWrapper base;
  // The base class answers with sentinel values: type -1, version 0 and an unlimited size.
  EXPECT_EQ(base.getHeaderSize(), 16);
  EXPECT_EQ(base.getResourceType(), -1);
  EXPECT_EQ(base.getVersion(), 0.0f);
  EXPECT_EQ(base.getSerializedSize(), SIZE_MAX);

  Orvel::mstream in(block, sizeof block, Orvel::ReadWrite);
  uint64_t size = 0;
  int32_t type = 0;
  float version = 0;
  EXPECT_TRUE(base.readHeader(in, &size, &type, &version));
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(type, 8);
  EXPECT_EQ(version, 0.11f);

  Orvel::mstream skip(block, sizeof block, Orvel::ReadWrite);
  float onlyVersion = 0;
  // Null out-pointers skip storing a field, but the whole 16-byte header is still consumed, as
  // both bytesRead checks show.
  EXPECT_TRUE(base.readHeaderInfo(skip, nullptr, nullptr, &onlyVersion));
  EXPECT_EQ(onlyVersion, 0.11f);
  EXPECT_EQ(skip.bytesRead(), 16u);
  Orvel::mstream none(block, sizeof block, Orvel::ReadWrite);
  EXPECT_TRUE(base.readHeaderInfo(none));
  EXPECT_EQ(none.bytesRead(), 16u);
}

TEST(ResourceWrapper, RecordRoundTripsWithoutMessages) {
  Sample sample = makeSample();
  std::vector<unsigned char> block(sample.getSerializedSize());
  Orvel::mstream s(block.data(), block.size(), Orvel::ReadWrite);
  PrinterCapture err(errorPrinter);
  sample.serializeData(s);
  // serializeData leaves the stream in write mode and unserializeData leaves it in read mode. That
  // is why one ReadWrite buffer can be written and then read back.
  EXPECT_EQ(s.mode, Orvel::Write);
  EXPECT_EQ(s.bytesWritten(), block.size());
  Sample back;
  back.unserializeData(s);
  EXPECT_EQ(s.mode, Orvel::Read);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(back.number, -7);
  EXPECT_EQ(back.name, "granite");
  EXPECT_EQ(back.values, sample.values);
}

TEST(ResourceWrapper, SizeMismatchIsReportedOnce) {
  Sample sample = makeSample();
  sample.shortBy = 4;
  std::vector<unsigned char> block(sample.getSerializedSize());
  Orvel::mstream s(block.data(), block.size(), Orvel::ReadWrite);
  PrinterCapture err(errorPrinter);
  sample.serializeData(s);
  // Only one message is expected, carrying the declared and the actual byte counts.
  const std::string expected = "\n<!>Writing stream expected <!><!>" +
                               std::to_string(sample.getSerializedSize()) +
                               "<!><!> bytes but instead wrote <!><!>" +
                               std::to_string(sample.getSerializedSize() - 4) + "<!><!> bytes.<!>";
  EXPECT_EQ(err.text(), expected);
}

TEST(ResourceWrapper, NestedRecordsAreCheckedAtEachLevel) {
  Outer outer;
  std::vector<unsigned char> block(outer.getSerializedSize());
  Orvel::mstream s(block.data(), block.size(), Orvel::ReadWrite);
  {
    PrinterCapture err(errorPrinter);
    outer.serializeData(s);
    EXPECT_EQ(err.text(), "");
  }
  // The inner record writes 2 bytes short, so the inner frame and the outer frame each report
  // their own mismatch.
  outer.inner.shortBy = 2;
  std::vector<unsigned char> again(outer.getSerializedSize());
  Orvel::mstream t(again.data(), again.size(), Orvel::ReadWrite);
  PrinterCapture err(errorPrinter);
  outer.serializeData(t);
  EXPECT_NE(err.text().find("expected <!><!>" + std::to_string(outer.inner.getSerializedSize())),
            std::string::npos);
  EXPECT_NE(err.text().find("expected <!><!>" + std::to_string(outer.getSerializedSize())),
            std::string::npos);
}

TEST(ResourceWrapper, BaseRecordSaysItIsNotDefined) {
  ResourceWrapper base;
  unsigned char block[8] = {};
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  PrinterCapture err(errorPrinter);
  base.serializeData(s);
  base.unserializeData(s);
  EXPECT_EQ(err.text(),
            "\n<!>serializeData() not defined for this subclass<!>"
            "\n<!>unserializeData() not defined for this subclass<!>");
  // The base methods print their message but move no bytes. serializeCompressed then fails and
  // resets the out count to 0 from 99.
  EXPECT_EQ(s.bytesWritten(), 0u);
  EXPECT_EQ(s.bytesRead(), 0u);
  size_t written = 99;
  EXPECT_FALSE(base.serializeCompressed(s, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(s.bytesWritten(), 0u);
}

TEST(ResourceWrapper, LiveSetFollowsLifetimes) {
  size_t before = ResourceWrapper::liveCount();
  const ResourceWrapper* address;
  {
    Sample a;
    // A copy registers itself as well, so two records add two to the count and both leave it on
    // scope exit.
    Sample b = a;
    address = &b;
    EXPECT_EQ(ResourceWrapper::liveCount(), before + 2);
    EXPECT_TRUE(ResourceWrapper::isLive(&a));
    EXPECT_TRUE(ResourceWrapper::isLive(&b));
  }
  EXPECT_EQ(ResourceWrapper::liveCount(), before);
  // Only the address is compared here; the object behind it no longer exists.
  EXPECT_FALSE(ResourceWrapper::isLive(address));
}

TEST(CompressedRecord, LayoutIsZlibLevelSix) {
  Sample sample = makeSample();
  std::vector<unsigned char> plain(sample.getSerializedSize());
  Orvel::mstream p(plain.data(), plain.size(), Orvel::ReadWrite);
  sample.serializeData(p);
  std::vector<unsigned char> expected(compressBound(plain.size()));
  uLongf expectedSize = expected.size();
  // Builds the expected payload independently with zlib at level 6 from the same plain bytes.
  ASSERT_EQ(compress2(expected.data(), &expectedSize, plain.data(), plain.size(), 6), Z_OK);

  std::vector<unsigned char> bytes = compressedBytes(sample);
  // The compressed form is a 16-byte prefix followed by exactly zlib's output.
  ASSERT_EQ(bytes.size(), 16 + expectedSize);
  Orvel::mstream s(bytes.data(), bytes.size(), Orvel::ReadWrite);
  EXPECT_EQ(Orvel::readU64(s), expectedSize);
  EXPECT_EQ(Orvel::readU64(s), plain.size());
  EXPECT_EQ(0, std::memcmp(bytes.data() + 16, expected.data(), expectedSize));
}

TEST(CompressedRecord, RoundTripsThroughAFile) {
  ScratchFolder folder;
  const std::string path = folder.file("cache.fuc");
  Sample sample = makeSample();
  size_t written = 0;
  {
    Orvel::fstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    EXPECT_TRUE(sample.serializeCompressed(out, &written));
  }
  // The file holds exactly the bytes serializeCompressed reported writing.
  EXPECT_EQ(readBytes(path).size(), written);
  Orvel::fstream in(path, std::ios::in | std::ios::binary);
  Sample back;
  PrinterCapture err(errorPrinter);
  EXPECT_TRUE(back.unserializeCompressed(in));
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(back.name, "granite");
  EXPECT_EQ(back.values, sample.values);
}

TEST(CompressedRecord, DamagedInputIsRefusedAndLeavesTheObjectAlone) {
  Sample sample = makeSample();
  const std::vector<unsigned char> good = compressedBytes(sample);
  // Returns a copy of the good bytes with the two 64-bit lengths rewritten little-endian, so each
  // case damages only one length.
  auto withSizes = [&](uint64_t packed, uint64_t unpacked) {
    std::vector<unsigned char> bytes = good;
    for (int i = 0; i < 8; ++i) {
      bytes[i] = static_cast<unsigned char>(packed >> (8 * i));
      bytes[8 + i] = static_cast<unsigned char>(unpacked >> (8 * i));
    }
    return bytes;
  };
  // The genuine lengths: everything after the 16-byte prefix, and the record's declared size.
  const uint64_t packed = good.size() - 16;
  const uint64_t unpacked = sample.getSerializedSize();
  std::vector<unsigned char> corrupted = good;
  // Flips every third byte from offset 24 onward, leaving the lengths intact so that only zlib can
  // detect the damage.
  for (size_t i = 24; i < corrupted.size(); i += 3) corrupted[i] ^= 0x5A;

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  // Each case pairs damaged bytes with a fragment of the error text it must produce.
  const Case cases[] = {
      {"empty", {}, "cut short"},
      {"only a length", std::vector<unsigned char>(good.begin(), good.begin() + 8), "cut short"},
      {"cut in the data", std::vector<unsigned char>(good.begin(), good.end() - 5), "stream holds fewer"},
      {"huge compressed length", withSizes(uint64_t(1) << 60, unpacked), "stream holds fewer"},
      {"huge record length", withSizes(packed, uint64_t(1) << 50), "cannot hold a record"},
      {"record length too large", withSizes(packed, unpacked + 10), "corrupted data"},
      {"record length too small", withSizes(packed, unpacked - 10), "insufficient buffer size"},
      {"corrupted data", corrupted, "Uncompression failed"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs from memory and from a file, so both stream kinds must refuse it the same
    // way.
    for (bool viaFile : {false, true}) {
      Sample target;
      target.name = "untouched";
      PrinterCapture err(errorPrinter);
      bool ok;
      if (viaFile) {
        writeBytes(folder.file("bad.fuc"), c.bytes);
        Orvel::fstream in(folder.file("bad.fuc"), std::ios::in | std::ios::binary);
        ok = target.unserializeCompressed(in);
      } else {
        Orvel::mstream in(c.bytes.data(), c.bytes.size(), Orvel::ReadWrite);
        ok = target.unserializeCompressed(in);
      }
      EXPECT_FALSE(ok);
      EXPECT_NE(err.text().find(c.message), std::string::npos) << err.text();
      // A refused input must not change the target; its name stays as set before the read.
      EXPECT_EQ(target.name, "untouched");
    }
  }
}

namespace {

// Answers as a file stream over a sparse file of the given length does: every length up to the end
// can be read, and all but the first bytes are zeros that take no room on disk.
class SparseFile : public Orvel::stream {
 public:
  // Serves the first bytes from head and zeros after them, up to length.
  SparseFile(uint64_t length, std::vector<unsigned char> head) : length(length), head(std::move(head)) {}
  // Writing always fails; this stream only reads.
  void write(const void*, size_t) override { hasFailed = true; }
  void read(void* data, size_t n) override {
    if (!canReadBytes(n)) {
      hasFailed = true;
      return;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    for (size_t i = 0; i < n; ++i, ++position) bytes[i] = position < head.size() ? head[position] : 0;
  }
  // Any length up to the remaining bytes counts as readable, so a huge declared size passes this
  // check alone.
  bool canReadBytes(size_t n) override { return n <= length - position; }
  size_t bytesRead() override { return position; }

 private:
  uint64_t length;
  uint64_t position = 0;
  std::vector<unsigned char> head;
};

}  // namespace

// A cache file of 200 GB whose header claims a compressed record filling it (a sparse file, or a
// damaged length in a file that really is that long) is refused before anything is allocated.
TEST(CompressedRecord, RecordsLargerThanAnyTheProgramWritesAreRefused) {
  // 200 GiB. Each case below puts one length just above 2^30 or near the whole file.
  const uint64_t fileLength = uint64_t(200) << 30;
  struct Case {
    uint64_t packed, unpacked;
  };
  const Case cases[] = {
      {fileLength - 16, fileLength - 16},
      {(uint64_t(1) << 30) + 1, 100},
      {uint64_t(1) << 20, (uint64_t(1) << 30) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.packed) + " " + std::to_string(c.unpacked));
    std::vector<unsigned char> head(16);
    for (int i = 0; i < 8; ++i) {
      head[i] = static_cast<unsigned char>(c.packed >> (8 * i));
      head[8 + i] = static_cast<unsigned char>(c.unpacked >> (8 * i));
    }
    SparseFile file(fileLength, head);
    Sample target;
    target.name = "untouched";
    PrinterCapture err(errorPrinter);
    EXPECT_FALSE(target.unserializeCompressed(file));
    EXPECT_TRUE(file.failed());
    EXPECT_NE(err.text().find("is larger than any this program writes"), std::string::npos) << err.text();
    // Only the 16-byte prefix may be read; the size limit must reject the input before any payload
    // is read.
    EXPECT_EQ(file.bytesRead(), 16u) << "nothing past the sizes was read";
    EXPECT_EQ(target.name, "untouched");
  }
}

TEST(ResourceWrapper, TruncatedFileIsReportedByTheRecordReader) {
  ScratchFolder folder;
  const std::string path = folder.file("record.dat");
  Sample sample = makeSample();
  {
    Orvel::fstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    sample.serializeData(out);
  }
  std::vector<unsigned char> bytes = readBytes(path);
  // Cuts at the very start, inside the header, just past it, and one byte short of the end.
  for (size_t keep : {size_t(0), size_t(10), size_t(20), size_t(30), bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    writeBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + keep));
    Orvel::fstream in(path, std::ios::in | std::ios::binary);
    Sample back;
    PrinterCapture err(errorPrinter);
    back.unserializeData(in);
    // Each cut must fail the stream and produce the reader's "Reading stream failed" report.
    EXPECT_TRUE(in.failed());
    EXPECT_NE(err.text().find("Reading stream failed"), std::string::npos) << err.text();
  }
}

TEST(ResourceWrapper, EndReadAnswersWhetherTheRecordWasWhole) {
  Sized record;
  // With a declared size of 4, reading exactly 4 bytes answers true and reading 2 answers false.
  record.size = 4;
  unsigned char block[8] = {};
  Orvel::mstream s(block, sizeof block, Orvel::ReadWrite);
  record.beginRead(s);
  s.read(block, 4);
  EXPECT_TRUE(record.endRead(s));
  PrinterCapture err(errorPrinter);
  record.beginRead(s);
  s.read(block, 2);
  EXPECT_FALSE(record.endRead(s));
  // The stream is at offset 6 of 8, so the 4-byte read is refused, and endRead reports the record
  // as not whole.
  record.beginRead(s);
  s.read(block, 4);
  EXPECT_FALSE(record.endRead(s)) << "the read past the block was refused";
}
