#include <gtest/gtest.h>

#include <cmath>

#include "CharacterFixtures.h"
#include "physics/GliderControlMode.h"
#include "physics/GravityControlMode.h"

using namespace Quillmere;
using CharacterFixtures::CharacterTest;
using CharacterFixtures::key;
using CharacterFixtures::motion;
using CharacterFixtures::press;

namespace {

// Only x and y count, so a fall or a jump does not change the walking speed the tests compare.
float horizontalSpeed(const btVector3& v) { return std::sqrt(v.x() * v.x() + v.y() * v.y()); }

}  // namespace

// Eye height is 0.6 above the position's z, so a player at z 3 sees from 3.6.
TEST_F(CharacterTest, NewCharacterIsThePlayersSize) {
  Character c;
  EXPECT_EQ(c.entityType, 0);
  EXPECT_EQ(c.size, (Vertex<3, float>(0.5f, 0.5f, 1.8f)));
  EXPECT_FLOAT_EQ(c.mass, 100);
  EXPECT_FLOAT_EQ(c.yaw, 90);
  EXPECT_FLOAT_EQ(c.pitch, 90);
  EXPECT_EQ(c.getControlMode(), nullptr);
  EXPECT_TRUE(c.getStatusMessage().empty());
  c.position = Vertex<3, float>(1, 2, 3);
  EXPECT_NEAR(c.getEyePosition()[2], 3.6f, 1e-6f);
}

// The player falls from 12 onto the floor of layer 10 and settles at z 11.9. With yaw 90, 'w'
// walks along +x, reaching 5 units a second and covering about 5 units in 60 frames. Releasing the
// key stops him within two frames.
TEST_F(CharacterTest, WalksOnTheFloorAtFiveUnitsASecond) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(60);
  ASSERT_TRUE(player->onGround);
  const float startX = player->position[0];
  EXPECT_TRUE(player->keyDown(key('w')));
  frames(60);
  EXPECT_NEAR(body()->getLinearVelocity().x(), 5.0f, 1e-3f);
  EXPECT_NEAR(player->position[0] - startX, 5.0f, 0.2f);
  EXPECT_NEAR(player->position[1], 8.5f, 1e-3f);
  EXPECT_NEAR(player->position[2], 11.9f, 0.05f) << "still standing on the floor";
  EXPECT_TRUE(player->keyUp(key('w')));
  frames(2);
  EXPECT_NEAR(horizontalSpeed(body()->getLinearVelocity()), 0.0f, 1e-4f) << "walking stops at once";
}

// A new world and the home key drop the player over a corner where four block columns meet. Coming
// down at full speed onto such a seam, in short frames or long ones, he lands on top of the ground
// and walks away: he does not sink between the columns, whose sides would then hold him.
TEST_F(CharacterTest, FullSpeedFallOntoASeamOfBlocksLandsOnTopAndWalks) {
  // Thirty runs in all: three spots, two frame lengths and five start heights.
  struct Spot {
    float x, y;
    const char* what;
  };
  const Spot spots[] = {{16, 16, "a corner of four columns"},
                        {16.3f, 16, "a seam between columns along x"},
                        {16, 16.3f, "a seam between columns along y"}};
  for (const Spot& spot : spots)
    for (const int subSteps : {1, 6})
      // Starts a fraction of one sub-step's fall apart meet the ground at every depth a step can reach.
      for (const float start : {20.0f, 20.15f, 20.3f, 20.45f, 20.6f}) {
        SCOPED_TRACE(testing::Message()
                     << "over " << spot.what << ", " << subSteps << " sub-steps a frame, from " << start);
        // Each run rebuilds the world and physics from scratch with a fresh reference keeper, so
        // no earlier landing is left behind.
        TearDown();
        keeper = PhysicsFixtures::TestReferenceKeeper();
        SetUp();
        // Eleven floor layers, z 0 to 10, form the columns whose seams the player lands on.
        for (int64_t z = 0; z <= 10; ++z) layFloor(z);
        addPlayer(Vertex<3, float>(spot.x, spot.y, start));
        body()->setLinearVelocity(btVector3(0, 0, -40));
        // One frame is 1/60 s with one sub-step and 0.1 s with six, so run(1.2) makes 72 or 12
        // physics updates.
        const float frame = float(subSteps) / 60;
        const auto run = [&](float seconds) {
          for (int i = 0; i < int(std::lround(seconds / frame)); ++i) physics->update(frame);
        };
        run(1.2f);
        EXPECT_NEAR(player->position[2], 11.9f, 0.05f) << "standing on the ground, not in it";
        EXPECT_TRUE(player->onGround);
        const Vertex<3, float> landed = player->position;
        player->keyDown(key('w'));
        run(1.0f);
        player->keyUp(key('w'));
        EXPECT_NEAR(player->position[0] - landed[0], 5.0f, 0.3f) << "walked a second at full speed";
        EXPECT_NEAR(player->position[2], 11.9f, 0.05f);
      }
}

