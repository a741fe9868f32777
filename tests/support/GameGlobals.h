// The game's process-wide objects and links as a test finds and leaves them, one layer on top of
// the other so that a test takes the one of the highest layer it uses (WorldGlobals for the world
// store alone, GameGlobals for everything). While one lives, the links a test of a part leaves
// empty on purpose (the renderer's meshes and the physics beside a world alone, the rope and
// mechanism drawing beside the physics and the mechanisms) hold quiet stand-ins that answer as the
// empty link would, so that they do not report themselves; a link the test or a part installs
// itself replaces its stand-in. When it goes it takes its
// stand-ins out again and leaves no current world, physics world or home beacon, and the companion
// cube free. Use it as a member of a fixture or of a test, or derive from GameGlobalsTest.
#pragma once

#include <gtest/gtest.h>

#include "mechanisms/CompanionCube.h"
#include "mechanisms/ConfigurationWindows.h"
#include "mechanisms/HomeBeacon.h"
#include "mechanisms/MechanismDrawing.h"
#include "physics/ConstraintDrawing.h"
#include "physics/LightShading.h"
#include "physics/MachinaPhysici.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace GameGlobalsSupport {

// Fills an empty slot for as long as it lives; never displaces an installed link.
template <typename Interface>
class QuietLink {
 public:
  QuietLink(LinkSlot<Interface>& slot, Interface* standIn) : slot(slot), standIn(standIn) {
    slot.installIfEmpty(standIn);
  }
  ~QuietLink() { slot.remove(standIn); }
  QuietLink(const QuietLink&) = delete;
  QuietLink& operator=(const QuietLink&) = delete;

 private:
  LinkSlot<Interface>& slot;
  Interface* standIn;
};

class NoMeshes : public Quillmere::WorldLinks::Meshes {
 public:
  void queueChunkRebuild(uint64_t) override {}
  void chunkSlotEmptied(uint64_t) override {}
};

class NoPlayer : public Quillmere::WorldLinks::Player {
 public:
  bool playerWorldPosition(double[3]) override { return false; }
};

// What the world meets while no physics world is installed, as a base for a test's stand-in that
// answers one call of its own: nothing gets a body, no one stands, no record is written or read.
class NoPhysics : public Quillmere::WorldLinks::Physics {
 public:
  void wakeMechanismsNear(int64_t, int64_t, int64_t) override {}
  void registerGameEntity(Quillmere::Character*) override {}
  bool entityOnGround(const Quillmere::GameEntity*) override { return false; }
  void physicsOrigin(double origin[3]) override { origin[0] = origin[1] = origin[2] = 0; }
  bool entityPosition(const Quillmere::GameEntity*, Vertex<3, float>&) override { return false; }
  bool mechanismPosition(Quillmere::Mechanism*, Vertex<3, float>&) override { return false; }
  void addMechanismBody(Quillmere::Mechanism*) override {}
  int32_t characterType(Quillmere::Character*) override { return 0; }
  bool writeCharacter(Quillmere::Character*, Orvel::stream&) override { return false; }
  size_t characterRecordSize(Quillmere::Character*) override { return 0; }
  Quillmere::Character* readCharacter(int32_t, Orvel::stream&) override { return nullptr; }
  bool writeConstruction(Quillmere::Construction*, Orvel::stream&) override { return false; }
  Quillmere::Construction* readConstruction(Orvel::stream&, int64_t*) override { return nullptr; }
};

class NoRopeDrawing : public Quillmere::ConstraintDrawing {
 public:
  void addConstraint(Quillmere::VivaridevizConstraint*) override {}
  void removeConstraint(Quillmere::VivaridevizConstraint*) override {}
};

class FullBrightness : public Quillmere::LightShading {
 public:
  float brightness(int) const override { return 1.0f; }
};

class NoMechanismDrawing : public Quillmere::MechanismDrawing {
 public:
  void releaseMechanism(Quillmere::Mechanism*) override {}
};

