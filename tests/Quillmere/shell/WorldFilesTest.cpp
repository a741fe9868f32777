#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/WorldFiles.h"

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

  char back[8] = {};
  size_t read = 0;
  EXPECT_EQ(readWorldFile(
                folder, 3, [&](Orvel::stream& s) { s.read(back, 8); }, read),
            WorldFileRead::Loaded);
  EXPECT_EQ(read, 8u);
  EXPECT_EQ(std::memcmp(back, "abcdefgh", 8), 0);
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
  size_t read = 0;
  EXPECT_EQ(readWorldFile(
                folder + "absent/", 1, [](Orvel::stream&) {}, read),
            WorldFileRead::Absent);
}

TEST_F(SlotFolder, ATruncatedFileIsDamagedAndLeftAlone) {
  { std::ofstream(folder + "world5.dat", std::ios::binary) << "short"; }
  size_t read = 0;
  char buffer[48];
  EXPECT_EQ(readWorldFile(
                folder, 5, [&](Orvel::stream& s) { s.read(buffer, sizeof buffer); }, read),
            WorldFileRead::Damaged);
  EXPECT_EQ(contents("world5.dat"), "short");
  EXPECT_EQ(readWorldFile(
                folder, 6, [](Orvel::stream&) {}, read),
            WorldFileRead::Absent);
}

TEST(WorldFileNames, SlotNumbersAreUnpadded) {
  EXPECT_EQ(worldFileName(0), "world0.dat");
  EXPECT_EQ(tempFileName(8), "tmp8.dat");
  EXPECT_EQ(thumbnailFileName(4), "world4.png");
}

}  // namespace