// With w and a held, the speed stays at 5 rather than adding up. Each component is about 3.54,
// which is above the 3 the test requires.
TEST_F(CharacterTest, DiagonalWalkingIsNoFaster) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(30);
  player->keyDown(key('w'));
  player->keyDown(key('a'));
  frames(2);
  const btVector3 v = body()->getLinearVelocity();
  EXPECT_NEAR(horizontalSpeed(v), 5.0f, 1e-3f);
  EXPECT_GT(v.x(), 3.0f);
  EXPECT_GT(v.y(), 3.0f) << "'a' walks to the left, +y when facing +x";
  player->keyUp(key('w'));
  // With a still down and d pressed after it, the later key decides the sideways direction, so y
  // becomes -5; w is already up.
  player->keyDown(key('d'));
  frames(2);
  EXPECT_NEAR(body()->getLinearVelocity().y(), -5.0f, 1e-3f) << "the later key wins";
}

// Pitch 0 looks straight up, and the walking direction comes out as zero horizontal speed.
TEST_F(CharacterTest, LookingStraightUpWalksNowhere) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(30);
  player->pitch = 0;
  player->keyDown(key('w'));
  frames(10);
  EXPECT_NEAR(horizontalSpeed(body()->getLinearVelocity()), 0.0f, 1e-3f);
}

// One direct update right after pressing space sets the vertical speed to exactly 4.5. In the air,
// the same step leaves gravity's speed unchanged.
TEST_F(CharacterTest, JumpsOnlyFromTheGround) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(60);
  ASSERT_TRUE(player->onGround);
  const float standing = player->position[2];
  player->keyDown(key(SpaceKey));
  player->update(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(body()->getLinearVelocity().z(), 4.5f);
  player->keyUp(key(SpaceKey));
  frames(10);
  EXPECT_FALSE(player->onGround);
  EXPECT_GT(player->position[2], standing + 0.3f);
  // In the air the space bar leaves the vertical speed to gravity.
  const float falling = body()->getLinearVelocity().z();
  player->keyDown(key(SpaceKey));
  player->update(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(body()->getLinearVelocity().z(), falling);
  player->keyUp(key(SpaceKey));
  frames(120);
  EXPECT_TRUE(player->onGround);
  EXPECT_NEAR(player->position[2], standing, 0.05f);
}

// A null entity counts as not on the ground. The player, dropped from 16, reads as on the ground
// only once he has landed.
TEST_F(CharacterTest, TheWorldStoreTellsWhetherAnEntityStandsOnTheGround) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 16));
  EXPECT_FALSE(world->isEntityOnGround(nullptr));
  frames(2);
  EXPECT_FALSE(world->isEntityOnGround(player));
  frames(120);
  EXPECT_TRUE(world->isEntityOnGround(player));
  player->keyDown(key(SpaceKey));
  player->update(body(), 1.0f / 60);
  player->keyUp(key(SpaceKey));
  frames(10);
  EXPECT_FALSE(world->isEntityOnGround(player));
}

