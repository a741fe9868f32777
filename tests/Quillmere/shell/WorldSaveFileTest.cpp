#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SampleWorld.h"
#include "core/Printer_t.h"
#include "support/GameGlobals.h"

using namespace Quillmere;

namespace {

class WorldSaveFileTest : public ::testing::Test {
 protected:
  GameGlobals globals;
  void SetUp() override {
    SampleWorld::prepareServices();
    worker = SampleWorld::build();
  }
  void TearDown() override {
    delete worker;
    delete loaded.worker;
    WorldSaveFile::freeWorld();
    errorPrinter.capturing = false;
  }

  // Saves the world built by SetUp and frees it, as a player leaving it would.
  std::vector<unsigned char> saveAndLeave() {
    std::vector<unsigned char> bytes = SampleWorld::saveBytes(worker);
    delete worker;
    worker = nullptr;
    WorldSaveFile::freeWorld();
    return bytes;
  }

  // Nothing of a world is left: no World, no bodies, no home, the companion cube free again.
  void expectNothingLeft() {
    EXPECT_EQ(currentWorld, nullptr);
    EXPECT_EQ(homeBeacon, nullptr);
    EXPECT_TRUE(companionCubeAvailable);
    ASSERT_NE(machinaPhysici, nullptr);
    EXPECT_TRUE(machinaPhysici->mechanisms.empty());
    EXPECT_TRUE(machinaPhysici->fixedMechanisms.empty());
    EXPECT_TRUE(machinaPhysici->constructions.empty());
    EXPECT_TRUE(machinaPhysici->gameEntities.empty());
  }

  OperariusTalpinis* worker = nullptr;
  WorldSaveFile loaded;
};

TEST_F(WorldSaveFileTest, ASavedWorldComesBackWhole) {
  const std::vector<unsigned char> bytes = saveAndLeave();
  expectNothingLeft();

  ASSERT_TRUE(loaded.read(bytes.data(), bytes.size()));
  EXPECT_FALSE(loaded.hasDamagedParts());
  EXPECT_EQ(loaded.bytesRead, bytes.size());
  EXPECT_EQ(loaded.referenceBlock, (Vertex<3, int64_t>(0, 7, -3)));
  ASSERT_EQ(currentWorld, loaded.world);
  EXPECT_EQ(currentWorld->chunks.size(), 2u);
  EXPECT_EQ(currentWorld->mechanisms.size(), 4u);
  EXPECT_EQ(currentWorld->characters.size(), 1u);
  EXPECT_EQ(currentWorld->constructions.size(), 1u);
  EXPECT_NE(homeBeacon, nullptr);
  EXPECT_FALSE(companionCubeAvailable);
  EXPECT_EQ(loaded.worker->heldChunks().size(), 1u);
  EXPECT_EQ(loaded.worker->storedRecords().size(), 1u);
  EXPECT_EQ(machinaPhysici->constructions.size(), 1u) << "one body per construction";

  delete loaded.worker;
  loaded.worker = nullptr;
  WorldSaveFile::freeWorld();
  expectNothingLeft();
}

// One flipped bit inside a compressed chunk costs that chunk, not the world, and is reported.
TEST_F(WorldSaveFileTest, AFlippedBitInAChunkIsADamagedPart) {
  std::vector<unsigned char> bytes = saveAndLeave();
  // Origin 48, seed 8, count 4, key 8, image length 8, then the first chunk's image stream.
  bytes[48 + 8 + 4 + 8 + 8 + 20] ^= 0x10;
  ASSERT_TRUE(loaded.read(bytes.data(), bytes.size()));
  EXPECT_TRUE(loaded.hasDamagedParts());
  EXPECT_EQ(loaded.lostChunks, 1);
  EXPECT_EQ(currentWorld->chunks.size(), 1u);
  EXPECT_EQ(currentWorld->mechanisms.size(), 4u) << "the rest of the world is all there";
}

TEST_F(WorldSaveFileTest, ADamagedStoredRecordIsGivenUpAtLoading) {
  std::vector<unsigned char> bytes = saveAndLeave();
  // The worker's record follows the World's: two counts, then its stored record (key, image
  // length, image stream), then the loose chunk.
  // The World record's length is what the reader consumed before the worker's two counts.
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  std::vector<unsigned char> origin(48);
  in.read(origin.data(), 48);
  new World();
  currentWorld->unserializeData(in);
  const size_t worldEnd = in.bytesRead();
  WorldSaveFile::freeWorld();
  bytes[worldEnd + 16 + 8 + 8 + 20] ^= 0x04;
  ASSERT_TRUE(loaded.read(bytes.data(), bytes.size()));
  EXPECT_EQ(loaded.lostChunks, 1);
  EXPECT_TRUE(loaded.worker->storedRecords().empty()) << "the chunk is generated afresh";
  EXPECT_EQ(loaded.worker->heldChunks().size(), 1u);
}

// A file cut short anywhere is refused, and what was read before the cut goes again: no
// mechanism, body, home beacon or companion cube of it stays behind.
TEST_F(WorldSaveFileTest, ACutFileIsRefusedAndLeavesNothingBehind) {
  const std::vector<unsigned char> bytes = saveAndLeave();
  errorPrinter.setMuted(true);
  standardPrinter.setMuted(true);
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97) {
    WorldSaveFile file;
    EXPECT_FALSE(file.read(bytes.data(), cut)) << cut;
    EXPECT_EQ(file.world, nullptr);
    EXPECT_EQ(file.worker, nullptr);
    expectNothingLeft();
    if (HasFailure()) break;
  }
  errorPrinter.setMuted(false);
  standardPrinter.setMuted(false);
}

