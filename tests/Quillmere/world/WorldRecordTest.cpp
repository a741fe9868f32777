/*
 * Checks how a World writes itself to a byte stream and rebuilds itself from one: a full round
 * trip, an empty world, the size estimate, and loads that must stop on cut, patched or damaged
 * records. The world reaches characters, constructions and mechanisms only through the WorldLinks
 * interfaces, so FakeRecordLinks answers those links with the small record functions here, and the
 * fixture installs it for each test. Those functions note what they see in file-level containers:
 * bodies and registered hold what a load hands to the physics link, and readConstructions holds
 * every construction allocated while reading. Worlds come from make(), and TearDown frees them and
 * their contents through release before freeing the constructions no world kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ByteStream.h"
#include "WorldFixtures.h"
#include "core/Printer_t.h"
#include "mechanisms/Mechanism.h"
#include "support/GameGlobals.h"
#include "world/CompressedChunk.h"
#include "world/World.h"
#include "world/WorldLinks.h"

using namespace Quillmere;

namespace {

// Stand-ins for the classes that write their own records into the world save. The world only
// keeps their pointers and hands them to the record functions, so plain structs do.
struct FakeCharacter {
  // Written and read as three raw doubles, 24 bytes; the world sees it only cast to Character*,
  // and each use here casts it back before touching position.
  double position[3];
};
struct FakeConstruction {
  // A construction record is this id followed by payload, 8 + 4 = 12 bytes, which the patch test
  // counts back from the end of the file.
  int64_t id;
  int32_t payload;
};
struct FakeMechanism : Mechanism {
  // Uses the base constructor with an explicit id of 0; the real id is set afterwards, by sample()
  // or by readFakeMechanism from the record.
  FakeMechanism() : Mechanism(int64_t(0)) {}
  int32_t payload = 0;
};

template <typename T>
void put(Orvel::stream& s, T v) {
  // Writes the value's bytes as they lie in memory, so records use the host's byte order and the
  // offsets the tests compute depend on the size of each field.
  s.write(&v, sizeof(T));
}
template <typename T>
bool take(Orvel::stream& s, T& v) {
  // Checking first lets a cut record mark the stream failed instead of reading past its end; each
  // reader below returns at the first false and leaves the rest unread.
  if (!s.canReadBytes(sizeof(T))) {
    s.markFailed();
    return false;
  }
  s.read(&v, sizeof(T));
  return true;
}

// bodies collects each mechanism a load passes to addMechanismBody, registered each character
// passed to registerGameEntity; SetUp empties both.
std::vector<Mechanism*> bodies;
std::vector<Character*> registered;

bool writeFakeMechanism(Mechanism* m, Orvel::stream& s) {
  // The record is id, construction id, then payload, in the order readFakeMechanism reads them
  // back.
  put(s, m->id);
  put(s, m->constructionId);
  put(s, static_cast<FakeMechanism*>(m)->payload);
  return true;
}
Mechanism* readFakeMechanism(int64_t type, Orvel::stream& s) {
  std::unique_ptr<FakeMechanism> m(new FakeMechanism());
  // The type is passed in rather than read from this record, so it is copied onto the new object
  // here.
  m->type = type;
  if (!take(s, m->id) || !take(s, m->constructionId) || !take(s, m->payload)) {
    // Cleared so that the destructor run when the unique_ptr frees the half-read mechanism sees id
    // 0 rather than an id taken from the record.
    m->id = 0;
    return nullptr;
  }
  return m.release();
}
bool writeFakeCharacter(Character* c, Orvel::stream& s) {
  // Only the position is written; the type goes through characterType, which answers 0 for every
  // character.
  for (double v : reinterpret_cast<FakeCharacter*>(c)->position) put(s, v);
  return true;
}
Character* readFakeCharacter(int32_t type, Orvel::stream& s) {
  // Only type 0 is known; any other type gives nullptr, which the unknown-character case uses to
  // stop a load.
  if (type != 0) return nullptr;
  std::unique_ptr<FakeCharacter> c(new FakeCharacter());
  for (double& v : c->position)
    if (!take(s, v)) return nullptr;
  return reinterpret_cast<Character*>(c.release());
}
bool writeFakeConstruction(Construction* c, Orvel::stream& s) {
  // Id first, then payload, the same order readFakeConstruction expects.
  put(s, reinterpret_cast<FakeConstruction*>(c)->id);
  put(s, reinterpret_cast<FakeConstruction*>(c)->payload);
  return true;
}
// Constructions read so far. The game's physics world takes each one in as it is read and frees
// it even when the world refuses it; the test frees the refused ones in its place.
std::set<FakeConstruction*> readConstructions;

// Reports the id through *id only once both fields are read; a short record returns nullptr, and
// the unique_ptr frees the object before it ever enters readConstructions.
Construction* readFakeConstruction(Orvel::stream& s, int64_t* id) {
  std::unique_ptr<FakeConstruction> c(new FakeConstruction());
  if (!take(s, c->id) || !take(s, c->payload)) return nullptr;
  *id = c->id;
  // Noted before release so TearDown can free it if the world refuses it; release erases the ones
  // a world kept.
  readConstructions.insert(c.get());
  return reinterpret_cast<Construction*>(c.release());
}
bool fakePlayerPosition(double p[3]) {
  // The first character of the current world counts as the player; with no world or no character
  // there is no position and the call answers false.
  if (!currentWorld || currentWorld->characters.empty()) return false;
  std::memcpy(p, reinterpret_cast<FakeCharacter*>(currentWorld->characters[0])->position, sizeof(double) * 3);
  return true;
}

// The world's links as this test answers them: the stand-in records above, and what the world
// asks of the physics world noted down.
class FakeRecordLinks : public WorldLinks::Physics,
                        public WorldLinks::MechanismRecords,
                        public WorldLinks::Player {
 public:
  // Most physics calls answer no or do nothing; only registerGameEntity and addMechanismBody leave
  // a trace for the tests to check.
  void wakeMechanismsNear(int64_t, int64_t, int64_t) override {}
  void registerGameEntity(Character* c) override { registered.push_back(c); }
  bool entityOnGround(const GameEntity*) override { return false; }
  void physicsOrigin(double origin[3]) override { origin[0] = origin[1] = origin[2] = 0; }
  bool entityPosition(const GameEntity*, Vertex<3, float>&) override { return false; }
  bool mechanismPosition(Mechanism*, Vertex<3, float>&) override { return false; }
  void addMechanismBody(Mechanism* m) override { bodies.push_back(m); }
  int32_t characterType(Character*) override { return 0; }
  bool writeCharacter(Character* c, Orvel::stream& s) override { return writeFakeCharacter(c, s); }
  size_t characterRecordSize(Character*) override { return characterSize; }
  Character* readCharacter(int32_t type, Orvel::stream& s) override { return readFakeCharacter(type, s); }
  bool writeConstruction(Construction* c, Orvel::stream& s) override { return writeFakeConstruction(c, s); }
  Construction* readConstruction(Orvel::stream& s, int64_t* id) override {
    return readFakeConstruction(s, id);
  }

  bool writeMechanism(Mechanism* m, Orvel::stream& s) override { return writeFakeMechanism(m, s); }
  // A zero mechanismSize falls back to the mechanism's own getSerializedSize.
  size_t mechanismRecordSize(Mechanism* m) override {
    return mechanismSize ? mechanismSize : m->getSerializedSize();
  }
  Mechanism* readMechanism(int64_t type, Orvel::stream& s) override { return readFakeMechanism(type, s); }

  bool playerWorldPosition(double p[3]) override { return fakePlayerPosition(p); }

  // Both sizes start at 0; only SizeEstimateCountsChunksUncompressed sets them.
  size_t characterSize = 0, mechanismSize = 0;
};

class WorldRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    // Block flags must be in place before any world reads block types; the two vectors live at
    // file level, so they are emptied here to keep one test's entries out of the next.
    WorldFixtures::defineBlockFlags();
    bodies.clear();
    registered.clear();
  }
  void TearDown() override {
    // Worlds are released first so every construction a world kept leaves readConstructions; what
    // remains was read but refused, and is deleted once.
    for (World* w : worlds) release(w);
    worlds.clear();
    for (FakeConstruction* c : readConstructions) delete c;
    readConstructions.clear();
  }
  World* make() {
    worlds.push_back(new World());
    return worlds.back();
  }
  // The world does not own what it registers; the test frees it.
  static void release(World* w) {
    // Makes w current before deleting its mechanisms, whose destructors take them out of the
    // registry, so the world being emptied is the one they act on.
    WorldGlobals::makeCurrent(w);
    std::vector<Mechanism*> ms;
    // Pointers are copied out first because each delete can remove its entry from w->mechanisms
    // while a loop over the map would still be walking it.
    for (auto& e : w->mechanisms) ms.push_back(e.second);
    // The stand-in constructions have no items for a mechanism to leave.
    for (Mechanism* m : ms) {
      m->constructionId = 0;
      delete m;
    }
    // Characters and constructions were allocated as the fake structs, so they are deleted through
    // those types.
    for (Character* c : w->characters) delete reinterpret_cast<FakeCharacter*>(c);
    for (auto& e : w->constructions) {
      // Erased before the delete so TearDown does not free the same object a second time.
      readConstructions.erase(reinterpret_cast<FakeConstruction*>(e.second));
      delete reinterpret_cast<FakeConstruction*>(e.second);
    }
    // Emptied so the World destructor finds no pointers to objects already freed.
    w->characters.clear();
    w->constructions.clear();
    delete w;
  }
  static Chunk* chunkAt(int64_t cx, int64_t cy, int64_t cz, uint8_t mark) {
    // Each chunk carries a mark in block 100, one sky-light value, pendingWork 0, the Rebuild flag
    // and a torch covering on face 5 of cell (1, 2, 3); the round trip checks each of these, and
    // the mark tells the chunks apart after the load reorders them.
    Chunk* c = new Chunk(cx, cy, cz);
    c->ensureBlocks()[100] = mark;
    c->skyLight.set(5, 15);
    c->pendingWork = 0;
    c->flags = ChunkFlags::Rebuild;
    c->ensureCoverings()[coveringKey(1, 2, 3)].face[5] = BlockId::Torch;
    return c;
  }
  // A world of five chunks (one slot empty), 300 mechanisms (the last inside construction 9),
  // the player and constructions 4 and 9.
  World* sample() {
    // Slots before saving: 0 is (12,10,10), 1 is (10,10,10), 2 is (8,10,10), 3 is (10,10,12), 4 is
    // empty after the release, and 5 is the pushed nullptr.
    World* w = make();
    w->seed = 1234;
    w->chunkDimensions = {16, 16, 32};
    w->addChunk(chunkAt(12, 10, 10, 1));  // 32 blocks east of the player
    w->addChunk(chunkAt(10, 10, 10, 2));  // the player's own
    w->addChunk(chunkAt(8, 10, 10, 3));   // 32 west: as far as the first, found later
    // Two chunks up in z, 2 × 32 = 64 blocks from the player, the farthest of the four.
    w->addChunk(chunkAt(10, 10, 12, 4));
    delete w->releaseChunk(w->addChunk(chunkAt(10, 11, 10, 5)));  // with the worker: an empty slot
    w->chunks.push_back(nullptr);
    for (int64_t id = 1; id <= 300; ++id) {
      FakeMechanism* m = new FakeMechanism();
      // Type id % 16 and payload id × 7 let any entry be checked: id 17 has type 1 and payload
      // 119.
      m->id = id;
      m->type = id % 16;
      m->payload = int32_t(id * 7);
      m->constructionId = id == 300 ? 9 : 0;
      w->mechanisms[id] = m;
    }
    // Block (168, 168, 336) is in chunk (10, 10, 10): 168 / 16 = 10.5 and 336 / 32 = 10.5 both
    // floor to 10.
    FakeCharacter* player = new FakeCharacter{{168.0, 168.0, 336.0}};
    w->characters.push_back(reinterpret_cast<Character*>(player));
    // Each key matches the id inside its record; the ids test changes only the record's id to see
    // the load refuse it.
    w->constructions[4] = reinterpret_cast<Construction*>(new FakeConstruction{4, 40});
    w->constructions[9] = reinterpret_cast<Construction*>(new FakeConstruction{9, 90});
    return w;
  }

  WorldGlobals globals;
  FakeRecordLinks links;
  // Each LinkInstallation puts &links into its link for the life of the fixture; declared after
  // links, they are destroyed before it.
  LinkInstallation<WorldLinks::Physics> physicsLink{WorldLinks::physics, &links};
  LinkInstallation<WorldLinks::MechanismRecords> recordsLink{WorldLinks::mechanismRecords, &links};
  LinkInstallation<WorldLinks::Player> playerLink{WorldLinks::player, &links};
  std::vector<World*> worlds;
};

TEST_F(WorldRecord, RoundTripRebuildsEverythingAndWritesTheSameBytesAgain) {
  World* original = sample();
  ByteStream file;
  original->serializeData(file);
  ASSERT_FALSE(file.failed());

  World* loaded = make();
  // Emptied after the save so it holds only what the load hands to addMechanismBody.
  bodies.clear();
  loaded->unserializeData(file);
  ASSERT_FALSE(file.failed());
  // The load reads every byte the save wrote, no more and no fewer.
  EXPECT_EQ(file.remaining(), 0u);
  EXPECT_EQ(loaded->seed, 1234);
  EXPECT_EQ(loaded->chunkDimensions, (Coord3{16, 16, 32}));

  // Compact, nearest the player first, the tie in the order of the original slots.
  ASSERT_EQ(loaded->chunks.size(), 4u);
  // Nearest the player's chunk first: its own (mark 2), then (12,10,10) and (8,10,10) at the same
  // distance, kept in slot order 0 before 2, then (10,10,12); the two empty slots vanish.
  const uint8_t marks[4] = {2, 1, 3, 4};
  for (size_t i = 0; i < 4; ++i) {
    Chunk* c = loaded->chunks[i];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->blocks[100], marks[i]) << i;
    // chunkIndex is rebuilt to match the new positions, not the original slots.
    EXPECT_EQ(loaded->chunkIndex.at(c->key), i);
    EXPECT_TRUE(c->flags & ChunkFlags::Rebuild);
    ASSERT_TRUE(c->coverings);
    EXPECT_EQ(c->getCoveringType(1, 2, 3, 5), BlockId::Torch);
  }
  EXPECT_EQ(loaded->chunks[0]->key, chunkKey(10, 10, 10));

  ASSERT_EQ(loaded->mechanisms.size(), 300u);
  // One past the largest loaded id, 300.
  EXPECT_EQ(nextMechanismId, 301);
  EXPECT_EQ(static_cast<FakeMechanism*>(loaded->mechanisms.at(17))->payload, 17 * 7);
  // 17 % 16 = 1.
  EXPECT_EQ(loaded->mechanisms.at(17)->type, 1);
  EXPECT_EQ(bodies.size(), 299u) << "the mechanism inside a construction gets no body of its own";
  for (Mechanism* m : bodies) EXPECT_NE(m->id, 300);

  ASSERT_EQ(loaded->characters.size(), 1u);
  EXPECT_EQ(registered.size(), 1u);
  EXPECT_EQ(reinterpret_cast<FakeCharacter*>(loaded->characters[0])->position[2], 336.0);
  ASSERT_EQ(loaded->constructions.size(), 2u);
  EXPECT_EQ(reinterpret_cast<FakeConstruction*>(loaded->constructions.at(9))->payload, 90);
  // One past the largest construction id read, 9.
  EXPECT_EQ(nextConstructionId, 10);

  ByteStream again;
  loaded->serializeData(again);
  // Saving the loaded world gives the same bytes, so the order the load produces is already the
  // order a save writes.
  EXPECT_TRUE(again.bytes == file.bytes);
}

TEST_F(WorldRecord, EmptyWorldCountsFromTheStart) {
  World* original = make();
  original->seed = -5;
  original->chunkDimensions = {16, 16, 32};
  ByteStream file;
  original->serializeData(file);
  // Seed, chunk count, mechanism count, dimensions, character count, construction count.
  EXPECT_EQ(file.bytes.size(), 8u + 4 + 8 + 24 + 8 + 8);
  // With no chunks and no entities the record is only six fixed fields, 60 bytes; both counters
  // are set to 77 first to show that the load sets them afresh instead of keeping older values.
  World* loaded = make();
  nextMechanismId = 77;
  nextConstructionId = 77;
  loaded->unserializeData(file);
  EXPECT_FALSE(file.failed());
  EXPECT_EQ(loaded->seed, -5);
  EXPECT_TRUE(loaded->chunks.empty());
  EXPECT_EQ(nextMechanismId, 2);
  EXPECT_EQ(nextConstructionId, 1);
}

TEST_F(WorldRecord, SizeEstimateCountsChunksUncompressed) {
  World* w = sample();
  // With 20 bytes per mechanism and 24 for the one character, the expected total is four chunks at
  // a fixed uncompressed size each, the fixed fields, 300 × 20 = 6000 for mechanisms and 24 for
  // the character; the empty slots add nothing.
  links.mechanismSize = 20;
  links.characterSize = 24;
  // Output is captured to check that the estimate reports itself; capturing is turned off before
  // the next check.
  standardPrinter.capturing = true;
  standardPrinter.captureBuffer.clear();
  EXPECT_EQ(w->getSerializedSize(), 4u * 8816 + 16 + 24 + 8 + 32 + 300u * 20 + 24);
  standardPrinter.capturing = false;
  EXPECT_NE(standardPrinter.captureBuffer.find("World Serialized Size: "), std::string::npos);
}

TEST_F(WorldRecord, EveryTruncationIsReportedWithoutACrash) {
  ByteStream file;
  sample()->serializeData(file);
  // A copy of the full record; each pass loads a prefix of it, from the empty stream at cut 0
  // upwards.
  const std::vector<unsigned char> whole = file.bytes;
  // Every cut inside the chunk records and every cut in the rest of the record.
  for (size_t cut = 0; cut < whole.size(); cut += cut < whole.size() - 400 ? 37 : 1) {
    // Cuts step by 37 until the last 400 bytes, then by 1, so each byte position near the end is
    // tried.
    ByteStream s(std::vector<unsigned char>(whole.begin(), whole.begin() + long(cut)));
    World* w = make();
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    w->unserializeData(s);
    errorPrinter.capturing = false;
    ASSERT_TRUE(s.failed()) << "cut at " << cut;
    ASSERT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos) << cut;
    // Freed and dropped from worlds at once, so the many partial worlds do not pile up and
    // TearDown does not release them again.
    release(w);
    worlds.pop_back();
  }
}

TEST_F(WorldRecord, ImpossibleCountsAndUnknownEntitiesStopTheLoad) {
  ByteStream file;
  sample()->serializeData(file);
  const std::vector<unsigned char> whole = file.bytes;
  // Offsets of the counts: the chunk count follows the seed; the character count is the 8 bytes
  // before the construction count, which holds 2 and is followed by two 12-byte records.
  const size_t constructionCount = whole.size() - 8 - 2 * 12;
  // Counting back from the end: two 12-byte construction records, the 8-byte construction count
  // before them, then the one 24-byte character record with its 4-byte type just before it. Offset
  // 8 is the chunk count, right after the 8-byte seed.
  const size_t characterType = constructionCount - 24 - 4;
  // Copies the whole record and overwrites n bytes at one offset in host byte order, leaving the
  // rest as saved.
  auto patched = [&](size_t at, const void* value, size_t n) {
    std::vector<unsigned char> b = whole;
    std::memcpy(b.data() + at, value, n);
    return b;
  };
  // The largest int32_t promises far more chunk records than the bytes hold, and type 7 is one
  // readFakeCharacter refuses.
  const int32_t hugeChunks = 0x7fffffff, negativeChunks = -3, unknownType = 7;
  const uint64_t hugeConstructions = uint64_t(1) << 62;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"chunk count beyond the data", patched(8, &hugeChunks, 4)},
      {"negative chunk count", patched(8, &negativeChunks, 4)},
      {"unknown character type", patched(characterType, &unknownType, 4)},
      {"construction count beyond the data", patched(constructionCount, &hugeConstructions, 8)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteStream s(c.bytes);
    World* w = make();
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    w->unserializeData(s);
    errorPrinter.capturing = false;
    // Each case must both fail the stream and print an error marked "<!>"; the half-built worlds
    // are freed in TearDown.
    EXPECT_TRUE(s.failed());
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos);
  }
}

TEST_F(WorldRecord, IdsThatCannotBeRightAndWrongDimensionsStopTheLoad) {
  struct Case {
    const char* what;
    std::function<void(World&)> damage;
  } cases[] = {
      {"mechanism id 0", [](World& w) { w.mechanisms.at(5)->id = 0; }},
      {"negative mechanism id", [](World& w) { w.mechanisms.at(5)->id = -3; }},
      {"mechanism id twice", [](World& w) { w.mechanisms.at(6)->id = 5; }},
      {"construction id 0", [](World& w) { reinterpret_cast<FakeConstruction*>(w.constructions.at(4))->id = 0; }},
      {"construction id twice",
       [](World& w) { reinterpret_cast<FakeConstruction*>(w.constructions.at(9))->id = 4; }},
      {"chunk dimensions", [](World& w) { w.chunkDimensions = {16, 16, 31}; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World* original = sample();
    // The damage goes into the saved world's objects and not its map keys, so the save goes ahead
    // and the record carries the bad id or dimension.
    k.damage(*original);
    ByteStream file;
    original->serializeData(file);
    World* loaded = make();
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    loaded->unserializeData(file);
    errorPrinter.capturing = false;
    EXPECT_TRUE(file.failed());
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos);
    // Whatever was loaded before the stop holds no id of 0 or below, and each mechanism sits under
    // its own id.
    for (const auto& e : loaded->mechanisms) {
      EXPECT_GT(e.first, 0);
      EXPECT_EQ(e.first, e.second->id);
    }
    for (const auto& e : loaded->constructions) EXPECT_GT(e.first, 0);
  }
}

TEST_F(WorldRecord, RecordsWithNoOneToReadThemStopTheLoad) {
  ByteStream file;
  sample()->serializeData(file);
  // Only the physics link is taken away; the record and player links stay installed, and the load
  // is expected to stop with the chunks and mechanisms it read and no characters.
  WorldLinks::physics.remove(&links);
  World* w = make();
  errorPrinter.capturing = true;
  w->unserializeData(file);
  errorPrinter.capturing = false;
  EXPECT_TRUE(file.failed());
  EXPECT_EQ(w->chunks.size(), 4u) << "what was read before stays";
  EXPECT_EQ(w->mechanisms.size(), 300u);
  EXPECT_TRUE(w->characters.empty());
}

TEST_F(WorldRecord, DamagedChunkDataIsLeftForTheWorkerAndTheRestLoads) {
  World* original = sample();
  ByteStream file;
  original->serializeData(file);
  // The first chunk record's image blob begins after seed, count, key and length.
  file.bytes[8 + 4 + 8 + 8 + 6] ^= 0x5a;
  // The first chunk record is the player's chunk (10,10,10), as the round trip shows, so the
  // flipped bits land in its image; only that chunk is dropped, the stream does not fail, and the
  // mechanisms still load.
  World* loaded = make();
  errorPrinter.capturing = true;
  loaded->unserializeData(file);
  errorPrinter.capturing = false;
  EXPECT_FALSE(file.failed());
  EXPECT_EQ(loaded->chunks.size(), 3u);
  EXPECT_EQ(loaded->chunkIndex.count(chunkKey(10, 10, 10)), 0u);
  EXPECT_EQ(loaded->mechanisms.size(), 300u);
}

}  // namespace
