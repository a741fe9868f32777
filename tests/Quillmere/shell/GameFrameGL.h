// Fixture for tests that draw the game widget's frames for real on the 64-pixel test context: the
// application object and its resource library over scratch resources, as the program makes them,
// and a flat land of grass on stone at height 20 over five by five chunk columns, lit by the sky,
// with the player standing in the middle looking across it, written as a slot's file and loaded.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "SampleWorld.h"
#include "ShellTestSupport.h"
#include "core/OrvelStreams.h"
#include "render/GraphicsBridge.h"
#include "shell/WorldFiles.h"
#include "shell/WorldSaveFile.h"
#include "support/GLTestContext.h"
#include "support/SkyLitLand.h"
#include "world/OperariusTalpinis.h"

class GameFrameGL : public GLTest {
 protected:
  static constexpr int side = 64;
  static constexpr uint64_t drawSlot = 7;

  void SetUp() override {
    GLTest::SetUp();
    // As the program starts: the library after the application object, whose "register
    // components" its components answer, so that the fonts load.
    app = new SpecificConflux<Quillmere::ArsTalpinis>();
    library.reset(new Library_t());
    app->arguments = {"quillmere", "-r", resources.resourceFolder()};
    app->initGL();
    app->reshape(side, side);
    app->initialize();
    ASSERT_NE(Quillmere::theGame, nullptr);
  }
  void TearDown() override {
    if (Quillmere::theGame != nullptr && Quillmere::currentWorld != nullptr)
      Quillmere::theGame->returnToLoadScreen();
    // The windowing system outlives the application object: its widgets go with the program's
    // end, not to be drawn over the frames of a test after this one.
    app->shutdown();
    delete app;
    library.reset();
    GLTest::TearDown();
  }
  void frame() {
    app->tick(1.0f);
    app->draw();
    glFinish();
  }

  static void writeFlatLand() {
    using namespace Quillmere;
    // The game owns the process's physics world: this world is made and freed beside it.
    SampleWorld::PhysicsAside aside;
    skylitland::LandShape shape;
    shape.reach = 2;
    shape.bottomLayer = 0;
    shape.topLayer = 1;
    shape.groundHeight = [](int64_t, int64_t) { return 20; };
    shape.seed = 3;
    World* world = skylitland::makeSkyLitLand(shape);
    OperariusTalpinis worker(world->seed);
    worker.world = world;
    Orvel::fstream out(saveFolder() + worldFileName(drawSlot),
                       std::ios::out | std::ios::binary | std::ios::trunc);
    out.setMode(Orvel::ReadWrite);
    WorldSaveFile::write(out, Vertex<3, int64_t>(), Vertex<3, double>(), world, &worker);
    out.close();
    WorldSaveFile::freeWorld();
  }

  // Loads the flat land and draws until every chunk in reach has its mesh. Paused, so that
  // nothing moves between the frames a test compares.
  void loadFlatLand() {
    writeFlatLand();
    Quillmere::theGame->chunkDrawRadius = 2;
    Quillmere::theGame->loadRadius = 10;
    Quillmere::theGame->loadWorld(drawSlot);
    ASSERT_NE(Quillmere::currentWorld, nullptr);
    Quillmere::theGame->paused = true;
    size_t meshes = 0;
    for (int i = 0, still = 0; i < 2000 && still < 30; ++i) {
      frame();
      const size_t now = Quillmere::theGame->renderer()->chunkMeshes.size();
      still = now == meshes && now > 0 ? still + 1 : 0;
      meshes = now;
    }
    ASSERT_GT(meshes, 0u);
  }

  shelltest::ScratchResources resources;
  std::unique_ptr<Library_t> library;
  SpecificConflux<Quillmere::ArsTalpinis>* app = nullptr;
};
