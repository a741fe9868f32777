#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/Printer_t.h"
#include "shell/WorldFiles.h"
#include "support/OddFiles.h"

namespace fs = std::filesystem;
using namespace Quillmere;

namespace {

struct SlotFolder : ::testing::Test {
  std::string folder;
  void SetUp() override {
    folder = ::testing::TempDir() + "quillmere_slots_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string contents(const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SlotFolder, WriteGoesThroughTheTemporaryFileAndReadsBack) {
  size_t written = 0;
  ASSERT_TRUE(writeWorldFile(
      folder, 3, [](Orvel::stream& s) { s.write("abcdefgh", 8); }, written));
  EXPECT_EQ(written, 8u);
  EXPECT_EQ(contents("world3.dat"), "abcdefgh");
  EXPECT_FALSE(fs::exists(folder + "tmp3.dat"));

  std::vector<unsigned char> back;
  EXPECT_EQ(readWorldFile(folder, 3, back), WorldFileRead::Loaded);
  ASSERT_EQ(back.size(), 8u);
  EXPECT_EQ(std::memcmp(back.data(), "abcdefgh", 8), 0);
}

// The file a save replaces is kept as the backup, one generation deep; a world that loaded with
// damaged parts leaves an existing backup alone.
TEST_F(SlotFolder, EachSaveKeepsThePreviousOneAsTheBackup) {
  size_t written = 0;
  auto save = [&](const char* text, BackupPolicy policy = BackupPolicy::Rotate) {
    return writeWorldFile(
        folder, 2, [&](Orvel::stream& s) { s.write(text, 3); }, written, policy);
  };
  ASSERT_TRUE(save("one"));
  EXPECT_FALSE(fs::exists(folder + "world2.bak")) << "a first save has nothing to keep";
  ASSERT_TRUE(save("two"));
  EXPECT_EQ(contents("world2.dat"), "two");
  EXPECT_EQ(contents("world2.bak"), "one");
  ASSERT_TRUE(save("thr"));
  EXPECT_EQ(contents("world2.bak"), "two");
  ASSERT_TRUE(save("fou", BackupPolicy::KeepExisting));
  EXPECT_EQ(contents("world2.dat"), "fou");
  EXPECT_EQ(contents("world2.bak"), "two") << "the backup of a damaged world's slot stays";
  fs::remove(folder + "world2.bak");
  ASSERT_TRUE(save("fiv", BackupPolicy::KeepExisting));
  EXPECT_EQ(contents("world2.bak"), "fou") << "without a backup the replaced file becomes it";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "world2.dat" || name == "world2.bak") << name << " left behind";
  }
}

TEST_F(SlotFolder, AFailedSaveLeavesTheBackupAsItWas) {
  size_t written = 0;
  for (const char* text : {"old", "new"})
    ASSERT_TRUE(writeWorldFile(
        folder, 1, [&](Orvel::stream& s) { s.write(text, 3); }, written));
  EXPECT_FALSE(writeWorldFile(
      folder, 1, [](Orvel::stream& s) { s.markFailed(); }, written));
  EXPECT_EQ(contents("world1.dat"), "new");
  EXPECT_EQ(contents("world1.bak"), "old");
}

TEST_F(SlotFolder, ATextFileIsReplacedWhole) {
  ASSERT_TRUE(writeTextFileDurably(folder + "settings.dat", "A 1\n"));
  ASSERT_TRUE(writeTextFileDurably(folder + "settings.dat", "B 2\n"));
  EXPECT_EQ(contents("settings.dat"), "B 2\n");
  EXPECT_FALSE(fs::exists(folder + "settings.dat.tmp"));
  EXPECT_FALSE(writeTextFileDurably(folder + "absent/settings.dat", "C 3\n"));
}

TEST_F(SlotFolder, AFailedWriteKeepsThePreviousSave) {
  size_t written = 0;
  ASSERT_TRUE(writeWorldFile(
      folder, 0, [](Orvel::stream& s) { s.write("old!", 4); }, written));
  EXPECT_FALSE(writeWorldFile(
      folder, 0,
      [](Orvel::stream& s) {
        s.write("new", 3);
        s.markFailed();
      },
      written));
  EXPECT_EQ(contents("world0.dat"), "old!");
  EXPECT_FALSE(fs::exists(folder + "tmp0.dat"));
}

