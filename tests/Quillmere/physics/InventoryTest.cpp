/*
 * Tests Inventory: four category lists of stacks, two rows of ten, a held stack, lookup by
 * InventoryIdentifier, adding, swapping, taking and decrementing, and the byte record. A lookup
 * with a bad identifier prints a message and falls back to the first Blocks stack, or to a spare
 * empty stack when that list is empty. The record stores each list's length ahead of its stacks,
 * so reading restores the stored lengths. A damaged record is refused as a whole. Helpers write a
 * record to a buffer and read one back while capturing stdout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"
#include "physics/Inventory.h"

using namespace Quillmere;

namespace {

const ItemStack stone = ItemStack::item(ItemCategory::Blocks, 1);
const ItemStack dirt = ItemStack::item(ItemCategory::Blocks, 4);

// The 64 spare bytes let a record longer than getSerializedSize claims be written whole, so the
// tests' size checks catch the difference.
std::vector<unsigned char> recordOf(Inventory& inv) {
  std::vector<unsigned char> bytes(inv.getSerializedSize() + 64);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  inv.serializeData(out);
  bytes.resize(out.bytesWritten());
  return bytes;
}

// Reads a record into the inventory and answers whether the stream stayed sound, with the text
// printed meanwhile.
bool readInto(Inventory& inv, const std::vector<unsigned char>& bytes, std::string* printed = nullptr) {
  // Capture starts before unserializeData so its "<!>" error text is returned in printed rather
  // than shown in the test log. The result comes from the stream's failed flag, not from the
  // inventory.
  const unsigned char* data = bytes.data();
  Orvel::mstream in(data, bytes.size(), Orvel::Read);
  testing::internal::CaptureStdout();
  inv.unserializeData(in);
  std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  return !in.failed();
}

// Runs f with stdout captured and returns what it printed.
std::string printedBy(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Lists hold 16, 8, 20 and 8 default stacks, and the rows start empty. The held stack has category
// and item id -1, and a default identifier names list -1, index 0.
TEST(Inventory, NewInventoryHasTheStandardListsAllEmpty) {
  Inventory inv;
  const size_t lengths[] = {16, 8, 20, 8};
  for (int c = 0; c < 4; ++c) {
    ASSERT_EQ(inv.getItemStacks(c).size(), lengths[c]);
    for (const ItemStack& s : inv.getItemStacks(c)) EXPECT_EQ(s, ItemStack());
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(inv.firstRow[i].isEmpty());
    EXPECT_TRUE(inv.secondRow[i].isEmpty());
  }
  EXPECT_EQ(inv.heldStack.category, -1);
  EXPECT_EQ(inv.heldStack.itemId, -1);
  EXPECT_EQ(InventoryIdentifier().list, -1);
  EXPECT_EQ(InventoryIdentifier().index, 0);
}

// addItem adds to a stack with the same category and item id, or else takes the next slot of the
// category's list, here [0][1] for dirt. The category picks the list, so item 1 as a tool lands in
// [1][0].
TEST(Inventory, AddingMergesIntoTheStackThatHoldsTheItem) {
  Inventory inv;
  ASSERT_TRUE(inv.addItem(10, stone));
  EXPECT_EQ(inv.categories[0][0].itemId, 1);
  EXPECT_EQ(inv.categories[0][0].count, 10);
  ASSERT_TRUE(inv.addItem(5, ItemCategory::Blocks, 1));
  EXPECT_EQ(inv.categories[0][0].count, 15);
  ASSERT_TRUE(inv.addItem(3, dirt));
  EXPECT_EQ(inv.categories[0][1].itemId, 4);
  EXPECT_EQ(inv.categories[0][1].count, 3);
  // Same id in another category is another item.
  ASSERT_TRUE(inv.addItem(2, ItemCategory::Tools, 1));
  EXPECT_EQ(inv.categories[1][0].count, 2);
  EXPECT_EQ(inv.categories[0][0].count, 15);
}

// Moving stone through the held stack into firstRow[3] empties its list slot. A later add finds
// the row stack first: 4 + 7 = 11. In the second part the list copy is planted by hand, yet the
// row stack receives the five: 1 + 5 = 6.
TEST(Inventory, RowStacksAreFilledBeforeTheCategoryList) {
  Inventory inv;
  inv.addItem(4, stone);
  inv.swapWithHeldStack({0, 0});
  inv.swapWithHeldStack({InventoryIdentifier::FirstRow, 3});
  inv.addItem(7, stone);
  EXPECT_EQ(inv.firstRow[3].count, 11);
  EXPECT_TRUE(inv.categories[0][0].isEmpty());

  // With the item both in the second row and in its list, the row still wins.
  inv.addItem(1, ItemCategory::Tools, ToolId::GrapplingHook);
  inv.swapWithHeldStack({1, 0});
  inv.swapWithHeldStack({InventoryIdentifier::SecondRow, 0});
  inv.categories[1][0] = ItemStack::item(ItemCategory::Tools, ToolId::GrapplingHook);
  inv.categories[1][0].count = 1;
  inv.addItem(5, ItemCategory::Tools, ToolId::GrapplingHook);
  EXPECT_EQ(inv.secondRow[0].count, 6);
  EXPECT_EQ(inv.categories[1][0].count, 1);
}

// Stone's exhausted stack still matches by item, so 2 goes back into [0][0] rather than a new
// slot. Once it is exhausted again, item 7 takes [0][0] as the first exhausted stack, and dirt
// stays in [0][1].
TEST(Inventory, StacksThatRanOutAreReused) {
  Inventory inv;
  inv.addItem(1, stone);
  inv.addItem(1, dirt);
  inv.decrementItemStack({0, 0});
  EXPECT_EQ(inv.categories[0][0].count, 0);
  EXPECT_EQ(inv.categories[0][0].itemId, 1) << "an exhausted stack keeps its item";
  // The same item finds its exhausted stack by matching.
  inv.addItem(2, stone);
  EXPECT_EQ(inv.categories[0][0].count, 2);
  // A different item takes the first exhausted stack.
  inv.decrementItemStack({0, 0});
  inv.decrementItemStack({0, 0});
  inv.addItem(6, ItemCategory::Blocks, 7);
  EXPECT_EQ(inv.categories[0][0].itemId, 7);
  EXPECT_EQ(inv.categories[0][0].count, 6);
  EXPECT_EQ(inv.categories[0][1].itemId, 4);
}

// Sixteen distinct ids fill the Blocks list, so stone has neither a match nor a free stack. Gear,
// Empty and category 7 are refused too, and comparing with the earlier copy shows no stack
// changed.
TEST(Inventory, FullListOrUnaddableCategoryChangesNothing) {
  Inventory inv;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(inv.addItem(1, ItemCategory::Blocks, 100 + i));
  const Inventory before = inv;
  EXPECT_FALSE(inv.addItem(1, stone));
  EXPECT_FALSE(inv.addItem(1, ItemCategory::Gear, 0));
  EXPECT_FALSE(inv.addItem(1, ItemCategory::Empty, -1)) << "would otherwise pile into an empty row stack";
  EXPECT_FALSE(inv.addItem(1, 7, 0));
  EXPECT_TRUE(inv == before);
}

// The fourth argument becomes the stack's data and is part of its identity. Variant 5 merges (2 +
// 1 = 3), while variant 0 opens [2][1].
TEST(Inventory, VariantNumberIsKeptInTheNewStack) {
  Inventory inv;
  inv.addItem(2, ItemCategory::Mechanisms, 3, 5);
  EXPECT_EQ(inv.categories[2][0].data, 5);
  inv.addItem(1, ItemCategory::Mechanisms, 3, 5);
  EXPECT_EQ(inv.categories[2][0].count, 3);
  inv.addItem(1, ItemCategory::Mechanisms, 3, 0);
  EXPECT_EQ(inv.categories[2][1].count, 1) << "another variant is another item";
}

// Valid identifiers return the named stack, and the held stack accepts any index. Indices outside
// a row or list, and list numbers outside the lists and the row and held constants, print the
// message and return categories[0][0]. getItemStacks reports list 4 the same way and falls back to
// categories[0].
TEST(Inventory, IdentifiersNameTheirStackOrReportAndAnswerTheFirstBlock) {
  Inventory inv;
  inv.addItem(9, stone);
  struct Case {
    InventoryIdentifier id;
    ItemStack* expected;
    bool reported;
  } cases[] = {
      {{InventoryIdentifier::HeldStack, 0}, &inv.heldStack, false},
      {{InventoryIdentifier::HeldStack, 12345}, &inv.heldStack, false},
      {{InventoryIdentifier::FirstRow, 0}, &inv.firstRow[0], false},
      {{InventoryIdentifier::FirstRow, 9}, &inv.firstRow[9], false},
      {{InventoryIdentifier::SecondRow, 9}, &inv.secondRow[9], false},
      {{2, 19}, &inv.categories[2][19], false},
      {{3, 7}, &inv.categories[3][7], false},
      {{InventoryIdentifier::FirstRow, 10}, &inv.categories[0][0], true},
      {{InventoryIdentifier::SecondRow, -1}, &inv.categories[0][0], true},
      {{1, 8}, &inv.categories[0][0], true},
      {{2, -1}, &inv.categories[0][0], true},
      {{4, 0}, &inv.categories[0][0], true},
      {{-1, 0}, &inv.categories[0][0], true},
      {{-5, 0}, &inv.categories[0][0], true},
  };
  for (const Case& c : cases) {
    ItemStack* got = nullptr;
    // The returned address is kept so the test compares which stack came back, not only its
    // contents.
    std::string out = printedBy([&] { got = &inv.getItemStack(c.id); });
    EXPECT_EQ(got, c.expected) << c.id.list << "," << c.id.index;
    EXPECT_EQ(out.find("Get Item Stack called with invalid identifier") != std::string::npos, c.reported)
        << c.id.list << "," << c.id.index;
  }
  std::string out = printedBy([&] { EXPECT_EQ(&inv.getItemStacks(4), &inv.categories[0]); });
  EXPECT_NE(out.find("Get Item Stacks called with invalid identifier"), std::string::npos);
  EXPECT_EQ(&inv.getItemStacks(3), &inv.categories[3]);
}

// With the Blocks list cleared there is no [0][0] to fall back on. getItemStack returns a separate
// empty stack and prints the marker, and a write through one returned reference is not seen by the
// next call.
TEST(Inventory, BadIdentifierWithNoBlockListStillGivesAStack) {
  Inventory inv;
  inv.categories[0].clear();
  std::string out = printedBy([&] {
    ItemStack& s = inv.getItemStack({0, 0});
    s.count = 99;
    EXPECT_TRUE(inv.getItemStack({0, 0}).isEmpty());
    EXPECT_EQ(inv.getItemStack({0, 0}).count, 0) << "a caller's write to the stand-in does not persist";
  });
  EXPECT_NE(out.find("<!>"), std::string::npos);
}

// swapWithHeldStack exchanges whole stacks. takeIntoHeldStack moves a stack into the held slot and
// leaves a default stack behind. decrementItemStack returns the stack it lowered, here 10 - 1 = 9.
TEST(Inventory, SwapTakeAndDecrementMoveWholeStacks) {
  Inventory inv;
  inv.addItem(10, stone);
  inv.addItem(2, dirt);
  inv.swapWithHeldStack({0, 0});
  EXPECT_EQ(inv.heldStack.itemId, 1);
  EXPECT_EQ(inv.heldStack.count, 10);
  EXPECT_TRUE(inv.categories[0][0].isEmpty());
  // Swapping does not care which list a stack belongs in.
  inv.swapWithHeldStack({2, 5});
  EXPECT_EQ(inv.categories[2][5].itemId, 1);
  EXPECT_TRUE(inv.heldStack.isEmpty());

  inv.takeIntoHeldStack({0, 1});
  EXPECT_EQ(inv.heldStack.itemId, 4);
  EXPECT_EQ(inv.heldStack.count, 2);
  EXPECT_EQ(inv.categories[0][1], ItemStack());
  // Taking the held stack into itself keeps it.
  inv.takeIntoHeldStack({InventoryIdentifier::HeldStack, 0});
  EXPECT_EQ(inv.heldStack.count, 2);

  ItemStack& s = inv.decrementItemStack({2, 5});
  EXPECT_EQ(&s, &inv.categories[2][5]);
  EXPECT_EQ(s.count, 9);
  ItemStack& empty = inv.decrementItemStack({0, 2});
  EXPECT_EQ(empty.count, 0) << "an empty stack never goes negative";
}

// Copy construction and assignment give separate storage: changing one inventory never shows in
// the other.
TEST(Inventory, CopiesAreIndependent) {
  Inventory a;
  a.addItem(3, stone);
  Inventory b = a;
  b.addItem(3, stone);
  EXPECT_EQ(a.categories[0][0].count, 3);
  a = Inventory();
  EXPECT_TRUE(a.categories[0][0].isEmpty());
  EXPECT_EQ(b.categories[0][0].count, 6);
}

// One stack is written as 40 bytes and compared with the expected table byte for byte. Reading
// altered bytes back gives a stack that compares equal to the written one while padding and unused
// read as 0, so equality ignores those two fields.
TEST(Inventory, StackRecordIsFortyLittleEndianBytes) {
  ItemStack s = ItemStack::item(2, 0x0102030405060708LL, -2);
  s.count = 300;
  s.padding = 77;
  s.unused = 99;
  unsigned char bytes[40];
  Orvel::mstream out(bytes, sizeof bytes, Orvel::Write);
  s.serialize(out);
  ASSERT_EQ(out.bytesWritten(), 40u);
  const unsigned char expected[40] = {2, 0, 0,    0,    0,    0,    0,    0,    8,    7,    6, 5, 4, 3,
                                      2, 1, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0,
                                      0, 0, 0,    0,    44,   1,    0,    0,    0,    0,    0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 40), 0);

  // Padding and the unused field are ignored when read.
  bytes[5] = 0xaa;
  bytes[30] = 0xbb;
  ItemStack back;
  Orvel::mstream in(static_cast<const unsigned char*>(bytes), sizeof bytes, Orvel::Read);
  back.unserialize(in);
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.padding, 0);
  EXPECT_EQ(back.unused, 0);
}

// 2952 bytes is 73 stacks of 40 bytes plus four 8-byte list lengths. Cutting categories[3] from 8
// to 2 drops 6 stacks, 240 bytes. The read must print nothing, match the written inventory, keep
// the short list and restore the variant 3 stack moved into firstRow[9].
TEST(Inventory, RecordRoundTripsStackByStack) {
  Inventory inv;
  EXPECT_EQ(inv.getSerializedSize(), 2952u);
  EXPECT_EQ(recordOf(inv).size(), 2952u);

  inv.addItem(10, stone);
  inv.addItem(4, ItemCategory::Mechanisms, 15, 3);
  inv.addItem(1, ItemCategory::Tools, ToolId::GravityGun);
  inv.swapWithHeldStack({2, 0});
  inv.swapWithHeldStack({InventoryIdentifier::FirstRow, 9});
  inv.takeIntoHeldStack({1, 0});
  inv.categories[3].resize(2);
  std::vector<unsigned char> bytes = recordOf(inv);
  ASSERT_EQ(bytes.size(), inv.getSerializedSize());
  ASSERT_EQ(bytes.size(), 2952u - 6 * 40);

  Inventory back;
  std::string printed;
  ASSERT_TRUE(readInto(back, bytes, &printed));
  EXPECT_EQ(printed.find("<!>"), std::string::npos) << printed;
  EXPECT_TRUE(back == inv);
  EXPECT_EQ(back.categories[3].size(), 2u);
  EXPECT_EQ(back.firstRow[9].data, 3);
}

// The writer's Tools list has 3 stacks, and after reading the reader's has 3 too. Lists at
// standard length come back unchanged.
TEST(Inventory, StoredListLengthsReplaceTheStandardOnes) {
  Inventory small;
  small.categories[1].resize(3);
  small.categories[1][2] = ItemStack::item(1, 2);
  small.categories[1][2].count = 1;
  Inventory back;
  ASSERT_TRUE(readInto(back, recordOf(small)));
  EXPECT_EQ(back.getItemStacks(1).size(), 3u);
  EXPECT_EQ(back.categories[1][2].itemId, 2);
  EXPECT_EQ(back.getItemStacks(0).size(), 16u);
}

// Each case breaks a valid record: cut in the rows, cut inside the first length, a first length of
// all 0xff bytes, Tools' length at 8 + 16 * 40 = 648 set to 200, and no bytes at all. Each must
// fail the stream and print the marker. Each must also leave the target equal to its earlier copy,
// so lists read before the failure must not be kept.
TEST(Inventory, DamagedRecordsLeaveTheInventoryAsItWas) {
  Inventory written;
  written.addItem(10, stone);
  const std::vector<unsigned char> good = recordOf(written);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated in the rows", std::vector<unsigned char>(good.begin(), good.end() - 100)});
  cases.push_back({"truncated in a count", std::vector<unsigned char>(good.begin(), good.begin() + 4)});
  std::vector<unsigned char> huge = good;
  for (int i = 0; i < 8; ++i) huge[i] = 0xff;
  cases.push_back({"count far beyond the stream", huge});
  std::vector<unsigned char> longer = good;
  longer[8 + 16 * 40] = 200;  // Tools claims 200 stacks
  cases.push_back({"count just beyond the stream", longer});
  cases.push_back({"empty", {}});

  for (const Case& c : cases) {
    Inventory target;
    target.addItem(1, dirt);
    const Inventory before = target;
    std::string printed;
    EXPECT_FALSE(readInto(target, c.bytes, &printed)) << c.what;
    EXPECT_NE(printed.find("<!>"), std::string::npos) << c.what;
    EXPECT_TRUE(target == before) << c.what;
  }
}
