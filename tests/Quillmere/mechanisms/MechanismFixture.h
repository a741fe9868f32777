// A live World to hold the mechanisms of a test, with a few loaded chunks around block
// (160..191, 160..175, 320..351), and helpers that own the mechanisms the test makes and take
// them out again the way the game does: wires first, then the object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "mechanisms/CompanionCube.h"
#include "mechanisms/HomeBeacon.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

class MechanismTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const uint8_t flags[Quillmere::blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
    for (int i = 0; i < Quillmere::blockTypeCount; ++i) Quillmere::blockTypes[i].flags = flags[i];
    world.reset(new Quillmere::World(0, 0, 0));
    for (int64_t cx = 10; cx <= 11; ++cx)
      for (int64_t cz = 10; cz <= 10; ++cz) {
        Quillmere::Chunk* c = new Quillmere::Chunk(cx, 10, cz);
        c->flags = 0;
        world->addChunk(c);
      }
  }

  void TearDown() override {
    // A mechanism the test or the game already deleted (a replaced home beacon) has left the table.
    std::vector<Quillmere::Mechanism*> live;
    for (const auto& o : owned)
      if (o.first == 0 || world->getMechanism(o.first) == o.second) live.push_back(o.second);
    for (Quillmere::Mechanism* m : live)
      if (m->id != 0) m->disconnectAll();
    for (Quillmere::Mechanism* m : live) delete m;
    owned.clear();
    world.reset();
  }

  template <typename M>
  M* keep(M* m) {
    if (m) owned.emplace_back(m->id, m);
    return m;
  }

  // Placed on the top face of block (bx, by, bz).
  Quillmere::Mechanism* place(int64_t type, int64_t bx = 165, int64_t by = 165, int64_t bz = 330,
                              int64_t face = 5) {
    return keep(Quillmere::createMechanismOfType(type, bx, by, bz, face));
  }

  // Removes the mechanism the way the game shell does.
  void removeMechanism(Quillmere::Mechanism* m) {
    m->disconnectAll();
    for (auto it = owned.begin(); it != owned.end(); ++it)
      if (it->second == m) {
        owned.erase(it);
        break;
      }
    delete m;
  }

  void frame(float dt = 1.0f / 60) { Quillmere::Mechanism::evaluateWorld(*world, dt); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Every wire id stored anywhere names a live mechanism, and every wire is stored at both ends.
  void expectWiringConsistent() {
    for (const auto& entry : world->mechanisms) {
      Quillmere::Mechanism* m = entry.second;
      for (int i = 0; i < 4; ++i) {
        if (m->inputs[i] == 0) continue;
        Quillmere::Mechanism* source = world->getMechanism(m->inputs[i]);
        ASSERT_NE(source, nullptr) << "input " << i << " of " << m->id << " names a dead mechanism";
        int found = 0;
        for (int j = 0; j < 4; ++j)
          for (size_t k = 0; k < source->outputTargets[j].size(); ++k)
            if (source->outputTargets[j][k] == m->id && source->outputTargetInputs[j][k] == uint64_t(i))
              ++found;
        EXPECT_EQ(found, 1) << "wire into input " << i << " of " << m->id;
      }
      for (int j = 0; j < 4; ++j) {
        ASSERT_EQ(m->outputTargets[j].size(), m->outputTargetInputs[j].size());
        for (size_t k = 0; k < m->outputTargets[j].size(); ++k) {
          Quillmere::Mechanism* target = world->getMechanism(m->outputTargets[j][k]);
          ASSERT_NE(target, nullptr) << "output " << j << " of " << m->id << " names a dead mechanism";
          EXPECT_EQ(target->inputs[m->outputTargetInputs[j][k]], m->id);
        }
      }
    }
  }

  MechanismGlobals globals;
  std::unique_ptr<Quillmere::World> world;
  // Each with the id it had when kept; empty objects have 0 and are always deleted.
  std::vector<std::pair<int64_t, Quillmere::Mechanism*>> owned;
};

// Captures what a printer writes while it lives.
class PrinterCapture {
 public:
  explicit PrinterCapture(Printer_t& p) : printer(p) {
    printer.captureBuffer.clear();
    printer.capturing = true;
  }
  ~PrinterCapture() {
    printer.capturing = false;
    printer.captureBuffer.clear();
  }
  std::string text() const { return printer.captureBuffer; }

 private:
  Printer_t& printer;
};

// A record written into memory and the stream to read it back from.
struct RecordBuffer {
  explicit RecordBuffer(Quillmere::Mechanism& m) : bytes(m.getSerializedSize() + 64) {
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
    m.serializeData(out);
    written = out.bytesWritten();
    bytes.resize(written);
  }
  std::vector<unsigned char> bytes;
  size_t written = 0;
};