TEST_F(SlotFolder, MissingFolderIsReportedAndNothingIsWritten) {
  size_t written = 0;
  EXPECT_FALSE(writeWorldFile(
      folder + "absent/", 1, [](Orvel::stream& s) { s.write("x", 1); }, written));
  std::vector<unsigned char> bytes;
  EXPECT_EQ(readWorldFile(folder + "absent/", 1, bytes), WorldFileRead::Absent);
}

TEST_F(SlotFolder, AnAbsentSlotIsAbsent) {
  std::vector<unsigned char> bytes;
  EXPECT_EQ(readWorldFile(folder, 6, bytes), WorldFileRead::Absent);
}

// A slot file of absurd size (a sparse file costs no disk) is refused with a message before any
// of it is read, and left as it is.
TEST_F(SlotFolder, AFileLargerThanAnyTheGameWritesIsRefusedUntouched) {
  const std::string path = folder + worldFileName(5);
  { std::ofstream(path, std::ios::binary) << "head"; }
  const uintmax_t huge = uintmax_t(200) << 30;
  fs::resize_file(path, huge);
  std::vector<unsigned char> bytes;
  Printer_t& printer = errorPrinter;
  printer.captureBuffer.clear();
  printer.capturing = true;
  const WorldFileRead read = readWorldFile(folder, 5, bytes);
  printer.capturing = false;
  EXPECT_EQ(read, WorldFileRead::Damaged);
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(printer.captureBuffer.find("<!>"), std::string::npos) << printer.captureBuffer;
  EXPECT_EQ(fs::file_size(path), huge);
  char head[4] = {};
  std::ifstream(path, std::ios::binary).read(head, 4);
  EXPECT_EQ(std::string(head, 4), "head") << "the file is not rewritten";
}

// A slot file or backup that is no regular file is damaged, said so at once and left as it is:
// neither a FIFO with no writer nor a link to a device holds the game, and none of them is taken
// for an empty slot that a new world would be saved over.
TEST_F(SlotFolder, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  for (oddfiles::Kind kind : {oddfiles::Kind::Fifo, oddfiles::Kind::ZeroDeviceLink, oddfiles::Kind::Folder}) {
    SCOPED_TRACE(oddfiles::name(kind));
    for (const std::string& name : {worldFileName(2), backupFileName(2)}) {
      const std::string path = folder + name;
      ASSERT_TRUE(oddfiles::make(kind, path));
      std::vector<unsigned char> bytes(3);
      WorldFileRead read = WorldFileRead::Loaded;
      Printer_t& printer = errorPrinter;
      printer.captureBuffer.clear();
      printer.capturing = true;
      EXPECT_TRUE(oddfiles::returnsWithin([&] { read = readWorldFileAt(path, bytes); },
                                          kind == oddfiles::Kind::Fifo ? path : ""));
      printer.capturing = false;
      EXPECT_EQ(read, WorldFileRead::Damaged);
      EXPECT_TRUE(bytes.empty());
      EXPECT_NE(printer.captureBuffer.find("<!>World file " + path), std::string::npos) << printer.captureBuffer;
      std::error_code error;
      EXPECT_TRUE(fs::exists(fs::symlink_status(path, error))) << "left where it was";
      fs::remove_all(path, error);
    }
  }
}

