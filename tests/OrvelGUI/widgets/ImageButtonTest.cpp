// Image buttons: pressed by any mouse button, released wherever the mouse went, darker and with
// the alternate texture while held.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "graphics/LATexture.h"
#include "graphics/Texture.h"
#include "widgets/ImageButton.h"

namespace {

using ImageButtons = ControlsFixture;

TEST_F(ImageButtons, AnyButtonPressesAndTheReleaseFollowsThePress) {
  Texture plain(2, 2);
  // The first argument is the parent and the third the alternate texture; with none given, a press
  // can only change the colour. The button spans x 1 to 4 and y 1 to 3, so (2, 2) below is inside
  // it.
  auto* button = new ImageButton(nullptr, &plain, nullptr);
  button->setPosition(1, 1, 0);
  button->setDimensions(3, 2, 1);
  button->setFamilyColor(1, 1, 1, 0.8f);
  SignalCounter pressed(button, "mouse pressed");
  SignalCounter released(button, "mouse released");

  InputEvent e = press(2, 2, RightButton);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(pressed.emissions, 1);
  EXPECT_TRUE(button->pressed);
  // Pressing takes red, green and blue from 1 to 0.4 and leaves alpha at 0.8; the release must
  // bring back exactly the colour set before the press.
  EXPECT_EQ(button->getFamilyColor(), V4f(0.4f, 0.4f, 0.4f, 0.8f));
  EXPECT_EQ(button->getTexture(), &plain) << "without an alternate texture it only darkens";

  // The mouse has left the button when it comes up.
  release(30, 30);
  EXPECT_EQ(released.emissions, 1);
  EXPECT_FALSE(button->pressed);
  EXPECT_EQ(button->getFamilyColor(), V4f(1, 1, 1, 0.8f));
}

TEST_F(ImageButtons, TheTexturesSwapWhilePressed) {
  Texture up(2, 2);
  Texture down(2, 2);
  auto* button = new ImageButton(nullptr, &up, &down);
  button->setDimensions(2, 2, 1);
  EXPECT_EQ(button->getTexture(), &up);
  EXPECT_EQ(button->getAltTexture(), &down);
  // Each press and release exchanges the two textures, so the alternate slot holds whichever one
  // is not on show.
  press(1, 1);
  EXPECT_EQ(button->getTexture(), &down);
  EXPECT_EQ(button->getAltTexture(), &up);
  release(1, 1);
  EXPECT_EQ(button->getTexture(), &up);
}

TEST_F(ImageButtons, LuaReadsATextureNumber) {
  LATexture picture(2, 2);
  // The third argument of createWidget is read as a texture's numericId; an empty string still
  // makes a button, with no texture.
  ASSERT_TRUE(lua("a = createWidget(\"ImageButton\", 0, \"" + std::to_string(picture.numericId) +
                  "\"); b = createWidget(\"ImageButton\", 0, \"\")"));
  auto* a = dynamic_cast<ImageButton*>(luaWidget("a"));
  auto* b = dynamic_cast<ImageButton*>(luaWidget("b"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->texture, &picture);
  EXPECT_EQ(b->texture, nullptr);
  a->die();
}

}  // namespace
