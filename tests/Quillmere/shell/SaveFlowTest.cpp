// The game widget's saves as a player meets them: Escape pauses and saves, play resumes after
// the save, leaving or quitting waits for it or saves first, a failed save says so, and damaged
// slot files are refused or loaded with a notice without costing the slot its backup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "SampleWorld.h"
#include "ShellTestSupport.h"
#include "graphics/Texture.h"
#include "gui/InputEvent.h"
#include "mechanisms/MechanismTypes.h"
#include "physics/InventoryIdentifier.h"
#include "physics/ItemStack.h"
#include "render/GraphicsBridge.h"
#include "shell/ArsTalpinis.h"
#include "shell/InventoryWidget.h"
#include "shell/ItemDisplayWidget.h"
#include "shell/NoticeWindow.h"
#include "shell/PauseWindow.h"
#include "shell/SpecificConflux.h"
#include "shell/WorldFiles.h"
#include "support/GameGlobals.h"
#include "support/OddFiles.h"
#include "widgets/TextDisplay.h"

using namespace Quillmere;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t slot = 8;

struct SaveFlow : ::testing::Test {
  GameGlobals globals;
  SpecificConflux<ArsTalpinis>* app = nullptr;
  std::string folder;

  // Each test plays in a folder of its own: test programs run side by side and would otherwise
  // share the slot files.
  fs::path home;
  fs::path ownFolder;