class NoConfigurationWindows : public Quillmere::ConfigurationWindows {
 public:
  OrvelWindow* openConfigurationWindow() override { return nullptr; }
};

}  // namespace GameGlobalsSupport

// The world store alone: no renderer, no game widget.
class WorldGlobals {
 public:
  WorldGlobals() = default;
  ~WorldGlobals() { Quillmere::currentWorld = nullptr; }
  WorldGlobals(const WorldGlobals&) = delete;
  WorldGlobals& operator=(const WorldGlobals&) = delete;

  // Makes the world the current one; its destructor ends that again.
  static void makeCurrent(Quillmere::World* world) { Quillmere::currentWorld = world; }

 private:
  GameGlobalsSupport::NoMeshes noMeshes;
  GameGlobalsSupport::NoPhysics noPhysics;
  GameGlobalsSupport::NoPlayer noPlayer;
  GameGlobalsSupport::QuietLink<Quillmere::WorldLinks::Meshes> meshes{Quillmere::WorldLinks::meshes,
                                                                      &noMeshes};
  GameGlobalsSupport::QuietLink<Quillmere::WorldLinks::Physics> physics{Quillmere::WorldLinks::physics,
                                                                        &noPhysics};
  GameGlobalsSupport::QuietLink<Quillmere::WorldLinks::Player> player{Quillmere::WorldLinks::player,
                                                                      &noPlayer};
};

// The world and the physics, without the game widget.
class PhysicsGlobals : public WorldGlobals {
 public:
  // The current world and physics world stand aside while it lives (a test makes its own) and
  // come back when it goes.
  class SetAside {
   public:
    SetAside() : world(Quillmere::currentWorld), physics(Quillmere::machinaPhysici) {
      Quillmere::currentWorld = nullptr;
      Quillmere::machinaPhysici = nullptr;
    }
    ~SetAside() {
      Quillmere::currentWorld = world;
      Quillmere::machinaPhysici = physics;
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

   private:
    Quillmere::World* world;
    Quillmere::MachinaPhysici* physics;
  };

 private:
  GameGlobalsSupport::NoRopeDrawing noRopes;
  GameGlobalsSupport::FullBrightness fullBrightness;
  GameGlobalsSupport::QuietLink<Quillmere::ConstraintDrawing> ropes{Quillmere::ConstraintDrawing::link,
                                                                    &noRopes};
  GameGlobalsSupport::QuietLink<const Quillmere::LightShading> shading{Quillmere::LightShading::link,
                                                                       &fullBrightness};
};

// The world, the physics and the mechanisms, without the game widget.
class MechanismGlobals : public PhysicsGlobals {
 public:
  MechanismGlobals() {
    Quillmere::homeBeacon = nullptr;
    Quillmere::companionCubeAvailable = true;
  }
  ~MechanismGlobals() {
    Quillmere::homeBeacon = nullptr;
    Quillmere::companionCubeAvailable = true;
  }

 private:
  GameGlobalsSupport::NoMechanismDrawing noMechanismDrawing;
  GameGlobalsSupport::NoConfigurationWindows noWindows;
  GameGlobalsSupport::QuietLink<Quillmere::MechanismDrawing> mechanismDrawing{
      Quillmere::MechanismDrawing::link, &noMechanismDrawing};
  GameGlobalsSupport::QuietLink<Quillmere::ConfigurationWindows> windows{
      Quillmere::ConfigurationWindows::link, &noWindows};
};

// Every layer. The renderer and the game widget install their own links when a test makes them;
// the renderer alone keeps the view a test sets by hand (and says once that no game gives it).
class GameGlobals : public MechanismGlobals {};

// A test fixture with the globals of the layers it names.
template <typename Globals>
class GlobalsTest : public ::testing::Test {
 protected:
  Globals globals;
};

using GameGlobalsTest = GlobalsTest<GameGlobals>;
