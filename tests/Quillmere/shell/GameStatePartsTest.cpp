// The parts of the game widget's state on their own: the save controller's one thread and the
// result it leaves, the slot picture it composes, and the hand's dig.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/Texture.h"
#include "shell/Interaction.h"
#include "shell/SaveController.h"
#include "shell/WireTool.h"

using Quillmere::Interaction;
using Quillmere::PickResult;
using Quillmere::SaveController;
using Quillmere::WireTool;

namespace {

TEST(SaveController, OneSaveRunsAtATimeAndLeavesItsResultForTheGame) {
  SaveController saves;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(saves.start([&saves, released] {
    released.wait();
    saves.setSaving(false);
    saves.finishWrite(true);
  }));
  // Raised before the thread's first step, so no frame in between sees the World free.
  EXPECT_TRUE(saves.saving());
  EXPECT_TRUE(saves.running());
  EXPECT_FALSE(saves.finished());
  EXPECT_FALSE(saves.start([] {})) << "a second save while one runs";
  release.set_value();
  while (!saves.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(saves.lastSucceeded()) << "taken in only by the game's thread";
  EXPECT_TRUE(saves.join());
  EXPECT_FALSE(saves.running());
  EXPECT_TRUE(saves.takeResult());
  EXPECT_TRUE(saves.lastSucceeded());
  EXPECT_FALSE(saves.join()) << "nothing left to wait for";

  ASSERT_TRUE(saves.start([&saves] { saves.finishWrite(false, "the disk is full"); }));
  saves.join();
  EXPECT_FALSE(saves.takeResult()) << "a failed save is the last result";
  EXPECT_EQ(saves.lastFailure(), "the disk is full") << "why it failed comes with it";

  ASSERT_TRUE(saves.start([&saves] { saves.finishWrite(true, "ignored"); }));
  saves.join();
  EXPECT_TRUE(saves.takeResult());
  EXPECT_EQ(saves.lastFailure(), "");
}

// A thread left running when its controller goes would end the program (and write from what
// its owner frees next).
TEST(SaveController, ARunningSaveIsWaitedForWhenTheControllerGoes) {
  std::atomic<bool> wrote{false};
  {
    SaveController saves;
    saves.start([&wrote] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      wrote = true;
    });
  }
  EXPECT_TRUE(wrote);
}

TEST(SaveController, ThePictureIsTheFrameTintedByTheBorderAtAQuarterOfItsSize) {
  SaveController saves;
  Texture border(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c) border.pixel(x, y)[c] = 128;
  EXPECT_FALSE(saves.composeThumbnail(&border)) << "no frame held";
  saves.holdFrame(std::vector<unsigned char>(8 * 8 * 4, 200), 8, 8);
  ASSERT_TRUE(saves.composeThumbnail(&border));
  Texture* picture = saves.thumbnail();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(int(picture->pixel(1, 1)[c]), 200 * 128 / 255, 1) << c;
  std::unique_ptr<Texture> taken = saves.takeThumbnail();
  EXPECT_EQ(taken.get(), picture);
  EXPECT_EQ(saves.thumbnail(), nullptr);
}

PickResult blockPick(int64_t x) {
  PickResult p;
  p.fraction = 0.5f;
  p.block = Vertex<3, int64_t>(x, 2, 3);
  return p;
}

// Frames of 1/60 s held on one block after the frame that took it as the target.
TEST(HandInteraction, ADigCompletesOnlyAfterStayingOnOneTargetPastTheThreshold) {
  struct Case {
    float threshold;
    int switchAt;  // the frame the pick moves to another block, or -1
    int completesAt;
  } cases[] = {{40.0f, -1, 40}, {10.0f, -1, 10}, {10.0f, 5, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threshold << " " << c.switchAt);
    Interaction hand;
    WireTool wires;
    hand.startDig();
    hand.takePick(blockPick(1), true);
    EXPECT_FALSE(hand.follow(wires, 1.0f / 60, c.threshold)) << "the first frame takes the target";
    int completed = -1;
    for (int frame = 1; frame <= 60 && completed < 0; ++frame) {
      if (frame == c.switchAt) hand.takePick(blockPick(2), true);
      if (hand.follow(wires, 1.0f / 60, c.threshold)) completed = frame;
    }
    EXPECT_EQ(completed, c.completesAt);
    EXPECT_EQ(hand.hoveredBlock(), hand.digTarget().block);
    hand.digDone();
    EXPECT_EQ(hand.digTarget().block, (Vertex<3, int64_t>()));
  }
}

TEST(HandInteraction, LettingGoOrLosingTheWorldEndsTheDig) {
  Interaction hand;
  WireTool wires;
  hand.startDig();
  hand.takePick(blockPick(1), true);
  for (int frame = 0; frame < 5; ++frame) hand.follow(wires, 1.0f / 60, 10.0f);
  hand.stopDig();
  for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(hand.follow(wires, 1.0f / 60, 10.0f));
  hand.startDig();
  hand.follow(wires, 1.0f / 60, 10.0f);
  hand.forgetWorld();
  EXPECT_FALSE(hand.digging());
  EXPECT_EQ(hand.hoveredBlock(), (Vertex<3, int64_t>()));
  for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(hand.follow(wires, 1.0f / 60, 10.0f));
}

}  // namespace
