// Copies of the frame on the screen: the slot thumbnail taken when Escape pauses and saves the
// game, and numbered screenshots, which never replace the screenshots of earlier runs.
#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/Texture.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "physics/Character.h"
#include "shell/ArsTalpinis.h"
#include "shell/PauseWindow.h"
#include "shell/SaveThread.h"
#include "shell/WorldFiles.h"
#include "widgets/TextDisplay.h"

namespace Quillmere {

void SaveThread::operator()() const { game->saveWorld(); }

namespace {

// The frame on the screen, bottom row first, four bytes a pixel. The front buffer of a window
// cannot be read back on every driver (software renderers and composited windows answer zeros),
// so the frame is drawn once more into the back buffer, unswapped, and read from there.
std::vector<unsigned char> readFrame(int w, int h) {
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
  if (pixels.empty()) return pixels;
  if (conflux != nullptr) conflux->draw();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Thumbnails that a newer one replaced in the main menu. The compositor's extra atlas may still
// list one until its next full update, so each is freed, with its OpenGL name, only once that
// update has run.
std::vector<Texture*>& retiredThumbnails() {
  static std::vector<Texture*> retired;
  return retired;
}

void freeRetiredThumbnails() {
  if (Compositor_t::fullUpdateRequested) return;
  for (Texture* texture : retiredThumbnails()) {
    texture->deleteTexture();
    delete texture;
  }
  retiredThumbnails().clear();
}

}  // namespace

void retireThumbnail(Texture* old) {
  freeRetiredThumbnails();
  retiredThumbnails().push_back(old);
  Compositor_t::fullUpdateRequested = true;
}

void ArsTalpinis::pauseAndSave() {
  // Play resumes only after the last save was waited for; this is the one save that runs.
  waitForSave();
  paused = true;
  // A held button must not finish a dig under the save.
  hand.stopDig();
  freeRetiredThumbnails();
  const int w = conflux != nullptr ? int(conflux->windowWidth) : 0;
  const int h = conflux != nullptr ? int(conflux->windowHeight) : 0;
  // The slot keeps its picture until the world it shows is saved.
  if (w > 0 && h > 0)
    saveControl.holdFrame(readFrame(w, h), w, h);
  else
    saveControl.holdFrame({}, 0, 0);
  PauseWindow* pauseWindow = screenSet.pauseWindow();
  const bool started = startSave();
  pauseWindow->showSaveFailure(!started);
  if (started) pauseWindow->savingText->show(false);
  pauseWindow->show(false);
}

void ArsTalpinis::writeThumbnail(Texture* thumbnail) {
  const std::string folder = saveFolder();
  if (!checkFolder(folder, "save")) return;
  const std::string name = folder + thumbnailFileName(currentSlot);
  const std::string temp = name + ".tmp";
  if (thumbnail->save(temp)) replaceFileDurably(temp, name);
}

void ArsTalpinis::showThumbnail(Texture* thumbnail) {
  Widget* slot = screenSet.slotWidget(currentSlot);
  if (slot == nullptr) {
    delete thumbnail;
    return;
  }
  Texture* old = slot->getTexture();
  slot->setTexture(thumbnail);
  slot->setPersonalColor(1.0f, 1.0f, 1.0f, 1.0f);
  if (old != nullptr && old != screenSet.borderTexture() && old != thumbnail) retireThumbnail(old);
}

std::string nextScreenshotName(const std::string& folder, int32_t& counter) {
  std::error_code ignored;
  for (;;) {
    const std::string name = folder + "screen" + std::to_string(counter) + ".png";
    ++counter;
    if (!std::filesystem::exists(name, ignored) || counter == INT32_MAX) return name;
  }
}

void ArsTalpinis::takeScreenshot() {
  const std::string folder = resourceRoot() + "../Screenshots/";
  const std::string name = nextScreenshotName(folder, screenshotCounter);
  const int w = conflux != nullptr ? int(conflux->windowWidth) : 0;
  const int h = conflux != nullptr ? int(conflux->windowHeight) : 0;
  if (w <= 0 || h <= 0) return;
  const std::vector<unsigned char> frame = readFrame(w, h);
  Texture picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::copy_n(&frame[(size_t(y) * size_t(w) + size_t(x)) * 4], 4, picture.pixel(x, y));
  if (checkFolder(folder, "screenshot")) picture.save(name.c_str());
}

}  // namespace Quillmere
