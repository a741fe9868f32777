/*
 * Tests LoadBox, a box of states around a centre cell. With radius 4 the box spans dx and dy -3..4
 * and dz -2..1, which is 8 x 8 x 4 = 256 cells. fillUnknown calls the lookup only for cells whose
 * state is not yet known, and calls the row callback once per dx. Moving the box or changing its
 * radius keeps the states of the overlap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/LoadBox.h"

using namespace Quillmere;

namespace {

// A state that depends on the position alone, so a move can be checked against it.
LoadBox::State stateOf(const Coord3& c) { return LoadBox::State(1 + uint64_t(c.x * 7 + c.y * 3 + c.z) % 3); }

TEST(LoadBox, MoveKeepsWhatIsKnownOfTheOverlapAndLooksUpOnlyWhatEntered) {
  LoadBox box;
  const Coord3 p = {-2, 1000, -7};
  box.place(p, 4);
  std::vector<Coord3> looked;
  auto lookup = [&](const Coord3& c) {
    looked.push_back(c);
    return stateOf(c);
  };
  int rows = 0;
  box.fillUnknown(lookup, [&] { ++rows; }, [] {});
  EXPECT_EQ(looked.size(), 8u * 8u * 4u);
  EXPECT_EQ(rows, 8);
  // Scan order: dx outermost, then dy, then dz.
  EXPECT_EQ(looked.front(), (Coord3{p.x - 3, p.y - 3, p.z - 2}));
  EXPECT_EQ(looked[1], (Coord3{p.x - 3, p.y - 3, p.z - 1}));
  EXPECT_EQ(looked[4], (Coord3{p.x - 3, p.y - 2, p.z - 2}));
  EXPECT_EQ(looked.back(), (Coord3{p.x + 4, p.y + 4, p.z + 1}));

  struct Case {
    Coord3 step;
    size_t entered;
  } cases[] = {{{1, 0, 0}, 8 * 4}, {{0, -1, 1}, 8 * 4 + 8 * 7}, {{0, 0, 0}, 0}, {{-3, 2, -1}, 256 - 5 * 6 * 3},
               {{20, 0, 0}, 256}};
  Coord3 at = p;
  for (const Case& c : cases) {
    at = {at.x + c.step.x, at.y + c.step.y, at.z + c.step.z};
    box.place(at, 4);
    looked.clear();
    box.fillUnknown(lookup, [] {}, [] {});
    EXPECT_EQ(looked.size(), c.entered) << at.x << "," << at.y << "," << at.z;
    for (int64_t dx = -3; dx <= 4; ++dx)
      for (int64_t dy = -3; dy <= 4; ++dy)
        for (int64_t dz = -2; dz <= 1; ++dz) {
          const Coord3 q = {at.x + dx, at.y + dy, at.z + dz};
          ASSERT_EQ(box.at(q), stateOf(q));
        }
    EXPECT_EQ(box.at({at.x - 4, at.y, at.z}), LoadBox::Unknown) << "outside the box";
    EXPECT_EQ(box.at({at.x, at.y, at.z + 2}), LoadBox::Unknown);
  }

  // A change of radius keeps the overlap too; set() outside the box changes nothing.
  box.set({at.x, at.y, at.z}, LoadBox::Compressed);
  // With radius 2 the box spans dx and dy -1..2, so the set cell and the one at +2, +2 lie in both
  // boxes, while +3 lies outside.
  box.place(at, 2);
  EXPECT_EQ(box.at(at), LoadBox::Compressed);
  EXPECT_EQ(box.at({at.x + 2, at.y + 2, at.z}), stateOf({at.x + 2, at.y + 2, at.z}));
  box.set({at.x + 3, at.y, at.z}, LoadBox::Absent);
  EXPECT_FALSE(box.contains({at.x + 3, at.y, at.z}));
  box.clear();
  EXPECT_EQ(box.at(at), LoadBox::Unknown);
}

}  // namespace