// A slot file or backup that is there but cannot be opened is no empty slot: it is damaged, said
// so with the reason, and left as it is, so that no new world is made and saved over it. Each
// read runs in a child process, which may hold no descriptor or run as another user; as root
// (as CI runs) the file the child may not read belongs to root and the child drops to nobody.
TEST_F(SlotFolder, AFileThatCannotBeOpenedIsDamagedNotAbsent) {
  oddfiles::openFoldersToEveryone(folder);
  for (oddfiles::Refusal refusal : oddfiles::refusalsToTry()) {
    SCOPED_TRACE(oddfiles::name(refusal));
    for (const std::string& name : {worldFileName(2), backupFileName(2)}) {
      const std::string path = folder + name;
      ASSERT_TRUE(oddfiles::make(refusal, path, "a world"));
      const int exit = oddfiles::exitOfChildRefused(refusal, path, [&] {
        std::vector<unsigned char> bytes(3);
        std::string problem = "untouched";
        errorPrinter.captureBuffer.clear();
        errorPrinter.capturing = true;
        const WorldFileRead read = readWorldFileAt(path, bytes, &problem);
        errorPrinter.capturing = false;
        if (read != WorldFileRead::Damaged) return read == WorldFileRead::Absent ? 1 : 2;
        if (!bytes.empty()) return 3;
        if (problem.rfind("cannot be opened (", 0) != 0) return 4;
        return errorPrinter.captureBuffer.find("<!>World file " + path + " cannot be opened") != std::string::npos ? 0
                                                                                                                : 5;
      });
      EXPECT_EQ(exit, 0) << "1: taken for an empty slot";
      std::error_code error;
      const fs::file_status status = fs::symlink_status(path, error);
      const fs::file_type madeAs = refusal == oddfiles::Refusal::Socket     ? fs::file_type::socket
                                   : refusal == oddfiles::Refusal::LinkLoop ? fs::file_type::symlink
                                                                            : fs::file_type::regular;
      EXPECT_EQ(status.type(), madeAs) << "left where it was";
      if (madeAs == fs::file_type::regular)
        EXPECT_EQ(contents(name), "a world");
      fs::remove_all(path, error);
    }
  }
  // Only a file that is not there is an empty slot, and says nothing of it.
  std::vector<unsigned char> bytes(3);
  std::string problem = "untouched";
  EXPECT_EQ(readWorldFileAt(folder + worldFileName(2), bytes, &problem), WorldFileRead::Absent);
  EXPECT_EQ(problem, "untouched");
  EXPECT_TRUE(bytes.empty());
}

// A slot file or backup that the game cannot hold in memory (an 8 GB address-space limit; a
// sparse file of 8 GiB and one of exactly the machine's memory) is damaged, not the end of the game.
TEST_F(SlotFolder, AFileTheGameHasNoMemoryForIsRefusedUntouched) {
  if (!oddfiles::addressLimitWorks) return;
  for (uint64_t size : {uint64_t(8) << 30, oddfiles::physicalMemory()}) {
    for (const std::string& name : {worldFileName(4), backupFileName(4)}) {
      SCOPED_TRACE(name + " of " + std::to_string(size) + " bytes");
      const std::string path = folder + name;
      ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Sparse, path, size, "head"));
      const int exit = oddfiles::exitOfChildWithAddressLimit(8000000000u, [&] {
        std::vector<unsigned char> bytes;
        errorPrinter.capturing = true;
        const WorldFileRead read = readWorldFileAt(path, bytes);
        errorPrinter.capturing = false;
        return read == WorldFileRead::Damaged && bytes.empty() &&
                       errorPrinter.captureBuffer.find("<!>World file " + path) != std::string::npos
                   ? 0
                   : 1;
      });
      EXPECT_EQ(exit, 0) << "101 is a std::bad_alloc that left the read";
      EXPECT_EQ(fs::file_size(path), size);
      char head[4] = {};
      std::ifstream(path, std::ios::binary).read(head, 4);
      EXPECT_EQ(std::string(head, 4), "head") << "the file is not rewritten";
      fs::remove(path);
    }
  }
}