// Twenty units of sideways motion turn yaw by one degree, 90 to 89, and any one event turns it by
// at most 10 degrees. Pitch is held between 0 and 179.9.
TEST_F(CharacterTest, MouseTurnsAtMostTenDegreesPerEventAndPitchStaysInRange) {
  Character c;
  EXPECT_TRUE(c.mouseMoved(motion(20, 0)));
  EXPECT_FLOAT_EQ(c.yaw, 89.0f);
  c.mouseMoved(motion(1000, 0));
  EXPECT_FLOAT_EQ(c.yaw, 79.0f);
  c.mouseMoved(motion(-1000, 0));
  EXPECT_FLOAT_EQ(c.yaw, 89.0f);
  for (int i = 0; i < 20; ++i) c.mouseMoved(motion(0, 1000));
  EXPECT_NEAR(c.pitch, 179.9f, 1e-4f);
  for (int i = 0; i < 20; ++i) c.mouseMoved(motion(0, -1000));
  EXPECT_FLOAT_EQ(c.pitch, 0.0f);

  // The table shows clampPitch's results: 370 becomes 10, -350 becomes 0, 1e9 becomes 179.9 and
  // NaN becomes 90.
  const struct {
    float in, out;
  } pitches[] = {{90, 90}, {-10, 0}, {200, 179.9f}, {370, 10}, {-350, 0}, {1e9f, 179.9f}, {NAN, 90}};
  for (const auto& p : pitches) {
    c.pitch = p.in;
    c.clampPitch();
    EXPECT_NEAR(c.pitch, p.out, 1e-3f) << p.in;
  }
}

// 'g' enters the glider with gravity off and landingWait set. A second 'g' leaves it with gravity
// back at -10, and the forward speed carries on until landing. Once on the ground, landingWait
// clears and walking rules stop him.
TEST_F(CharacterTest, GKeyTogglesTheGliderAndLeavingKeepsTheMomentum) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 30));
  frames(10);
  player->keyDown(key('g'));
  ASSERT_TRUE(player->getControlMode());
  EXPECT_EQ(player->getControlMode()->getKind(), GliderMode);
  EXPECT_TRUE(player->landingWait);
  EXPECT_EQ(body()->getGravity(), btVector3(0, 0, 0));
  frames(10);
  const btVector3 flying = body()->getLinearVelocity();
  EXPECT_GT(flying.x(), 5.0f) << "the glider flies forward at its speed";

  EXPECT_TRUE(player->keyDown(key('g')));
  EXPECT_EQ(player->getControlMode(), nullptr);
  EXPECT_EQ(body()->getGravity(), btVector3(0, 0, -10));
  frames(2);
  EXPECT_GT(body()->getLinearVelocity().x(), 5.0f) << "walking does not brake the flight";
  frames(600);
  EXPECT_TRUE(player->onGround);
  EXPECT_FALSE(player->landingWait);
  EXPECT_NEAR(horizontalSpeed(body()->getLinearVelocity()), 0.0f, 1e-3f);
}

// Entering the glider clears forwardInput. While it is on, 'w' is reported as handled but leaves
// forwardInput at 0, and keys the character does not take, such as 'q', or the release of 'a', are
// reported as unhandled.
TEST_F(CharacterTest, WalkingKeysGoToTheGliderWhileItIsOn) {
  Character c;
  c.keyDown(key('w'));
  EXPECT_FLOAT_EQ(c.forwardInput, 1);
  c.setControlMode(GliderMode);
  EXPECT_FLOAT_EQ(c.forwardInput, 0) << "entering a mode that walks for the player clears the inputs";
  EXPECT_TRUE(c.keyDown(key('w')));
  EXPECT_FLOAT_EQ(c.forwardInput, 0);
  EXPECT_FALSE(c.keyDown(key('q')));
  EXPECT_FALSE(c.keyUp(key('a')));
}

