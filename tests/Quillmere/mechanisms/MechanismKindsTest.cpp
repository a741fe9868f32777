// The world store and the physics reach the mechanisms only through the kinds this layer installs
// while the program starts: their world and physics parts, and new ones read from a world save.
#include <memory>
#include <string>

#include "MechanismFixture.h"
#include "Quillmere/world/ByteStream.h"
#include "physics/PhysicsMechanism.h"
#include "world/MechanismKinds.h"
#include "world/WorldMechanism.h"

using namespace Quillmere;

namespace {

using MechanismKindsTest = MechanismTest;

TEST_F(MechanismKindsTest, TheWorldAndPhysicsPartsOfEveryTypeAreTheMechanismsOwnBases) {
  ASSERT_NE(MechanismKinds::installed(), nullptr);
  EXPECT_EQ(worldPart(nullptr), nullptr);
  EXPECT_EQ(physicsPart(nullptr), nullptr);
  for (int64_t type = 0; type < int64_t(mechanismTypes().size()); ++type) {
    Mechanism* m = place(type, 160 + type, 165, 330);
    ASSERT_NE(m, nullptr) << type;
    EXPECT_EQ(worldPart(m), static_cast<WorldMechanism*>(m)) << type;
    EXPECT_EQ(physicsPart(m), static_cast<PhysicsMechanism*>(m)) << type;
    EXPECT_EQ(worldPart(m)->id, m->id) << type;
  }
}

// A lever's record, read by the world's reader while the kinds are installed, removed by an owner
// that is not the installed one, and removed by their owner.
TEST_F(MechanismKindsTest, TheWorldReadsAMechanismsRecordOnlyWhileTheKindsAreInstalled) {
  Mechanism* lever = place(LeverType, 166, 165, 330);
  ByteStream saved;
  lever->serializeData(saved);
  ASSERT_FALSE(saved.failed());

  struct OtherKinds final : MechanismKinds {
    WorldMechanism* worldPart(Mechanism*) const override { return nullptr; }
    Mechanism* readRecord(int64_t, Orvel::stream&) const override { return nullptr; }
  };
  static const OtherKinds other;
  const MechanismKinds* installed = MechanismKinds::installed();
  const struct {
    const char* name;
    const MechanismKinds* removed;
    bool reads;
  } cases[] = {
      {"installed", nullptr, true},
      {"another owner removes its own", &other, true},
      {"the owner removes them", installed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removed) MechanismKinds::remove(c.removed);
    ByteStream in(saved.bytes);
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    std::unique_ptr<Mechanism> read(readMechanismRecord(LeverType, in));
    errorPrinter.capturing = false;
    const std::string printed = errorPrinter.captureBuffer;
    MechanismKinds::install(installed);

    if (c.reads) {
      EXPECT_FALSE(in.failed());
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->type, LeverType);
      EXPECT_EQ(read->id, lever->id);
      EXPECT_EQ(read->position, lever->position);
      EXPECT_EQ(world->getMechanism(lever->id), lever) << "reading enters nothing in the world";
      // The copy carries the lever's id: it must not take the lever's entry when it goes.
      read->id = 0;
    } else {
      EXPECT_TRUE(in.failed());
      EXPECT_EQ(read, nullptr);
      EXPECT_NE(printed.find("<!>"), std::string::npos) << printed;
      EXPECT_NE(printed.find("knows no kinds of mechanism"), std::string::npos) << printed;
    }
  }
}

}  // namespace
