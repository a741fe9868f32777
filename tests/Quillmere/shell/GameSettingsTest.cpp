/*
 * Checks the text form of GameSettings and its file reading and writing. text() writes eight "Key
 * value" lines in a fixed order, parse() reads such lines into the fields, and read() and write()
 * work on a path and return whether they succeeded. Bad lines leave fields unchanged, later lines
 * overwrite earlier ones, and out-of-range numbers are clamped; complaints go to errorPrinter's
 * capture buffer marked "<!>". Odd, oversized, unopenable and missing files are built with the
 * oddfiles helpers, and read() must refuse them promptly, keep the settings in force, and report
 * all but a missing file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Printer_t.h"
#include "shell/GameSettings.h"
#include "support/OddFiles.h"

using Quillmere::GameSettings;

namespace {

TEST(GameSettings, DefaultsWriteTheEightLinesInOrder) {
  GameSettings s;
  EXPECT_EQ(s.text(),
            "SmoothLighting false\nMaxVelocity 20\nFirst true\nChunkDrawRadius 6\nHeldTorches false\n"
            "GimbleLock true\nPrioritizeFramerate true\nViewAngle 45\n");
}

// Every field differs from its default, so comparing the two texts checks each key.
TEST(GameSettings, EveryWrittenValueReadsBack) {
  GameSettings s;
  s.smoothLighting = true;
  s.maxVelocity = 22.5f;
  s.first = false;
  s.chunkDrawRadius = 17;
  s.heldTorches = true;
  s.gimbleLock = false;
  s.prioritizeFramerate = false;
  s.viewAngle = 60.0f;
  std::istringstream in(s.text());
  GameSettings back;
  back.parse(in);
  EXPECT_EQ(back.text(), s.text());
  EXPECT_FLOAT_EQ(back.maxVelocity, 22.5f);
  EXPECT_EQ(back.chunkDrawRadius, 17);
}

// ViewAngle 55 overwrites the earlier 50. Blank and unknown lines are skipped. "True" is not
// "true". "fast" is no number and the bare ChunkDrawRadius has no value, so both keep their
// defaults, as does First, which is never mentioned.
TEST(GameSettings, OddLinesChangeNothingAndLaterLinesWin) {
  GameSettings s;
  std::istringstream in(
      "ViewAngle 50\n\nUnknownKey 3\nSmoothLighting True\nMaxVelocity fast\nChunkDrawRadius\n"
      "HeldTorches true\nViewAngle 55\n");
  s.parse(in);
  EXPECT_FLOAT_EQ(s.viewAngle, 55.0f);
  EXPECT_FALSE(s.smoothLighting) << "only the exact word true counts";
  EXPECT_FLOAT_EQ(s.maxVelocity, 20.0f);
  EXPECT_EQ(s.chunkDrawRadius, 6);
  EXPECT_TRUE(s.heldTorches);
  EXPECT_TRUE(s.first);
}

TEST(GameSettings, FileRoundTripAndMissingFile) {
  const std::string path = ::testing::TempDir() + "settings_roundtrip.dat";
  GameSettings s;
  s.maxVelocity = 22.0f;
  ASSERT_TRUE(s.write(path));
  std::ifstream in(path);
  std::string line1, line2;
  std::getline(in, line1);
  std::getline(in, line2);
  // Line two is MaxVelocity because of the fixed order; 22.0 is written as "22".
  EXPECT_EQ(line2, "MaxVelocity 22");
  GameSettings back;
  EXPECT_TRUE(back.read(path));
  EXPECT_FLOAT_EQ(back.maxVelocity, 22.0f);
  std::remove(path.c_str());

  GameSettings untouched;
  untouched.viewAngle = 70.0f;
  // A read that fails leaves the values already set, here 70, untouched.
  EXPECT_FALSE(untouched.read(::testing::TempDir() + "no/such/folder/settings.dat"));
  EXPECT_FLOAT_EQ(untouched.viewAngle, 70.0f);
  EXPECT_FALSE(s.write(::testing::TempDir() + "no/such/folder/settings.dat"));
}

// A value outside what the game can use is taken at the nearer end and reported; a value that
// is no number (or no number the field can hold) is reported and changes nothing.
TEST(GameSettings, FileValuesAreKeptInTheirRanges) {
  // Each case holds the three fields expected after parsing its single line, and whether a "<!>"
  // complaint is expected.
  struct Case {
    const char* line;
    float viewAngle;
    int32_t radius;
    float velocity;
    bool complaint;
  } cases[] = {
      {"ViewAngle 45", 45.0f, 6, 20.0f, false},
      {"ViewAngle 1", 1.0f, 6, 20.0f, false},
      {"ViewAngle 179", 179.0f, 6, 20.0f, false},
      {"ViewAngle 0.5", 1.0f, 6, 20.0f, true},
      {"ViewAngle 179.5", 179.0f, 6, 20.0f, true},
      {"ViewAngle 0", 1.0f, 6, 20.0f, true},
      {"ViewAngle 180", 179.0f, 6, 20.0f, true},
      {"ViewAngle -45", 1.0f, 6, 20.0f, true},
      {"ViewAngle 1e30", 179.0f, 6, 20.0f, true},
      {"ViewAngle nan", 45.0f, 6, 20.0f, true},
      {"ChunkDrawRadius 1", 45.0f, 1, 20.0f, false},
      {"ChunkDrawRadius 32", 45.0f, 32, 20.0f, false},
      {"ChunkDrawRadius 0", 45.0f, 1, 20.0f, true},
      {"ChunkDrawRadius -3", 45.0f, 1, 20.0f, true},
      {"ChunkDrawRadius 2147483648", 45.0f, 32, 20.0f, true},
      {"ChunkDrawRadius 99999999999999999999999", 45.0f, 6, 20.0f, true},
      {"MaxVelocity 1", 45.0f, 6, 1.0f, false},
      {"MaxVelocity 1000", 45.0f, 6, 1000.0f, false},
      {"MaxVelocity 999999", 45.0f, 6, 999999.0f, false},
      {"MaxVelocity 1000000", 45.0f, 6, 999999.0f, true},
      {"MaxVelocity -1", 45.0f, 6, 1.0f, true},
      {"MaxVelocity 0", 45.0f, 6, 1.0f, true},
      {"MaxVelocity 1e30", 45.0f, 6, 999999.0f, true},
      {"MaxVelocity 1e999", 45.0f, 6, 20.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameSettings s;
    std::istringstream in(std::string(c.line) + "\n");
    std::string previous;
    // The buffer is swapped out so this case sees only its own output; the second swap puts back
    // the earlier text and leaves this case's output in previous.
    previous.swap(errorPrinter.captureBuffer);
    const bool wasCapturing = errorPrinter.capturing;
    errorPrinter.capturing = true;
    s.parse(in);
    errorPrinter.capturing = wasCapturing;
    previous.swap(errorPrinter.captureBuffer);
    const std::string& said = previous;
    EXPECT_FLOAT_EQ(s.viewAngle, c.viewAngle);
    EXPECT_EQ(s.chunkDrawRadius, c.radius);
    EXPECT_FLOAT_EQ(s.maxVelocity, c.velocity);
    EXPECT_EQ(said.find("<!>") != std::string::npos, c.complaint) << said;
    // A complaint quotes the offending line.
    if (c.complaint) EXPECT_NE(said.find(c.line), std::string::npos) << said;
  }
}

// A settings file that is no regular file, or far larger than the eight lines the game writes, is
// refused at once with a message: the settings in force stay, as for a missing file, and the file
// is left as it is. (A FIFO with no writer held the game's first frame for good, a link to
// /dev/zero read for most of a minute.)
TEST(GameSettings, AFileThatIsNoSettingsFileIsRefusedWithoutWaiting) {
  const std::string folder = ::testing::TempDir() + "settings_odd_files/";
  // Starts from an empty folder so leftovers of an earlier run cannot change the cases.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  struct Case {
    oddfiles::Kind kind;
    uint64_t bytes;
  } cases[] = {
      {oddfiles::Kind::Fifo, 0},
      {oddfiles::Kind::ZeroDeviceLink, 0},
      {oddfiles::Kind::Folder, 0},
      {oddfiles::Kind::Sparse, GameSettings::largestFile + 1},
      {oddfiles::Kind::Sparse, uint64_t(256) << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(oddfiles::name(c.kind)) + " of " + std::to_string(c.bytes) + " bytes");
    const std::string path = folder + "settings.dat";
    // Each file holds a valid line, so a read that got through would change viewAngle from 70 to
    // 90.
    ASSERT_TRUE(oddfiles::make(c.kind, path, c.bytes, "ViewAngle 90\n"));
    GameSettings s;
    s.viewAngle = 70.0f;
    bool read = true;
    std::string said;
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    // returnsWithin reports whether the read came back within its limit rather than letting the
    // test hang.
    const bool returned =
        oddfiles::returnsWithin([&] { read = s.read(path); }, c.kind == oddfiles::Kind::Fifo ? path : "");
    errorPrinter.capturing = false;
    said.swap(errorPrinter.captureBuffer);
    EXPECT_TRUE(returned) << "the read did not come back";
    EXPECT_FALSE(read);
    EXPECT_FLOAT_EQ(s.viewAngle, 70.0f);
    EXPECT_NE(said.find("<!>Settings file " + path), std::string::npos) << said;
    std::error_code error;
    // The file must be left as it was: still a FIFO, and the sparse files still their full size.
    if (c.kind == oddfiles::Kind::Fifo) EXPECT_TRUE(std::filesystem::is_fifo(path, error));
    if (c.kind == oddfiles::Kind::Sparse) EXPECT_EQ(std::filesystem::file_size(path, error), c.bytes);
  }
  std::filesystem::remove_all(folder);
}

// A settings file that is there but cannot be opened is said to be so, with the reason; only a
// missing one is passed over in silence. The settings in force stay either way.
TEST(GameSettings, AFileThatCannotBeOpenedIsReportedAndAMissingOneIsNot) {
  const std::string folder = ::testing::TempDir() + "settings_refusing_files/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  oddfiles::openFoldersToEveryone(folder);
  const std::string path = folder + "settings.dat";
  // Each refusal is tried in a child process; the lambda's return value becomes its exit code.
  for (oddfiles::Refusal refusal : oddfiles::refusalsToTry()) {
    SCOPED_TRACE(oddfiles::name(refusal));
    ASSERT_TRUE(oddfiles::make(refusal, path, "ViewAngle 90\n"));
    const int exit = oddfiles::exitOfChildRefused(refusal, path, [&] {
      GameSettings s;
      s.viewAngle = 70.0f;
      errorPrinter.captureBuffer.clear();
      errorPrinter.capturing = true;
      const bool read = s.read(path);
      errorPrinter.capturing = false;
      // 1 means the read succeeded or changed the value; 2 means the message was missing or
      // different.
      if (read || s.viewAngle != 70.0f) return 1;
      // The opening parenthesis shows the reason follows the message.
      return errorPrinter.captureBuffer.find("<!>Settings file " + path + " cannot be opened (") != std::string::npos
                 ? 0
                 : 2;
    });
    EXPECT_EQ(exit, 0) << "2: nothing or something else was said";
  }
  // Removing the file makes the last read the missing-file case, which must print nothing.
  std::filesystem::remove_all(path);
  GameSettings s;
  errorPrinter.captureBuffer.clear();
  errorPrinter.capturing = true;
  EXPECT_FALSE(s.read(path));
  errorPrinter.capturing = false;
  EXPECT_EQ(errorPrinter.captureBuffer, "");
  std::filesystem::remove_all(folder);
}

}  // namespace