// Numbers no world holds in a pose are refused with a message, before they reach a conversion
// to block coordinates.
TEST_F(WorldSaveFileTest, PosesOfNoWorldAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*spoil)(float value);
    float value;
  };
  const Case cases[] = {
      {"mechanism position",
       [](float v) {
         for (auto& e : currentWorld->mechanisms)
           if (e.second->type == 0) e.second->position[0] = v;
       },
       nan},
      {"mechanism size", [](float v) { currentWorld->mechanisms.begin()->second->size[2] = v; }, inf},
      {"mechanism mass", [](float v) { currentWorld->mechanisms.begin()->second->mass = v; }, 1e33f},
      {"character position", [](float v) { currentWorld->characters[0]->position[1] = v; }, 1e33f},
      {"character pitch", [](float v) { currentWorld->characters[0]->pitch = v; }, nan},
      {"construction origin",
       [](float v) {
         Construction* c = currentWorld->constructions.begin()->second;
         c->transform.setOrigin(btVector3(v, 0, 0));
       },
       inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (worker == nullptr) worker = SampleWorld::build();
    c.spoil(c.value);
    const std::vector<unsigned char> bytes = saveAndLeave();
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    WorldSaveFile file;
    EXPECT_FALSE(file.read(bytes.data(), bytes.size()));
    errorPrinter.capturing = false;
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos) << errorPrinter.captureBuffer;
    expectNothingLeft();
  }
}

// The blocks whose chunks have keys of their own, along x: the span of 2^20 chunks centred on the
// start point's chunk 320008, less 64 chunks at either end.
constexpr int64_t nearEdgeX = (320008 - 524288 + 64) * 16, farEdgeX = (320008 + 524288 - 64) * 16;

// The sample world's floating origin stands at x + 0.25, its player 165.5 and its construction 170
// blocks beyond it; the origin, characters and constructions must all lie within the span.
TEST_F(WorldSaveFileTest, OriginsAndPositionsWhereNoChunkCanBeKeyedAreRefused) {
  struct Case {
    const char* what;
    int64_t originX;
    float playerX;
    bool loads;
  } cases[] = {
      {"origin moved 2^36 blocks", int64_t(1) << 36, 165.5f, false},
      {"origin moved 2^36 blocks back", -(int64_t(1) << 36), 165.5f, false},
      {"origin past the near edge", nearEdgeX - 1, 165.5f, false},
      {"player past the near edge", nearEdgeX + 50, -50.5f, false},
      {"player at the near edge", nearEdgeX + 50, -50.0f, true},
      {"construction past the far edge", farEdgeX - 170, 165.5f, false},
      {"construction at the far edge", farEdgeX - 171, 165.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (worker == nullptr) worker = SampleWorld::build();
    currentWorld->characters[0]->position[0] = c.playerX;
    std::vector<unsigned char> bytes = SampleWorld::movedOrigin(SampleWorld::saveBytes(worker), c.originX);
    delete worker;
    worker = nullptr;
    WorldSaveFile::freeWorld();
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    WorldSaveFile file;
    const bool loaded = file.read(bytes.data(), bytes.size());
    errorPrinter.capturing = false;
    EXPECT_EQ(loaded, c.loads) << errorPrinter.captureBuffer;
    if (loaded) {
      delete file.worker;
      WorldSaveFile::freeWorld();
    } else {
      EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos) << errorPrinter.captureBuffer;
    }
    expectNothingLeft();
  }
}