TEST_F(CharacterTest, ToolInHandChoosesTheMode) {
  Character c;
  // A local character stands in for the player, so holdTool writes into c's inventory. Setting
  // player back to nullptr at the end keeps TearDown from clearing the world's character list.
  playerOwner.reset();
  player = &c;
  // Nothing in hand: a click is not the character's.
  EXPECT_FALSE(c.mousePressed(press()));
  EXPECT_EQ(c.getSelectedItemId(), -1);

  holdTool(ToolId::GravityGun);
  EXPECT_EQ(c.getSelectedItemId(), ToolId::GravityGun);
  context.hit = CharacterRayHit();
  // The click that chooses the gun also fires it; here it hits nothing, so it is not consumed.
  EXPECT_FALSE(c.mousePressed(press()));
  ASSERT_TRUE(c.getControlMode());
  EXPECT_EQ(c.getControlMode()->getKind(), GravityGunMode);
  EXPECT_EQ(context.rayTests, 1);

  // Another tool in hand: the mode follows.
  holdTool(ToolId::Pick);
  c.selectedItemChanged();
  EXPECT_EQ(c.getControlMode(), nullptr);
  holdTool(ToolId::GravityGun);
  c.selectedItemChanged();
  ASSERT_TRUE(c.getControlMode());
  EXPECT_EQ(c.getControlMode()->getKind(), GravityGunMode);

  // The glider does not follow the tool.
  c.keyDown(key('g'));
  holdTool(ToolId::Wire);
  c.selectedItemChanged();
  ASSERT_TRUE(c.getControlMode());
  EXPECT_EQ(c.getControlMode()->getKind(), GliderMode);
  player = nullptr;
}

// Kinds 0, 7 and -1 build no mode, and setControlMode(7) leaves the character with none.
TEST_F(CharacterTest, UnknownModesAreNone) {
  Character c;
  EXPECT_EQ(CharacterControlMode::create(&c, 0, nullptr), nullptr);
  EXPECT_EQ(CharacterControlMode::create(&c, 7, nullptr), nullptr);
  EXPECT_EQ(CharacterControlMode::create(&c, -1, nullptr), nullptr);
  c.setControlMode(7);
  EXPECT_EQ(c.getControlMode(), nullptr);
}

// The subclass data follows the first 232 bytes. Without a mode it is the inventory's size plus 5.
// With the glider on, the record grows to 232 + m + 13, with landingWait at offset 236 + m and the
// mode kind at 237 + m. Reading it back restores speed 13.5 and prints nothing.
TEST_F(CharacterTest, RecordCarriesInventoryLandingWaitAndMode) {
  Character c;
  c.inventory.addItem(10, ItemCategory::Blocks, 1);
  const size_t m = c.inventory.getSerializedSize();
  EXPECT_EQ(c.getSubclassDataSize(), m + 5);
  EXPECT_EQ(PhysicsFixtures::recordOf(c).size(), 232 + m + 5);

  c.setControlMode(GliderMode);
  static_cast<GliderControlMode*>(c.getControlMode())->speed = 13.5f;
  c.landingWait = true;
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(c);
  ASSERT_EQ(bytes.size(), 232 + m + 9 + 4);
  EXPECT_EQ(bytes[232], 1);
  EXPECT_EQ(bytes[236 + m], 1);
  EXPECT_EQ(bytes[237 + m], GliderMode);

  Character back;
  PhysicsFixtures::Captured errors(errorPrinter);
  ASSERT_TRUE(PhysicsFixtures::readRecord(back, bytes));
  EXPECT_TRUE(errors.text().empty()) << errors.text();
  EXPECT_TRUE(back.landingWait);
  EXPECT_TRUE(back.inventory == c.inventory);
  ASSERT_TRUE(back.getControlMode());
  EXPECT_FLOAT_EQ(static_cast<GliderControlMode*>(back.getControlMode())->speed, 13.5f);
}

// Overwriting the mode byte with 9 makes the read fail, prints a message naming control mode 9,
// and leaves no mode on the character.
TEST_F(CharacterTest, RecordWithAnUnknownModeIsRefused) {
  Character c;
  c.setControlMode(GliderMode);
  std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(c);
  const size_t m = c.inventory.getSerializedSize();
  bytes[237 + m] = 9;
  Character back;
  PhysicsFixtures::Captured errors(errorPrinter);
  EXPECT_FALSE(PhysicsFixtures::readRecord(back, bytes));
  EXPECT_NE(errors.text().find("control mode 9"), std::string::npos) << errors.text();
  EXPECT_EQ(back.getControlMode(), nullptr);
}