  void SetUp() override {
    home = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "saveflowXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ownFolder = pattern;
    fs::create_directories(ownFolder / "run");
    fs::current_path(ownFolder / "run");
    app = new SpecificConflux<ArsTalpinis>();
    app->arguments = {"quillmere"};
    app->initialize();
    ASSERT_NE(theGame, nullptr);
    folder = saveFolder();
    fs::create_directories(folder);
    removeSlotFiles();
  }
  void TearDown() override {
    if (theGame != nullptr) theGame->releaseWorld();
    delete app;
    removeSlotFiles();
    std::error_code error;
    fs::current_path(home, error);
    fs::remove_all(ownFolder, error);
  }
  void removeSlotFiles() {
    std::error_code error;
    for (const std::string& name :
         {worldFileName(slot), backupFileName(slot), tempFileName(slot), thumbnailFileName(slot)})
      fs::remove_all(folder + name, error);
  }
  // A folder with a file in it where the temporary file should go: the save cannot clear the
  // name, and fails.
  void blockTemporaryName() {
    fs::create_directories(folder + tempFileName(slot));
    std::ofstream(folder + tempFileName(slot) + "/kept") << "kept";
  }
  std::string contents(const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void press(int32_t key) {
    InputEvent event;
    event.keyCode = key;
    theGame->keyPressed(event);
  }
  // Frames until the running save has been taken in.
  void runUntilSaved() {
    for (int i = 0; i < 3000 && theGame->saves().running(); ++i) {
      theGame->update(1.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(theGame->saves().running()) << "the save never finished";
  }
  // The sample world's save file, built and freed beside the game's own physics world.
  std::vector<unsigned char> sampleSave(int64_t originX = 0) {
    SampleWorld::PhysicsAside aside;
    OperariusTalpinis* worker = SampleWorld::build();
    std::vector<unsigned char> bytes = SampleWorld::movedOrigin(SampleWorld::saveBytes(worker), originX);
    delete worker;
    WorldSaveFile::freeWorld();
    return bytes;
  }
  // A world as the game writes it with its player half a block above the lowest z of the span
  // where chunks can be keyed (or in the middle of another block), in the chunks around him, so
  // that the physics runs at once. The sample's construction stands a few blocks from him.
  std::vector<unsigned char> edgeSave(
      const Vertex<3, int64_t>& block = Vertex<3, int64_t>(5120136, 5120136, int64_t(worldSpanLow(2)))) {
    SampleWorld::PhysicsAside aside;
    OperariusTalpinis* worker = SampleWorld::build();
    currentWorld->getCharacter(0)->position = Vertex<3, float>();
    for (auto& entry : currentWorld->constructions) entry.second->transform.setOrigin(btVector3(-8, 0, 2));
    for (int64_t cx = (block[0] >> 4) - 1; cx <= (block[0] >> 4) + 1; ++cx)
      for (int64_t cy = (block[1] >> 4) - 1; cy <= (block[1] >> 4) + 1; ++cy)
        for (int64_t cz = (block[2] >> 5) - 1; cz <= (block[2] >> 5); ++cz) {
          auto* chunk = new Chunk(cx, cy, cz);
          chunk->pendingWork = 0;
          currentWorld->addChunk(chunk);
        }
    std::vector<unsigned char> bytes(size_t(8) << 20);
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
    WorldSaveFile::write(out, block, Vertex<3, double>(0.5, 0.5, 0.5), currentWorld, worker);
    EXPECT_FALSE(out.failed());
    bytes.resize(out.bytesWritten());
    delete worker;
    WorldSaveFile::freeWorld();
    return bytes;
  }
  void putSlotFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(folder + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string noticeText() {
    auto* notice = static_cast<NoticeWindow*>(theGame->screens().noticeWindow());
    return notice != nullptr ? notice->message->getText() : std::string();
  }
  // The slot's file read the way a load reads it; nothing of it is kept.
  bool slotLoadsWhole(const std::string& name) {
    std::vector<unsigned char> bytes;
    std::ifstream in(folder + name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    PhysicsGlobals::SetAside playing;
    new MachinaPhysici();
    WorldSaveFile file;
    const bool read = file.read(bytes.data(), bytes.size());
    const bool whole = read && !file.hasDamagedParts();
    delete file.worker;
    if (read)
      WorldSaveFile::freeWorld(false);
    else
      delete machinaPhysici;
    return whole;
  }
};

TEST_F(SaveFlow, EscapeResumeEscapeInOneBatchRunsOneSaveAfterTheOther) {
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  press(65307);  // pause and save
  press(65307);  // resume: waits for the save
  EXPECT_FALSE(theGame->paused);
  EXPECT_FALSE(theGame->saves().running());
  press(65307);  // pause and save again
  EXPECT_TRUE(theGame->paused);
  runUntilSaved();
  EXPECT_TRUE(theGame->saves().lastSucceeded());
  EXPECT_FALSE(theGame->screens().pauseWindow()->savingText->showing);
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
  EXPECT_TRUE(slotLoadsWhole(backupFileName(slot))) << "the second save kept the first as the backup";
  EXPECT_FALSE(fs::exists(folder + tempFileName(slot)));
}

TEST_F(SaveFlow, LeavingWhileSavingWaitsAndForgetsThePlayer) {
  theGame->loadWorld(slot);
  ASSERT_NE(theGame->screens().inventoryWidget()->inventory, nullptr);
  press(65307);
  theGame->returnToLoadScreen();
  EXPECT_EQ(currentWorld, nullptr);
  EXPECT_EQ(theGame->worker, nullptr);
  EXPECT_FALSE(theGame->saves().running());
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
  EXPECT_EQ(theGame->screens().inventoryWidget()->inventory, nullptr) << "no pointer into the freed player stays";
  for (ItemDisplayWidget* display : theGame->screens().inventoryWidget()->firstGridDisplays)
    if (display != nullptr) EXPECT_EQ(display->inventory, nullptr);
  EXPECT_TRUE(theGame->screens().mainMenu()->showing);
}

TEST_F(SaveFlow, QuittingFromAWorldSavesItFirst) {
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  // What the quit keys and the window's close button do: the request saves, the shutdown ends.
  EXPECT_TRUE(app->mayQuit());
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
}

// The game owns the process's physics world: it goes with the game, from the load screen too.
TEST_F(SaveFlow, TheGameTakesItsPhysicsWorldWithItWhenItGoes) {
  ASSERT_NE(machinaPhysici, nullptr);
  EXPECT_TRUE(app->mayQuit());
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
  EXPECT_EQ(machinaPhysici, nullptr);
}

TEST_F(SaveFlow, AFailedSaveIsShownAndTheSlotKeepsItsPicture) {
  theGame->loadWorld(slot);
  blockTemporaryName();
  Texture* picture = theGame->screens().slotWidget(slot)->getTexture();
  press(65307);
  runUntilSaved();
  EXPECT_FALSE(theGame->saves().lastSucceeded());
  EXPECT_TRUE(theGame->screens().pauseWindow()->saveFailedText->showing);
  EXPECT_EQ(theGame->screens().pauseWindow()->saveFailedText->getText(),
            "Saving failed: tmp8.dat is in the way in the save folder and could not be removed; the slot keeps "
            "its previous save");
  EXPECT_FALSE(theGame->screens().pauseWindow()->savingText->showing);
  EXPECT_EQ(theGame->screens().slotWidget(slot)->getTexture(), picture);
  EXPECT_FALSE(fs::exists(folder + worldFileName(slot)));
  EXPECT_FALSE(fs::exists(folder + thumbnailFileName(slot)));
  // Play resumes; the next pause tries again and clears the note when it succeeds.
  press(65307);
  fs::remove_all(folder + tempFileName(slot));
  press(65307);
  runUntilSaved();
  EXPECT_TRUE(theGame->saves().lastSucceeded());
  EXPECT_FALSE(theGame->screens().pauseWindow()->saveFailedText->showing);
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
}

// The window's close button or a quit key while the world cannot be saved (a full folder stands where
// the temporary file goes): the program stays, paused, and says so; the next request quits
// without saving, even once the disk would take the file.
TEST_F(SaveFlow, ACloseRequestWhoseSaveFailsKeepsTheProgramAndTheNextQuitsWithoutSaving) {
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  blockTemporaryName();
  EXPECT_FALSE(app->mayQuit());
  ASSERT_NE(theGame, nullptr);
  EXPECT_TRUE(theGame->paused);
  EXPECT_TRUE(theGame->screens().pauseWindow()->showing);
  EXPECT_TRUE(theGame->screens().pauseWindow()->saveFailedText->showing);
  ASSERT_NE(theGame->screens().noticeWindow(), nullptr);
  auto* notice = static_cast<NoticeWindow*>(theGame->screens().noticeWindow());
  EXPECT_EQ(notice->message->getText().rfind("Saving failed: tmp8.dat is in the way", 0), 0u)
      << notice->message->getText();
  EXPECT_FALSE(fs::exists(folder + worldFileName(slot)));

  fs::remove_all(folder + tempFileName(slot));
  EXPECT_TRUE(app->mayQuit());
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
  EXPECT_FALSE(fs::exists(folder + worldFileName(slot))) << "the second request quits without saving";
}

// Back in play after the refused quit, what is played is worth a save again: the next request
// saves (the disk takes the file now) and the program may end.
TEST_F(SaveFlow, PlayResumedAfterARefusedQuitIsSavedAtTheNextRequest) {
  theGame->loadWorld(slot);
  blockTemporaryName();
  EXPECT_FALSE(app->mayQuit());
  ASSERT_NE(theGame->worker, nullptr);
  EXPECT_TRUE(theGame->worker->thread.joinable()) << "the world streams again after the refused quit";
  theGame->screens().noticeWindow()->windowClose();
  for (int i = 0; i < 120 && theGame->screens().noticeWindow() != nullptr; ++i) app->tick(1.0f);
  theGame->resumeGame();
  EXPECT_FALSE(theGame->paused);
  fs::remove_all(folder + tempFileName(slot));
  EXPECT_TRUE(app->mayQuit());
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
}

// A file cut short, and one whose floating origin lies where no chunk can be keyed (moved by
// 2^36 blocks).
TEST_F(SaveFlow, ADamagedSlotFileIsRefusedWithANoticeAndLeftAsItIs) {
  struct Case {
    const char* what;
    int64_t originX;
    bool cut;
  } cases[] = {{"cut in half", 0, true}, {"origin moved 2^36 blocks", int64_t(1) << 36, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = sampleSave(c.originX);
    if (c.cut) bytes.resize(bytes.size() / 2);
    {
      std::ofstream out(folder + worldFileName(slot), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    theGame->loadWorld(slot);
    EXPECT_EQ(currentWorld, nullptr);
    EXPECT_EQ(homeBeacon, nullptr) << "a beacon read before the damage is gone again";
    EXPECT_TRUE(companionCubeAvailable);
    EXPECT_NE(theGame->screens().noticeWindow(), nullptr);
    EXPECT_EQ(contents(worldFileName(slot)), std::string(bytes.begin(), bytes.end()));
  }

  // A world started while the notice is still up on the load screen is played with the mouse:
  // the notice went away with the load screen.
  const std::vector<unsigned char> whole = sampleSave();
  {
    std::ofstream out(folder + worldFileName(slot), std::ios::binary);
    out.write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size()));
  }
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  ASSERT_NE(theGame->screens().noticeWindow(), nullptr);
  EXPECT_FALSE(theGame->screens().mainMenu()->isVisible());
  EXPECT_FALSE(theGame->isAnyWindowOpen());
}

// The notice of a refused slot file speaks of the backup only as it is: one that loads is named
// as the way back, one that would be refused too is said to be so, an absent one is not named.
TEST_F(SaveFlow, ARefusedSlotFileNamesItsBackupOnlyAsItIs) {
  std::vector<unsigned char> cut = sampleSave();
  cut.resize(cut.size() / 2);
  const std::vector<unsigned char> whole = sampleSave();
  struct Case {
    const char* what;
    const std::vector<unsigned char>* backup;
    const char* told;
  } cases[] = {
      {"no backup", nullptr, nullptr},
      {"a backup that loads", &whole, "rename it to world8.dat to play it"},
      {"a backup refused too", &cut, "cannot be loaded either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeSlotFiles();
    putSlotFile(worldFileName(slot), cut);
    if (c.backup != nullptr) putSlotFile(backupFileName(slot), *c.backup);
    theGame->loadWorld(slot);
    EXPECT_EQ(currentWorld, nullptr);
    const std::string text = noticeText();
    EXPECT_EQ(text.rfind("World 8 could not be loaded", 0), 0u) << text;
    if (c.told != nullptr)
      EXPECT_NE(text.find(c.told), std::string::npos) << text;
    else
      EXPECT_EQ(text.find(backupFileName(slot)), std::string::npos) << text;
    EXPECT_EQ(contents(worldFileName(slot)), std::string(cut.begin(), cut.end()));
    if (c.backup != nullptr)
      EXPECT_EQ(contents(backupFileName(slot)), std::string(c.backup->begin(), c.backup->end()));
    EXPECT_EQ(homeBeacon, nullptr) << "nothing of the backup stays";
    EXPECT_TRUE(companionCubeAvailable);
  }
  // The slot plays on after the tries.
  putSlotFile(worldFileName(slot), whole);
  theGame->loadWorld(slot);
  EXPECT_NE(currentWorld, nullptr);
}

// A slot whose file is missing but whose backup is there is no empty slot: a new world made there
// would have its second save rotate over the backup, the old world's last copy. The notice says
// what the backup is and what to do; nothing is made, and the backup stays as it was.
TEST_F(SaveFlow, ASlotWithOnlyItsBackupMakesNoWorldAndTellsWhatTheBackupIs) {
  std::vector<unsigned char> cut = sampleSave();
  cut.resize(cut.size() / 2);
  const std::vector<unsigned char> whole = sampleSave();
  struct Case {
    const char* what;
    const std::vector<unsigned char>* backup;
    const char* told;
  } cases[] = {
      {"a backup that loads", &whole,
       "World 8 has no file world8.dat.\nThe save before it is kept as world8.bak: rename it to world8.dat to "
       "play it, or remove it to start a new world there."},
      {"a backup that does not load", &cut,
       "World 8 has no file world8.dat.\nThe save before it, world8.bak, cannot be loaded either: remove it to "
       "start a new world there."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeSlotFiles();
    putSlotFile(backupFileName(slot), *c.backup);
    for (int attempt = 0; attempt < 2; ++attempt) {
      theGame->loadWorld(slot);
      EXPECT_EQ(currentWorld, nullptr) << "a new world was made over the backup";
      EXPECT_EQ(noticeText(), c.told);
      EXPECT_TRUE(theGame->screens().mainMenu()->isVisible());
      EXPECT_EQ(homeBeacon, nullptr) << "nothing of the backup stays";
      if (currentWorld != nullptr) {
        // As a player would go on: two saves, the second rotating the new world's first save.
        for (int save = 0; save < 2; ++save) {
          press(65307);
          runUntilSaved();
          press(65307);
        }
        theGame->returnToLoadScreen();
      }
    }
    std::error_code error;
    EXPECT_FALSE(fs::exists(folder + worldFileName(slot), error));
    EXPECT_FALSE(fs::exists(folder + tempFileName(slot), error));
    EXPECT_TRUE(contents(backupFileName(slot)) == std::string(c.backup->begin(), c.backup->end()))
        << "the backup changed";
  }
  // With neither file the slot is empty, and a new world is made in it.
  removeSlotFiles();
  theGame->loadWorld(slot);
  EXPECT_NE(currentWorld, nullptr);
}

// A slot file of absurd size (sparse: it costs no disk) is refused with the notice, not read.
TEST_F(SaveFlow, ASlotFileOfAbsurdSizeIsRefusedWithANoticeAndLeftAsItIs) {
  putSlotFile(worldFileName(slot), sampleSave());
  const uintmax_t huge = uintmax_t(200) << 30;
  fs::resize_file(folder + worldFileName(slot), huge);
  theGame->loadWorld(slot);
  EXPECT_EQ(currentWorld, nullptr);
  EXPECT_EQ(noticeText().rfind("World 8 could not be loaded", 0), 0u) << noticeText();
  EXPECT_EQ(fs::file_size(folder + worldFileName(slot)), huge);
}

// A slot file the game cannot hold in memory (an 8 GB address-space limit, a sparse file of 8 GiB),
// and such a backup probed by the notice of a damaged slot file, are refused with the notice; the
// game goes on and both files stay as they were. In a child process: the limit holds for it alone.
TEST_F(SaveFlow, ASlotFileOrBackupTheGameHasNoMemoryForIsRefusedWithANotice) {
  if (!oddfiles::addressLimitWorks) return;
  std::vector<unsigned char> cut = sampleSave();
  cut.resize(cut.size() / 2);
  const uint64_t vast = uint64_t(8) << 30;
  struct Case {
    const char* what;
    bool vastSlotFile;
    const char* told;
  } cases[] = {
      {"the slot file", true, "World 8 could not be loaded"},
      {"the backup", false, "cannot be loaded either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeSlotFiles();
    if (c.vastSlotFile) {
      ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Sparse, folder + worldFileName(slot), vast, "head"));
    } else {
      putSlotFile(worldFileName(slot), cut);
      ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Sparse, folder + backupFileName(slot), vast, "head"));
    }
    const int exit = oddfiles::exitOfChildWithAddressLimit(8000000000u, [&] {
      theGame->loadWorld(slot);
      if (currentWorld != nullptr) return 1;
      if (noticeText().find(c.told) == std::string::npos) return 2;
      theGame->update(1.0f);
      return theGame->screens().mainMenu()->isVisible() ? 0 : 3;
    });
    EXPECT_EQ(exit, 0) << "101 is a std::bad_alloc that left the read";
    EXPECT_EQ(fs::file_size(folder + (c.vastSlotFile ? worldFileName(slot) : backupFileName(slot))), vast);
    if (!c.vastSlotFile) EXPECT_EQ(contents(worldFileName(slot)), std::string(cut.begin(), cut.end()));
  }
  removeSlotFiles();
}

// A slot file that is no regular file is refused with the notice at once, and left where it is.
TEST_F(SaveFlow, ASlotFileThatIsNoRegularFileIsRefusedWithANoticeWithoutWaiting) {
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    removeSlotFiles();
    const std::string path = folder + worldFileName(slot);
    ASSERT_TRUE(oddfiles::make(kind, path));
    EXPECT_TRUE(oddfiles::returnsWithin([&] { theGame->loadWorld(slot); }, kind == oddfiles::Kind::Fifo ? path : ""));
    EXPECT_EQ(currentWorld, nullptr) << "no new world is made to be saved over it";
    EXPECT_EQ(noticeText().rfind("World 8 could not be loaded", 0), 0u) << noticeText();
    std::error_code error;
    EXPECT_TRUE(fs::exists(fs::symlink_status(path, error)));
    if (currentWorld != nullptr) theGame->returnToLoadScreen();
  }
  removeSlotFiles();
}

// A slot file that is there but cannot be opened, or such a backup beside a damaged slot file, is
// refused with the notice, which says why: no new world is made to be saved over the slot file,
// and after the game went back to its menu both files are as they were. Each load runs in a child
// process, which may hold no descriptor or run as another user (nobody, when the test runs as
// root and the files belong to root).
TEST_F(SaveFlow, ASlotFileOrBackupThatCannotBeOpenedIsRefusedWithANoticeAndLeftAsItIs) {
  oddfiles::openFoldersToEveryone(folder);
  const std::vector<unsigned char> whole = sampleSave();
  std::vector<unsigned char> cut = whole;
  cut.resize(cut.size() / 2);
  const std::string wholeText(whole.begin(), whole.end()), cutText(cut.begin(), cut.end());
  for (oddfiles::Refusal refusal : oddfiles::refusalsToTry()) {
    for (bool slotFileRefuses : {true, false}) {
      SCOPED_TRACE(std::string(oddfiles::name(refusal)) + (slotFileRefuses ? " as the slot file" : " as the backup"));
      removeSlotFiles();
      // Beside a slot file that refuses, a backup that loads; beside a backup that refuses, a
      // damaged slot file.
      const std::string refusing = slotFileRefuses ? worldFileName(slot) : backupFileName(slot);
      const std::string beside = slotFileRefuses ? backupFileName(slot) : worldFileName(slot);
      const std::string besideText = slotFileRefuses ? wholeText : cutText;
      putSlotFile(beside, slotFileRefuses ? whole : cut);
      ASSERT_TRUE(oddfiles::make(refusal, folder + refusing, wholeText));
      const std::string told = slotFileRefuses ? "World 8 could not be loaded: its file world8.dat cannot be opened ("
                                               : "The save before it, world8.bak, cannot be loaded either.";
      const int exit = oddfiles::exitOfChildRefused(refusal, folder + refusing, [&] {
        theGame->loadWorld(slot);
        if (currentWorld != nullptr) return 1;
        if (noticeText().find(told) == std::string::npos) {
          std::fprintf(stderr, "notice: %s\n", noticeText().c_str());
          return 2;
        }
        theGame->update(1.0f);
        return theGame->screens().mainMenu()->isVisible() ? 0 : 3;
      });
      EXPECT_EQ(exit, 0) << "1: a new world was made over the slot file";
      std::error_code error;
      const fs::file_status status = fs::symlink_status(folder + refusing, error);
      const fs::file_type madeAs = refusal == oddfiles::Refusal::Socket     ? fs::file_type::socket
                                   : refusal == oddfiles::Refusal::LinkLoop ? fs::file_type::symlink
                                                                            : fs::file_type::regular;
      EXPECT_EQ(status.type(), madeAs) << "left where it was";
      if (madeAs == fs::file_type::regular)
        EXPECT_TRUE(contents(refusing) == wholeText) << "the refusing file changed";
      EXPECT_TRUE(contents(beside) == besideText) << "the file beside it changed";
      EXPECT_FALSE(fs::exists(folder + tempFileName(slot), error));
    }
  }
  // Only a slot with no file is empty: a new world is made in it.
  removeSlotFiles();
  theGame->loadWorld(slot);
  EXPECT_NE(currentWorld, nullptr);
}

// The player of a world at the lowest z of the span falls onto its edge and stands there; the
// Escape save and the save on close both write a world that loads again, and the slot's backup
// loads too.
TEST_F(SaveFlow, AWorldAtTheEdgeOfTheSpanLoadsAfterItsPlayerFellAndTheGameSavedTwice) {
  putSlotFile(worldFileName(slot), edgeSave());
  theGame->loadRadius = 2;
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  auto fall = [&](int64_t steps) {
    const int64_t until = theGame->physicsStepCount() + steps;
    for (int i = 0; i < 20000 && theGame->physicsStepCount() < until; ++i) theGame->update(1.0f);
    ASSERT_GE(theGame->physicsStepCount(), until) << "the physics never ran";
  };
  fall(120);
  const double lowest = worldSpanLow(2);
  EXPECT_GE(theGame->getPlayerPosition()[2], lowest);
  EXPECT_LT(theGame->getPlayerPosition()[2], lowest + 0.5) << "he fell as far as the edge";
  press(65307);
  runUntilSaved();
  EXPECT_TRUE(theGame->saves().lastSucceeded());
  press(65307);
  ASSERT_FALSE(theGame->paused);
  fall(60);
  EXPECT_TRUE(app->mayQuit());
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
  EXPECT_TRUE(slotLoadsWhole(backupFileName(slot)));
}

// ',' makes a construction three blocks ahead of the player. Half a block inside the +x edge of
// the span, facing out of it, that would stand beyond the edge, where no save can hold it: none is
// made there; facing back into the world one is. Each Escape saves the world, which loads again.
TEST_F(SaveFlow, AConstructionMadeAtTheEdgeOfTheSpanLeavesTheWorldSavable) {
  putSlotFile(worldFileName(slot), edgeSave(Vertex<3, int64_t>(int64_t(worldSpanHigh(0)) - 1, 5120136, 5120272)));
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  struct Case {
    const char* what;
    float yaw;
    float facingX;
    size_t made;
  } cases[] = {{"facing out of the span", 90.0f, 1.0f, 0}, {"facing into it", -90.0f, -1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->pitch = 90.0f;
    player->yaw = c.yaw;
    ASSERT_NEAR(player->getFacing()[0], c.facingX, 1e-4f);
    const size_t before = currentWorld->constructions.size();
    press(',');
    EXPECT_EQ(currentWorld->constructions.size(), before + c.made);
    press(65307);
    runUntilSaved();
    EXPECT_TRUE(theGame->saves().lastSucceeded()) << theGame->screens().pauseWindow()->saveFailedText->getText();
    EXPECT_FALSE(theGame->screens().pauseWindow()->saveFailedText->showing);
    press(65307);
    ASSERT_FALSE(theGame->paused);
  }
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot)));
}

// A world that a save refuses as it stands (a construction beyond the edge of the span, as the
// game once made them) says why in the pause window, not only on the error printer.
TEST_F(SaveFlow, ASaveRefusedAsTheWorldStandsSaysWhyOnTheScreen) {
  putSlotFile(worldFileName(slot), edgeSave(Vertex<3, int64_t>(int64_t(worldSpanHigh(0)) - 1, 5120136, 5120272)));
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  auto* outside = new Construction(Vertex<3, float>(3, 0, 0));
  currentWorld->addConstruction(outside, outside->id);
  machinaPhysici->addConstruction(outside);
  outside->addBlock(BlockId::TestBlock, 0, 0, 0);
  const std::string kept = contents(worldFileName(slot));
  press(65307);
  runUntilSaved();
  EXPECT_FALSE(theGame->saves().lastSucceeded());
  PauseWindow* pause = theGame->screens().pauseWindow();
  EXPECT_TRUE(pause->saveFailedText->showing);
  EXPECT_EQ(pause->saveFailedText->getText(), "Saving failed: construction " + std::to_string(outside->id) +
                                                  " lies out of any world; the slot keeps its previous save");
  EXPECT_EQ(contents(worldFileName(slot)), kept);
}

TEST_F(SaveFlow, AWorldWithDamagedPartsIsToldAndItsSavesKeepTheBackup) {
  std::vector<unsigned char> bytes = sampleSave();
  bytes[48 + 8 + 4 + 8 + 8 + 20] ^= 0x10;
  {
    std::ofstream out(folder + worldFileName(slot), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream backup(folder + backupFileName(slot), std::ios::binary);
    backup << "the save before";
  }
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_TRUE(theGame->saves().damagedWorld());
  EXPECT_NE(theGame->screens().noticeWindow(), nullptr);
  EXPECT_TRUE(theGame->isAnyWindowOpen());
  theGame->screens().noticeWindow()->windowClose();
  // The window closes with its animation.
  for (int i = 0; i < 120 && theGame->screens().noticeWindow() != nullptr; ++i) app->tick(1.0f);
  EXPECT_EQ(theGame->screens().noticeWindow(), nullptr);
  press(65307);
  runUntilSaved();
  EXPECT_TRUE(theGame->saves().lastSucceeded());
  EXPECT_EQ(contents(backupFileName(slot)), "the save before");
  EXPECT_TRUE(slotLoadsWhole(worldFileName(slot))) << "the save holds what loaded, damage left behind";
}

}  // namespace

// A save whose player stands millions of blocks from the physics frame's origin (the origin left
// at zero, as a world saved before its first physics step kept it) loads with the origin at the
// player. Drawn from so far, the frame loses the sky to single-precision error and shows the bare
// widget; the physics step that would move the origin waits for the chunks around the player,
// which at a large draw distance come late.
TEST_F(SaveFlow, APlayerSavedFarFromTheFrameOriginIsLoadedWithTheOriginAtHim) {
  const Vertex<3, float> far(5120136.5f, 5120136.5f, 5120528.0f);
  std::vector<unsigned char> bytes(size_t(8) << 20);
  {
    SampleWorld::PhysicsAside aside;
    OperariusTalpinis* worker = SampleWorld::build();
    currentWorld->getCharacter(0)->position = far;
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
    WorldSaveFile::write(out, Vertex<3, int64_t>(), Vertex<3, double>(), currentWorld, worker);
    bytes.resize(out.bytesWritten());
    delete worker;
    WorldSaveFile::freeWorld();
  }
  {
    std::ofstream file(folder + worldFileName(slot), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(machinaPhysici, nullptr);
  const Vertex<3, double> p = theGame->getPlayerPosition();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(p[i], double(far[i]), 0.5) << "the player stays where he was saved";
    EXPECT_LT(std::fabs(player->position[i]), 1.0f) << "the frame is centred on the player";
    EXPECT_NEAR(machinaPhysici->origin[i], far[i], 1.0f);
  }
}

namespace {

// Open air over a stone floor at z 330 in two chunks, the player standing on the floor, saved as
// the game writes it.
std::vector<unsigned char> floorSave() {
  SampleWorld::PhysicsAside aside;
  auto* world = new World(0, 0, 0);
  world->seed = 99;
  for (int64_t cx = 10; cx <= 11; ++cx) {
    auto* chunk = new Chunk(cx, 10, 10);
    chunk->ensureBlocks();
    chunk->pendingWork = 0;
    chunk->flags = 0;
    world->addChunk(chunk);
  }
  for (int64_t x = 160; x < 192; ++x)
    for (int64_t y = 160; y < 176; ++y) world->setBlock(x, y, 330, BlockId::Stone);
  auto* player = new Character();
  player->position = Vertex<3, float>(165.5f, 165.5f, 332.0f);
  world->addCharacter(player);
  auto* worker = new OperariusTalpinis(world->seed);
  worker->world = world;
  std::vector<unsigned char> bytes(size_t(8) << 20);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  WorldSaveFile::write(out, Vertex<3, int64_t>(), Vertex<3, double>(), world, worker);
  EXPECT_FALSE(out.failed());
  bytes.resize(out.bytesWritten());
  delete worker;
  WorldSaveFile::freeWorld();
  return bytes;
}

// The mechanism of the type whose cell has that x; any x when x is negative.
Mechanism* mechanismOfType(int64_t type, int64_t x = -1) {
  for (auto& entry : currentWorld->mechanisms)
    if (entry.second != nullptr && entry.second->type == type &&
        (x < 0 || entry.second->getBlockPosition().x == x))
      return entry.second;
  return nullptr;
}

std::vector<int> sourceLightAt(const std::vector<Coord3>& cells) {
  std::vector<int> levels;
  for (const Coord3& c : cells) levels.push_back(currentWorld->getSourceLightValue(c.x, c.y, c.z));
  return levels;
}

}  // namespace

// A torch, a variable torch lit by a lever and a thrown torch are in play when the player leaves
// for the load screen and when he quits. The renderer goes before the world; the light sources
// going with the world must neither ask it for meshes nor say anything, and the light they gave
// is in the save that was made before, and loads with it.
TEST_F(SaveFlow, LeavingAndQuittingAWorldWithLightsSaysNothingAndSavesTheLight) {
  // The torch's light as the game's resources give it, which a game without OpenGL does not read.
  struct TorchLight {
    uint16_t kept = coveringTypes[BlockId::Torch].lightLevel;
    TorchLight() { coveringTypes[BlockId::Torch].lightLevel = 14; }
    ~TorchLight() { coveringTypes[BlockId::Torch].lightLevel = kept; }
  } torchLight;
  putSlotFile(worldFileName(slot), floorSave());
  theGame->loadRadius = 2;
  // The renderer the game makes in a window, here without OpenGL.
  theGame->replaceRenderer(std::make_unique<GraphicsBridge>(GraphicsBridge::NoGraphics()));
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  auto hold = [&](int32_t category, int64_t id) {
    ItemStack& stack = player->inventory.getItemStack(
        InventoryIdentifier(InventoryIdentifier::FirstRow, theGame->firstGridSelection()));
    stack = ItemStack::item(category, id);
    stack.count = 5;
  };
  auto placeOnFloor = [&](int32_t category, int64_t id, int64_t x) {
    hold(category, id);
    PickResult hit;
    hit.fraction = 0.5f;
    hit.face = 5;
    hit.block = Vertex<3, int64_t>(x, 165, 330);
    theGame->placeInWorld(hit);
  };
  placeOnFloor(ItemCategory::Blocks, BlockId::Torch, 162);
  // An unlit variable torch in the torch's cell: it has no light to take away.
  placeOnFloor(ItemCategory::Mechanisms, VariableTorchType, 162);
  placeOnFloor(ItemCategory::Mechanisms, VariableTorchType, 169);
  placeOnFloor(ItemCategory::Mechanisms, LeverType, 171);
  ASSERT_NE(mechanismOfType(VariableTorchType, 162), nullptr);
  Mechanism* variableTorch = mechanismOfType(VariableTorchType, 169);
  Mechanism* lever = mechanismOfType(LeverType);
  ASSERT_NE(variableTorch, nullptr);
  ASSERT_NE(lever, nullptr);
  ASSERT_TRUE(variableTorch->connectInput(0, lever, 0));
  theGame->activateMechanism(lever->id);
  for (int i = 0; i < 3; ++i) theGame->evaluateMechanisms(1.0f / 60);
  hold(ItemCategory::Blocks, BlockId::Torch);
  theGame->throwSelectedItem();
  Mechanism* thrown = mechanismOfType(ThrowableTorchType);
  ASSERT_NE(thrown, nullptr);
  const std::vector<Coord3> cells = {
      {162, 165, 331}, variableTorch->getBlockPosition(), thrown->getBlockPosition()};
  const std::vector<int> lit = sourceLightAt(cells);
  ASSERT_EQ(lit, (std::vector<int>{14, 14, 15})) << "each source lights its own cell";

  auto savedLight = [&] {
    std::vector<unsigned char> bytes;
    std::ifstream in(folder + worldFileName(slot), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    PhysicsGlobals::SetAside playing;
    new MachinaPhysici();
    WorldSaveFile file;
    if (!file.read(bytes.data(), bytes.size())) {
      delete machinaPhysici;
      return std::vector<int>();
    }
    const std::vector<int> levels = sourceLightAt(cells);
    delete file.worker;
    WorldSaveFile::freeWorld(false);
    return levels;
  };

  shelltest::Capture errors(errorPrinter);
  // Escape, then "Return to load screen".
  press(65307);
  theGame->returnToLoadScreen();
  ASSERT_EQ(currentWorld, nullptr);
  EXPECT_FALSE(errors.contains("<!>")) << "leaving: " << errors.text();
  EXPECT_EQ(savedLight(), lit) << "the save made on leaving holds the light";

  theGame->replaceRenderer(std::make_unique<GraphicsBridge>(GraphicsBridge::NoGraphics()));
  theGame->loadWorld(slot);
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(sourceLightAt(cells), lit) << "the light loads with the world";
  // A quit key or the window's close button.
  EXPECT_TRUE(app->mayQuit());
  app->shutdown();
  EXPECT_EQ(theGame, nullptr);
  EXPECT_FALSE(errors.contains("<!>")) << "quitting: " << errors.text();
  EXPECT_EQ(savedLight(), lit) << "the save made on quitting holds the light";
}
