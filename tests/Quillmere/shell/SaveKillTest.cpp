// Kills a process that saves a world over and over at random moments, many times, and checks
// after every kill that the slot's file (and its backup) still loads whole: the old world or the
// new one, never a mixture, never a cut file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "SampleWorld.h"
#include "core/Printer_t.h"
#include "shell/WorldFiles.h"
#include "support/GameGlobals.h"

using namespace Quillmere;

namespace {

constexpr int killCount = 200;

// Saves generation after generation into slot 0 until it is killed; generation g is told apart
// by the x of the floating origin.
// The child's copy of the parent's world is saved; it says on ready when it starts and again
// after every finished save, so that the parent can place kills among the saves however slow
// they are in the child (copy-on-write faults after the fork, sanitizers, a busy disk).
[[noreturn]] void saveForever(const std::string& folder, int64_t firstGeneration, OperariusTalpinis* worker,
                              int ready) {
  const char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(1);
  for (int64_t g = firstGeneration;; ++g) {
    size_t written = 0;
    writeWorldFile(
        folder, 0,
        [&](Orvel::stream& s) {
          WorldSaveFile::write(s, Vertex<3, int64_t>(g, 7, -3), Vertex<3, double>(0.25, 0.5, 0.75),
                               currentWorld, worker);
        },
        written);
    if (write(ready, &byte, 1) != 1) _exit(1);
  }
}

// Waits up to a minute for the child's next byte; false when none came.
bool waitForByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char byte = 0;
  return poll(&p, 1, 60000) == 1 && read(fd, &byte, 1) == 1;
}

// The generation in the file, or -1 when it does not load whole.
int64_t loadGeneration(const std::string& folder, const std::string& name) {
  std::vector<unsigned char> bytes;
  std::error_code error;
  if (!std::filesystem::exists(folder + name, error)) return -2;
  const std::string slotFile = folder + worldFileName(0);
  // readWorldFile reads the slot's own name; the backup is read through a copy under it.
  std::string from = folder;
  if (name != worldFileName(0)) {
    from = folder + "check/";
    std::filesystem::create_directories(from);
    std::filesystem::copy_file(folder + name, from + worldFileName(0),
                               std::filesystem::copy_options::overwrite_existing);
  }
  if (readWorldFile(from, 0, bytes) != WorldFileRead::Loaded) return -1;
  // The world being saved stays as it is: the file is read beside it, into a physics world of its own.
  PhysicsGlobals::SetAside saved;
  new MachinaPhysici();
  WorldSaveFile file;
  const bool read = file.read(bytes.data(), bytes.size());
  const bool whole = read && !file.hasDamagedParts();
  const int64_t generation = file.referenceBlock[0];
  delete file.worker;
  WorldSaveFile::freeWorld(false);
  return whole ? generation : -1;
}

TEST(SaveKill, TheSlotAlwaysHoldsTheOldOrTheNewWorld) {
  const std::string folder = ::testing::TempDir() + "quillmere_save_kill_" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  standardPrinter.setMuted(true);
  SampleWorld::prepareServices();
  OperariusTalpinis* worker = SampleWorld::build();

  // Half the rounds kill at a random moment after the child starts, over about three saves; the
  // other half wait until the child has finished one save and kill within the next, so that kills
  // also fall while a finished world is being replaced, however long a save takes here. The
  // save's length is first measured in this process, then taken from what the children report.
  const std::string timing = folder + "timing/";
  std::filesystem::create_directories(timing);
  const auto before = std::chrono::steady_clock::now();
  size_t timingWritten = 0;
  writeWorldFile(
      timing, 0,
      [&](Orvel::stream& s) {
        WorldSaveFile::write(s, Vertex<3, int64_t>(0, 7, -3), Vertex<3, double>(0.25, 0.5, 0.75),
                             currentWorld, worker);
      },
      timingWritten);
  int64_t saveMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before)
          .count();
  std::mt19937 random(20261213);
  int64_t lastSeen = 0;
  int killed = 0, generationsSeen = 0;
  for (int round = 0; round < killCount; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      saveForever(folder, lastSeen + 1, worker, ready[1]);
    }
    close(ready[1]);
    const bool afterASave = round % 2 == 1;
    if (waitForByte(ready[0])) {
      const auto started = std::chrono::steady_clock::now();
      if (afterASave && waitForByte(ready[0])) {
        saveMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count();
      }
      const int64_t spread = afterASave ? saveMicroseconds : std::max<int64_t>(25000, 3 * saveMicroseconds);
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, spread)(random)));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);  // only now: a child writing to a closed pipe would die of that, not of the kill
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;

    const int64_t current = loadGeneration(folder, worldFileName(0));
    if (lastSeen == 0 && current == -2) continue;  // killed before the very first save finished
    ASSERT_GE(current, 0) << "round " << round << ": the slot's file does not load whole";
    ASSERT_GE(current, lastSeen) << "round " << round << ": the slot went back to an older world";
    const int64_t backup = loadGeneration(folder, backupFileName(0));
    if (backup != -2) {
      ASSERT_GE(backup, 0) << "round " << round << ": the backup does not load whole";
      EXPECT_LE(backup, current) << "round " << round;
    }
    if (current > lastSeen) ++generationsSeen;
    lastSeen = current;
  }
  standardPrinter.setMuted(false);
  std::printf("%d kills survived, %d of them after a new world had replaced the old, last world %lld\n",
              killed, generationsSeen, static_cast<long long>(lastSeen));
  EXPECT_EQ(killed, killCount);
  EXPECT_GT(generationsSeen, 0);
  delete worker;
  WorldSaveFile::freeWorld();
  std::filesystem::remove_all(folder);
}

}  // namespace
