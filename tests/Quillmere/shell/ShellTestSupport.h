// The game widget made headless over a resource folder of its own (with its own save and
// screenshot folders), and the few helpers the shell tests share: events sent through the
// normal dispatch, finding widgets by caption, and capturing a printer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/Printer_t.h"
#include "graphics/Library_t.h"
#include "gui/InputEvent.h"
#include "gui/Widget.h"
#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"
#include "support/GameGlobals.h"
#include "world/World.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"

namespace shelltest {

namespace fs = std::filesystem;

// A copy of the staged resources whose save and screenshot folders belong to one test.
class ScratchResources {
 public:
  ScratchResources() {
    static int made = 0;
    root = fs::temp_directory_path() /
           ("quillmere-shell-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    fs::remove_all(root);
    fs::copy(fs::path(ORVEL_TEST_STAGED_RESOURCES).parent_path().parent_path(), root,
             fs::copy_options::recursive);
    // The staged folder may hold worlds and pictures from games played out of the build tree.
    fs::remove_all(saves());
    fs::remove_all(screenshots());
    fs::create_directories(saves());
    fs::create_directories(screenshots());
  }
  ~ScratchResources() { fs::remove_all(root); }
  std::string resourceFolder() const { return (root / "Resources").string() + "/"; }
  fs::path saves() const { return root / "Quillmere" / "Saves"; }
  fs::path screenshots() const { return root / "Screenshots"; }
  std::string read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(const fs::path& file, const std::string& text) const {
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path root;
};

// What one printer prints while it lives.
class Capture {
 public:
  explicit Capture(Printer_t& p) : printer(p), wasCapturing(p.capturing) {
    previous.swap(printer.captureBuffer);
    printer.capturing = true;
  }
  ~Capture() {
    printer.capturing = wasCapturing;
    printer.captureBuffer.swap(previous);
  }
  const std::string& text() const { return printer.captureBuffer; }
  bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }

 private:
  Printer_t& printer;
  bool wasCapturing;
  std::string previous;
};

inline InputEvent keyEvent(int32_t kind, int32_t key) {
  InputEvent event;
  event.kind = kind;
  event.keyCode = key;
  return event;
}

// A key pressed and released while the widget has the focus.
inline void typeKey(Entity* target, int32_t key) {
  InputEvent press = keyEvent(KeyPress, key);
  target->dispatchEvent(press, false);
  InputEvent release = keyEvent(KeyRelease, key);
  target->dispatchEvent(release, false);
}

inline void mouse(Entity* target, int32_t kind, int32_t button = LeftButton, uint64_t modifiers = 0) {
  InputEvent event;
  event.kind = kind;
  event.button = button;
  event.modifiers = modifiers;
  target->dispatchEvent(event, false);
}

// A click as the windowing system delivers it to the widget under the pointer.
inline void click(Entity* target, int32_t button = LeftButton, uint64_t modifiers = 0) {
  mouse(target, MousePress, button, modifiers);
  mouse(target, MouseRelease, button, modifiers);
}

inline std::string caption(Button* button) { return button->getTextDisplay()->getText(); }

// The first button among the widget's descendants whose caption is the text.
inline Button* findButton(Widget* widget, const std::string& text) {
  for (Entity* child : widget->children) {
    if (!child->isWidget()) continue;
    if (auto* button = dynamic_cast<Button*>(child))
      if (caption(button) == text) return button;
    if (Button* found = findButton(static_cast<Widget*>(child), text)) return found;
  }
  return nullptr;
}

// The application initialised without a window over a resource folder, as the program starts
// it; stopping leaves the world in play without saving it.
class HeadlessGame {
 public:
  ~HeadlessGame() { stop(); }
  void start(const std::string& resourceFolder) {
    stop();
    library.reset(new Library_t());
    app = new SpecificConflux<Quillmere::ArsTalpinis>();
    app->arguments = {"quillmere", "-r", resourceFolder};
    app->initialize();
  }
  void stop() {
    if (app == nullptr) return;
    if (Quillmere::theGame != nullptr && Quillmere::currentWorld != nullptr)
      Quillmere::theGame->returnToLoadScreen();
    delete app;
    app = nullptr;
    library.reset();
  }

 private:
  SpecificConflux<Quillmere::ArsTalpinis>* app = nullptr;
  // The program makes its library before the application starts; the game finds its folders
  // through it.
  std::unique_ptr<Library_t> library;
};

// The type of the block at a cell of the World in play; -1 where no chunk holds the cell.
inline int blockAt(const Vertex<3, int64_t>& b) {
  const uint8_t* cell =
      Quillmere::currentWorld != nullptr ? Quillmere::currentWorld->getBlock(b[0], b[1], b[2]) : nullptr;
  return cell != nullptr ? int(*cell) : -1;
}

struct GameOverScratch : ::testing::Test {
  GameGlobals globals;
  ScratchResources resources;
  HeadlessGame game;

  void startGame() {
    game.start(resources.resourceFolder());
    ASSERT_NE(Quillmere::theGame, nullptr);
  }
  void TearDown() override { game.stop(); }
  std::string settingsFile() const { return resources.read(resources.saves() / "settings.dat"); }
};

}  // namespace shelltest