// The writer refuses what the loader would refuse: a save of a world whose origin, player or
// construction lies beyond the span would cost the slot its world at the next load.
TEST_F(WorldSaveFileTest, AWorldTheLoaderWouldRefuseIsNotWritten) {
  struct Case {
    const char* what;
    int64_t originX;
    float playerX;
    bool written;
  } cases[] = {
      {"origin past the near edge", nearEdgeX - 1, 165.5f, false},
      {"player past the near edge", nearEdgeX + 50, -50.5f, false},
      {"player at the near edge", nearEdgeX + 50, -50.0f, true},
      {"construction past the far edge", farEdgeX - 170, 165.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    currentWorld->characters[0]->position[0] = c.playerX;
    std::vector<unsigned char> bytes(size_t(8) << 20);
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    WorldSaveFile::write(out, Vertex<3, int64_t>(c.originX, 7, -3), Vertex<3, double>(0.25, 0.5, 0.75),
                         currentWorld, worker);
    errorPrinter.capturing = false;
    EXPECT_EQ(!out.failed(), c.written) << errorPrinter.captureBuffer;
    if (!c.written) {
      EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos) << errorPrinter.captureBuffer;
      continue;
    }
    bytes.resize(out.bytesWritten());
    std::vector<unsigned char> kept = bytes;
    delete worker;
    worker = nullptr;
    WorldSaveFile::freeWorld();
    WorldSaveFile file;
    EXPECT_TRUE(file.read(kept.data(), kept.size())) << "what is written loads";
    delete file.worker;
    WorldSaveFile::freeWorld();
    worker = SampleWorld::build();
  }
}

// A world saved with everything just inside the far edge loads, and the worker streams terrain in
// around its player and keeps it there.
TEST_F(WorldSaveFileTest, AWorldAtTheFarEdgeStreamsAroundItsPlayer) {
  const std::vector<unsigned char> bytes = SampleWorld::saveBytes(worker, farEdgeX - 171);
  delete worker;
  worker = nullptr;
  WorldSaveFile::freeWorld();
  ASSERT_TRUE(loaded.read(bytes.data(), bytes.size()));
  const Character* player = currentWorld->characters[0];
  float position[3];
  for (int i = 0; i < 3; ++i)
    position[i] =
        float(double(loaded.referenceBlock[i]) + loaded.referenceDecimal[i] + double(player->position[i]));
  const float still[3] = {0, 0, 0};
  loaded.worker->setStreamingRadius(2);
  loaded.worker->setPlayer(position, still);
  EXPECT_TRUE(loaded.worker->loadPass());
  loaded.worker->unloadPass();
  const int64_t cx = int64_t(position[0]) >> 4, cy = int64_t(position[1]) >> 4,
                cz = int64_t(position[2]) >> 5;
  EXPECT_EQ(cx, farEdgeX / 16 - 1);
  for (int64_t dz = -1; dz <= 1; ++dz) {
    const auto it = loaded.worker->heldChunks().find(chunkKey(cx, cy, cz + dz));
    ASSERT_NE(it, loaded.worker->heldChunks().end()) << dz;
    EXPECT_EQ(it->second->x, 16 * cx);
    EXPECT_EQ(it->second->y, 16 * cy);
    EXPECT_EQ(it->second->z, 32 * (cz + dz));
  }
}

}  // namespace
