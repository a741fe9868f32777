/*
 * Tests the binary record of a Skeleton. write() serializes into a buffer sized by
 * getSerializedSize(), and read() unserializes and reports whether the stream failed. record()
 * builds records by hand in the layout the tests rely on: a 20-byte header holding the total size
 * (8 bytes), the type (4), a version float (4) and the bone count (4). Each bone then takes 28
 * bytes, with its length float first, its parent index at offset 16 and an 8-byte child count at
 * 20, followed by 4 bytes per child index. The tests cover empty records, round trips, hand-built
 * records and damaged records; a damaged record must leave no bones and print a "<!>" error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Printer_t.h"
#include "graphics/Skeleton.h"

namespace {

std::vector<unsigned char> write(Skeleton& s) {
  std::vector<unsigned char> bytes(s.getSerializedSize());
  // The stream is exactly as large as getSerializedSize() claims, so the byte-count check below
  // proves the size and the written data agree.
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  s.serializeData(out);
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(out.bytesWritten(), bytes.size());
  return bytes;
}

// Reads a record; answers whether the stream came through without failing.
bool read(Skeleton& s, const std::vector<unsigned char>& bytes) {
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  s.unserializeData(in);
  // A failed stream is the only signal checked here; the bones the call leaves behind are checked
  // by each test.
  return !in.failed();
}

void putI32(std::vector<unsigned char>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
void putU64(std::vector<unsigned char>& b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); }

// A record of bones given as (parent index, child indices), each of length 1 and no angles.
std::vector<unsigned char> record(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& bones) {
  // The header is written first with the type 8 at offset 8 and the count at 16. The version bytes
  // at 12 stay zero, and HandBuiltRecordReads shows that such a record still reads.
  std::vector<unsigned char> b(20);
  putI32(b, 8, 8);
  putI32(b, 16, static_cast<int32_t>(bones.size()));
  for (const auto& bone : bones) {
    size_t at = b.size();
    // Each bone takes 28 fixed bytes plus 4 per child; the bytes from 4 to 15 stay zero, so the
    // bone has no angles.
    b.resize(at + 28 + 4 * bone.second.size());
    float one = 1;
    std::memcpy(&b[at], &one, 4);
    putI32(b, at + 16, bone.first);
    putU64(b, at + 20, bone.second.size());
    for (size_t c = 0; c < bone.second.size(); ++c) putI32(b, at + 28 + 4 * c, bone.second[c]);
  }
  // The total size goes in last, once the buffer has its final length.
  putU64(b, 0, b.size());
  return b;
}

// root(0) -> child(1) -> grandchild(2), and a second root (3).
void buildTree(Skeleton& s) {
  for (int i = 0; i < 4; ++i) s.bones.push_back(new Bone());
  // Root positions are set here, but the round-trip test shows they are not written.
  s.bones[0]->setPosition(1, 1, 1);
  s.bones[0]->setLength(2);
  s.bones[0]->addChild(s.bones[1]);
  s.bones[1]->addChild(s.bones[2]);
  s.bones[1]->setAngles(0, 0, 90);
  s.bones[2]->setLength(3);
  s.bones[2]->setAngles(10, 20, 30);
  s.bones[3]->setPosition(4, 4, 4);
}

TEST(Skeleton, EmptySkeletonWritesHeaderAndCount) {
  Skeleton s;
  auto bytes = write(s);
  // An empty skeleton is only the 20-byte header, with a count of 0.
  ASSERT_EQ(bytes.size(), 20u);
  uint64_t size;
  int32_t type, count;
  float version;
  std::memcpy(&size, &bytes[0], 8);
  std::memcpy(&type, &bytes[8], 4);
  std::memcpy(&version, &bytes[12], 4);
  std::memcpy(&count, &bytes[16], 4);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(type, 8);
  EXPECT_FLOAT_EQ(version, 0.11f);
  EXPECT_EQ(count, 0);
}

TEST(Skeleton, RoundTripKeepsHierarchyLengthsAndAnglesButNotRootPositions) {
  Skeleton s;
  buildTree(s);
  auto bytes = write(s);
  // Worked size: 20 header bytes + 4 bones × 28 + 2 child indices × 4 (0→1 and 1→2) = 140.
  EXPECT_EQ(bytes.size(), 20u + 4 * 28 + 4 * 2);
  Skeleton back;
  ASSERT_TRUE(read(back, bytes));
  ASSERT_EQ(back.bones.size(), 4u);
  EXPECT_EQ(back.bones[1]->parent, back.bones[0]);
  EXPECT_EQ(back.bones[2]->parent, back.bones[1]);
  EXPECT_EQ(back.bones[3]->parent, nullptr);
  EXPECT_EQ(back.bones[0]->children, std::vector<Bone*>{back.bones[1]});
  EXPECT_EQ(back.bones[2]->length, 3);
  EXPECT_EQ(back.bones[2]->angles, (Vertex<3, float>(10, 20, 30)));
  // Roots come back at the origin; the rest follows from them.
  EXPECT_EQ(back.bones[0]->position, (Vertex<3, float>(0, 0, 0)));
  EXPECT_EQ(back.bones[3]->position, (Vertex<3, float>(0, 0, 0)));
  // Root 0 comes back at the origin with length 2, so child 1 starts at its tip, x = 2. The saved
  // (1,1,1) root position is gone.
  EXPECT_NEAR(back.bones[1]->position.x(), 2, 1e-5f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.bones[2]->direction[k], s.bones[2]->direction[k], 1e-5f);
  EXPECT_EQ(back.boneIndex(back.bones[2]), 2);
  // A bone from another skeleton is not found, so the answer is -1.
  EXPECT_EQ(back.boneIndex(s.bones[2]), -1);
}

TEST(Skeleton, HandBuiltRecordReads) {
  Skeleton s;
  // Bone 0 is a root with child 2, bone 2 has parent 0 and child 1, and bone 1 has parent 2. Every
  // length is 1 with no angles, so bone 2 sits at (1,0,0) and bone 1 at (2,0,0), even though bone
  // 1 is read before its parent.
  ASSERT_TRUE(read(s, record({{-1, {2}}, {2, {}}, {0, {1}}})));
  ASSERT_EQ(s.bones.size(), 3u);
  // A child listed before its parent still ends up at its parent's tip.
  EXPECT_EQ(s.bones[1]->position, (Vertex<3, float>(2, 0, 0)));
}

TEST(Skeleton, DamagedRecordsLeaveNoBones) {
  Skeleton s;
  buildTree(s);
  const auto good = write(s);
  // Bone k's record starts at 20 + 28 k plus 4 for each child listed before it.
  const size_t bone0 = 20, bone1 = bone0 + 32, bone2 = bone1 + 32, bone3 = bone2 + 28;
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  const Case cases[] = {
      {"negative count", [](auto& b) { putI32(b, 16, -1); }},
      {"count past the data", [](auto& b) { putI32(b, 16, 1 << 30); }},
      {"parent outside", [&](auto& b) { putI32(b, bone1 + 16, 9); }},
      {"child outside", [&](auto& b) { putI32(b, bone0 + 28, 7); }},
      {"child of another parent", [&](auto& b) { putI32(b, bone0 + 28, 2); }},
      {"own parent", [&](auto& b) { putI32(b, bone3 + 16, 3); }},
      {"huge child count", [&](auto& b) { putU64(b, bone0 + 20, uint64_t(1) << 62); }},
      {"parent cycle",
       [](auto& b) {
         // Each bone names the other as both parent and child, which makes a loop with no root.
         b = record({{1, {1}}, {0, {0}}});
       }},
      {"listed twice",
       [](auto& b) {
         // Bone 0 lists child 1 twice, although bone 1 names 0 as its only parent.
         b = record({{-1, {1, 1}}, {0, {}}});
       }},
      {"truncated", [](auto& b) { b.resize(b.size() - 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = good;
    c.damage(bytes);
    Skeleton back;
    // A bone is already present before the read, so a failed read must clear existing bones too
    // and not just add none.
    back.bones.push_back(new Bone());
    // The error printer's buffer is driven directly; it is cleared per case so each "<!>" check
    // sees only that case's output.
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    EXPECT_FALSE(read(back, bytes));
    errorPrinter.capturing = false;
    EXPECT_TRUE(back.bones.empty());
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos);
  }
}

}  // namespace
