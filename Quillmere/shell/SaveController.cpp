/*
 * Implements SaveController, the single background save of the world in play, along with its
 * shared flags, its result hand-off and its thumbnail. start raises the saving flag and launches
 * the body, and the body ends by calling finishWrite. The game thread then joins and calls
 * takeResult, which copies the outcome into the "last save" fields. holdFrame keeps the screen
 * frame, composeThumbnail tints and shrinks it on the save thread, and takeThumbnail hands the
 * picture over.
 */
#include "shell/SaveController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/Texture.h"

namespace Quillmere {

SaveController::~SaveController() { join(); }

// Every per-save flag is reset before the thread exists, so a new save never sees an earlier
// save's outcome.
bool SaveController::start(std::function<void()> body) {
  if (thread != nullptr) return false;
  finishedFlag = false;
  succeeded = false;
  failure.clear();
  savingFlag = true;
  thread = std::make_unique<std::thread>(std::move(body));
  return true;
}

void SaveController::adopt(std::unique_ptr<std::thread> running) {
  // Any previous thread is joined first, so one thread is never dropped while another replaces it.
  join();
  thread = std::move(running);
}

bool SaveController::join() {
  if (thread == nullptr) return false;
  if (thread->joinable()) thread->join();
  thread.reset();
  return true;
}

void SaveController::finishWrite(bool replaced, std::string why) {
  // failure and succeeded are both written before finishedFlag, so a reader that sees finished
  // also sees the outcome.
  failure = replaced ? std::string() : std::move(why);
  succeeded = replaced;
  finishedFlag = true;
}

bool SaveController::takeResult() {
  finishedFlag = false;
  lastSaveSucceeded = succeeded;
  lastSaveFailure = lastSaveSucceeded ? std::string() : failure;
  return lastSaveSucceeded;
}

void SaveController::beginWorld() {
  damaged = false;
  lastSaveSucceeded = false;
  lastSaveFailure.clear();
  skipSaveAtQuit = false;
}

void SaveController::holdFrame(std::vector<unsigned char> frame, int width, int height) {
  pendingThumbnail.reset();
  thumbnailFrame = std::move(frame);
  // Any previous picture is dropped. The frame is kept even when the size is unusable, in which
  // case no texture is made.
  if (width > 0 && height > 0) pendingThumbnail = std::make_unique<Texture>(width, height);
}

bool SaveController::composeThumbnail(Texture* border) {
  Texture* thumbnail = pendingThumbnail.get();
  if (thumbnail == nullptr || thumbnailFrame.empty()) return false;
  const int w = thumbnail->width;
  const int h = thumbnail->height;
  // A frame whose byte count does not match w x h x 4 pixels leaves the thumbnail uncomposed but
  // still counts as held.
  if (w <= 0 || h <= 0 || thumbnailFrame.size() != size_t(w) * size_t(h) * 4) return true;
  const std::vector<unsigned char>& frame = thumbnailFrame;
  const int bw = std::max(1, border != nullptr ? border->width : 0);
  const int bh = std::max(1, border != nullptr ? border->height : 0);
  const bool haveBorder = border != nullptr && border->hasData() && border->width > 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The border is read as 256 x 192; a smaller picture is sampled with clamped coordinates.
      const int sx = std::min(int(float(x) * (1.0f / float(w) * 256.0f)), bw - 1);
      // For example, with a frame width of 512, x 511 maps to 255 on the border; with a 128-wide
      // border, it clamps to 127.
      const int sy = std::min(int(float(y) * (1.0f / float(h) * 192.0f)), bh - 1);
      const unsigned char* source = &frame[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const unsigned char white[4] = {255, 255, 255, 255};
      const unsigned char* tint = haveBorder ? border->pixel(sx, sy) : white;
      unsigned char* target = thumbnail->pixel(x, y);
      for (int c = 0; c < 4; ++c) {
        // Each channel is scaled by 1/255 and multiplied by the tint, so 200 tinted by 128 gives
        // 100.
        const float value = float(source[c]) * 0.003921569f * float(tint[c]);
        target[c] = (unsigned char)std::clamp(int(value), 0, 255);
      }
    }
  // The image alone: Texture::resize would upload, which only the game's thread may.
  thumbnail->OrvelImage::resize(Vertex<2, int>(w / 4, h / 4), 0);
  return true;
}

std::unique_ptr<Texture> SaveController::takeThumbnail() { return std::move(pendingThumbnail); }

float SaveController::nextPulseAlpha() { return pulseAlpha(++pulse); }

float SaveController::pulseAlpha(int32_t pulse) {
  // A pulse of 0 gives 1.0 and a pulse of 50 gives 0.2, repeating every 100 frames.
  return 0.6f + 0.4f * std::cos(float(pulse % 100) * 0.01f * 2.0f * float(M_PI));
}

}  // namespace Quillmere