// The game installs its answers below a test's stand-in; with neither, the settings' defaults and
// rays that hit nothing.
TEST(CharacterContextTest, StandInOverGameOverDefaults) {
  CharacterFixtures::TestContext game, standIn;
  game.firstRow = 3;
  game.speedLimit = 7.0f;
  game.hit.constructionId = 9;
  standIn.firstRow = 5;
  ASSERT_EQ(CharacterContext::standIn.installed(), nullptr);
  ASSERT_EQ(CharacterContext::game.installed(), nullptr);
  // With nothing installed, the defaults answer: row selection 0, speed limit 20, pitch lock on,
  // and a ray that hits nothing with fraction 1000.
  EXPECT_EQ(CharacterContext::current().firstRowSelection(), 0);
  EXPECT_FLOAT_EQ(CharacterContext::current().maxVelocity(), 20.0f);
  EXPECT_TRUE(CharacterContext::current().gimbleLock());
  EXPECT_FLOAT_EQ(CharacterContext::current().rayTest({0, 0, 0}, {1, 0, 0}).fraction, 1000.0f);

  LinkInstallation<CharacterContext> gameInstalled(CharacterContext::game, &game);
  EXPECT_EQ(CharacterContext::current().firstRowSelection(), 3);
  EXPECT_EQ(CharacterContext::current().rayTest({0, 0, 0}, {1, 0, 0}).constructionId, 9);

  {
    LinkInstallation<CharacterContext> installed(CharacterContext::standIn, &standIn);
    EXPECT_EQ(CharacterContext::current().firstRowSelection(), 5);
  }
  EXPECT_FLOAT_EQ(CharacterContext::current().maxVelocity(), 7.0f);
}

TEST_F(CharacterTest, AWorldSavedWhileHoldingATorchLoadsWithoutItsLight) {
  layFloor(10);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(60);
  const Vertex<3, float> eye = player->getEyePosition();
  // The floor of each eye coordinate names the cell whose source light the torch sets.
  const int64_t cell[3] = {int64_t(std::floor(eye[0])), int64_t(std::floor(eye[1])), int64_t(std::floor(eye[2]))};
  // Source light lives in chunks that carry it, as every chunk from the worker does.
  for (Quillmere::Chunk* chunk : world->chunks) chunk->ensureSourceLight();
  // A cell of a chunk without source light reads as dark.
  const auto sourceLight = [&](const Quillmere::World& w) {
    const int8_t* level = w.getSourceLight(cell[0], cell[1], cell[2]);
    return level ? *level : int8_t(0);
  };
  const int8_t dark = sourceLight(*world);

  context.torches = true;
  context.firstRow = 0;
  Quillmere::ItemStack& torch =
      player->inventory.getItemStack({Quillmere::InventoryIdentifier::FirstRow, 0});
  // Code 4 in the first row is the thrown torch of the mechanism type table, lit only because
  // torches in hand are switched on in the context.
  torch = Quillmere::ItemStack::item(Quillmere::ItemCategory::Mechanisms, 4);
  torch.count = 1;
  frames(2);
  const int8_t held = sourceLight(*world);
  ASSERT_GT(held, dark) << "the torch in hand lights the player's cell";

  // What the game does when Escape saves, then the world record as it goes into the file.
  player->withdrawHeldTorchLight();
  EXPECT_EQ(sourceLight(*world), dark);
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*world);
  // Play goes on: the light follows the player again at the next step.
  frames(2);
  EXPECT_EQ(sourceLight(*world), held);

  // The loaded world's player joins the physics world; no frame runs while it is there.
  std::unique_ptr<Quillmere::Character> reader;
  {
    Quillmere::World loaded;
    const bool read = PhysicsFixtures::readRecord(loaded, bytes);
    // reader takes the loaded player at once, and the fixture world is made current again before
    // any ASSERT. An early return then still frees the character and leaves the fixture's world
    // current.
    if (!loaded.characters.empty()) reader.reset(loaded.characters[0]);
    WorldGlobals::makeCurrent(world.get());
    ASSERT_TRUE(read);
    ASSERT_EQ(loaded.characters.size(), 1u);
    ASSERT_TRUE(loaded.chunkOfBlock(cell[0], cell[1], cell[2]));
    EXPECT_EQ(sourceLight(loaded), dark) << "no light without a source";
  }
}
