// The one save of the world in play that may run at a time: its thread, the flags that thread
// shares with the game's thread, the outcome of the last save and of a close request, and the
// slot picture that waits for the save's result. The game widget decides when to save; this
// keeps the save's state consistent and never lets its thread outlive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class Texture;

namespace Quillmere {

class SaveController {
 public:
  SaveController() = default;
  // A thread still running is waited for: it writes from what its owner is about to free.
  ~SaveController();
  SaveController(const SaveController&) = delete;
  SaveController& operator=(const SaveController&) = delete;

  // Set while a save writes (raised on the game's thread as it starts the save, cleared by the
  // save itself); the chunk exchange keeps away from the World meanwhile.
  bool saving() const { return savingFlag; }
  void setSaving(bool on) { savingFlag = on; }

  // A save thread exists (running or ended but not yet joined).
  bool running() const { return thread != nullptr; }
  // The thread has taken its last step: joining it is immediate.
  bool finished() const { return thread != nullptr && finishedFlag; }
  // Runs body on a thread of its own, with saving raised before the thread starts, so that no
  // frame between sees the World free. False, and nothing started, while a save runs.
  bool start(std::function<void()> body);
  // Takes over a thread that stands for a running save (one that holds the World, say).
  void adopt(std::unique_ptr<std::thread> running);
  // Waits for the save thread; false when there was none.
  bool join();

  // The save's last step: whether the slot's file was replaced and, when it was not, why, in
  // words for the player. Called on the save's thread.
  void finishWrite(bool replaced, std::string why = std::string());
  // Takes in the result of the save that ended; answers lastSucceeded.
  bool takeResult();
  // The last save of the world in play replaced the slot's file.
  bool lastSucceeded() const { return lastSaveSucceeded; }
  // Why the last save taken in failed; empty when it succeeded or did not say.
  const std::string& lastFailure() const { return lastSaveFailure; }

  // A world comes into play: nothing of the previous one's saves or close requests counts.
  void beginWorld();
  // The world in play was loaded with damaged parts: its saves leave the slot's backup alone.
  bool damagedWorld() const { return damaged; }
  void setDamagedWorld(bool on) { damaged = on; }

  // A close request found the save failing: the next one quits without saving.
  bool quitWithoutSaving() const { return skipSaveAtQuit; }
  void setQuitWithoutSaving(bool on) { skipSaveAtQuit = on; }
  // A close request has saved, or given up saving: the quit writes nothing more.
  bool quitSettled() const { return quitSaveSettled; }
  void settleQuit() { quitSaveSettled = true; }

  // The frame on the screen as the save starts, bottom row first, four bytes a pixel; the slot
  // keeps its picture until the world it shows is saved. An empty frame holds no picture.
  void holdFrame(std::vector<unsigned char> frame, int width, int height);
  // On the save thread: the held picture becomes the frame tinted by the border picture, at a
  // quarter of the frame's size (its pixels only: the game's thread uploads it). False when no
  // frame is held.
  bool composeThumbnail(Texture* border);
  // The picture composed for the save, until the save's result is taken.
  Texture* thumbnail() const { return pendingThumbnail.get(); }
  std::unique_ptr<Texture> takeThumbnail();
  // Drops the frame the save read from.
  void releaseFrame() { thumbnailFrame.clear(); }

  // Alpha of "Saving..." on the next frame: a pulse of 100 frames between 0.2 and 1.0.
  float nextPulseAlpha();
  static float pulseAlpha(int32_t pulse);

 private:
  std::atomic<bool> savingFlag{false};
  // Joined, never left to run on its own, before anything it writes from goes away.
  std::unique_ptr<std::thread> thread;
  std::atomic<bool> finishedFlag{false};
  // Set by the save thread before finishedFlag.
  std::atomic<bool> succeeded{false};
  // Written by the save thread before finishedFlag, read by the game's thread only once it has
  // joined the thread (or run the save itself).
  std::string failure;
  bool lastSaveSucceeded = false;
  std::string lastSaveFailure;
  bool damaged = false;
  bool skipSaveAtQuit = false;
  bool quitSaveSettled = false;
  std::unique_ptr<Texture> pendingThumbnail;
  std::vector<unsigned char> thumbnailFrame;
  int32_t pulse = 0;
};

}  // namespace Quillmere