// Whatever stands at a save's temporary name is the remains of something else: it is removed, not
// written through nor waited on. A link there leaves the file it names as it was, a FIFO does not
// hold the save, an empty folder gives way, and a folder that cannot be removed refuses the save
// with a message, leaving the previous save and the folder as they were. Each save runs in a
// child process that is ended if it waits, so that a save held by the FIFO fails the test.
TEST_F(SlotFolder, WhatStandsAtATemporaryNameIsReplacedNeverWrittenThrough) {
  struct Writer {
    const char* what;
    std::string temp, target, bystander;
    // What the refusal's message ends with, and what its failure words (if the writer gives any) say.
    std::string notDone, failureSays;
    std::function<bool(std::string& failure)> save;
  };
  const std::vector<Writer> writers = {
      {"a world", tempFileName(0), worldFileName(0), worldFileName(1), "; world 0 was not saved",
       "tmp0.dat is in the way",
       [&](std::string& failure) {
         size_t written = 0;
         return writeWorldFile(
             folder, 0, [](Orvel::stream& s) { s.write("new!", 4); }, written, BackupPolicy::Rotate,
             &failure);
       }},
      {"a text file", "settings.dat.tmp", "settings.dat", worldFileName(0),
       "; " + folder + "settings.dat was left as it is", "",
       [&](std::string&) { return writeTextFileDurably(folder + "settings.dat", "new!"); }},
  };
  enum class Obstacle { LinkToAFile, LinkToNothing, Fifo, EmptyFolder, FullFolder };
  const std::vector<std::pair<Obstacle, const char*>> obstacles = {
      {Obstacle::LinkToAFile, "a link to another file"},
      {Obstacle::LinkToNothing, "a link to no file"},
      {Obstacle::Fifo, "a FIFO"},
      {Obstacle::EmptyFolder, "an empty folder"},
      {Obstacle::FullFolder, "a folder with a file in it"},
  };
  for (const Writer& writer : writers) {
    for (const auto& [obstacle, name] : obstacles) {
      SCOPED_TRACE(std::string(writer.what) + " with " + name + " at " + writer.temp);
      fs::remove_all(folder);
      fs::create_directories(folder);
      { std::ofstream(folder + writer.target, std::ios::binary) << "old"; }
      { std::ofstream(folder + writer.bystander, std::ios::binary) << "another file's bytes"; }
      const std::string temp = folder + writer.temp;
      std::error_code error;
      switch (obstacle) {
        case Obstacle::LinkToAFile:
          fs::create_symlink(writer.bystander, temp, error);
          break;
        case Obstacle::LinkToNothing:
          fs::create_symlink("nothing.dat", temp, error);
          break;
        case Obstacle::Fifo:
          ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Fifo, temp));
          break;
        case Obstacle::EmptyFolder:
        case Obstacle::FullFolder:
          ASSERT_TRUE(oddfiles::make(oddfiles::Kind::Folder, temp));
          if (obstacle == Obstacle::FullFolder) std::ofstream(temp + "/kept") << "kept";
          break;
      }
      ASSERT_FALSE(error) << error.message();
      // 0: saved; 1: refused with the message and failure words; 2: refused without them.
      const int exit = oddfiles::exitOfChild(
          [] { return true; },
          [&] {
            std::string failure;
            errorPrinter.captureBuffer.clear();
            errorPrinter.capturing = true;
            const bool saved = writer.save(failure);
            errorPrinter.capturing = false;
            if (saved) return 0;
            const std::string& said = errorPrinter.captureBuffer;
            const size_t line = said.find("<!>Something stands at " + temp + " and could not be removed");
            return line != std::string::npos && said.find(writer.notDone, line) != std::string::npos &&
                           failure.find(writer.failureSays) != std::string::npos
                       ? 1
                       : 2;
          },
          std::chrono::seconds(10));
      EXPECT_NE(exit, -1) << "the save waited";
      EXPECT_EQ(contents(writer.bystander), "another file's bytes") << "written through the link";
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "nothing.dat"))) << "made through the link";
      if (obstacle == Obstacle::FullFolder) {
        EXPECT_EQ(exit, 1);
        EXPECT_EQ(contents(writer.target), "old");
        EXPECT_EQ(contents(writer.temp + "/kept"), "kept") << "the folder is left as it was";
      } else {
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(fs::symlink_status(folder + writer.target).type(), fs::file_type::regular);
        EXPECT_EQ(contents(writer.target), "new!");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << "left behind";
      }
    }
  }
}

TEST(WorldFileNames, SlotNumbersAreUnpadded) {
  EXPECT_EQ(worldFileName(0), "world0.dat");
  EXPECT_EQ(tempFileName(8), "tmp8.dat");
  EXPECT_EQ(thumbnailFileName(4), "world4.png");
  EXPECT_EQ(backupFileName(7), "world7.bak");
}

}  // namespace
