// Starts the real program on an X server of its own, lets it draw for a few seconds, feeds it
// real input through the server and asks it to quit the two ways a player does. The private
// server keeps the input away from the windows of other tests running at the same time.
#include <gtest/gtest.h>

#include "Quillmere/shell/ShellTestSupport.h"
#include "physics/Character.h"
#include "support/SkipOutsideCI.h"

// Xlib's macros (None, Bool, KeyPress ...) must come after the test framework's and the game's
// headers.
// The engine has a KeyCode of its own.
#define KeyCode XKeyCode
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyCode
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The environment of the programs the test starts: the test's own, on the private display.
class ChildEnvironment {
 public:
  void setDisplay(const std::string& display) {
    texts.clear();
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) texts.emplace_back(*e);
    }
    texts.push_back("DISPLAY=" + display);
    pointers.clear();
    for (std::string& t : texts) pointers.push_back(&t[0]);
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.empty() ? environ : pointers.data(); }

 private:
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

ChildEnvironment childEnvironment;

// Runs a program with fixed arguments and waits for it; answers its exit status or -1.
int runTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), childEnvironment.get()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The game as a child process whose standard output and error go to a file.
class RunningGame {
 public:
  explicit RunningGame(const std::vector<std::string>& extraArguments = {}) {
    char path[] = "/tmp/quillmere-run-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return;
    close(fd);
    logPath = path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = QUILLMERE_PROGRAM;
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : extraArguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), childEnvironment.get()) != 0)
      pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningGame() {
    if (pid > 0 && running()) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (!logPath.empty()) unlink(logPath.c_str());
  }

  bool started() const { return pid > 0; }
  bool running() {
    if (exited) return false;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      exited = true;
      exitStatus = status;
      return false;
    }
    return r == 0;
  }
  // Waits for the program to end; true when it did within the time.
  bool waitForExit(double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (!running()) return true;
      pause(0.05);
    }
    return !running();
  }
  bool exitedCleanly() const { return exited && WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0; }
  std::string log() const {
    std::ifstream in(logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  pid_t pid = 0;

 private:
  std::string logPath;
  bool exited = false;
  int exitStatus = 0;
};

// An Xvfb server started for the test and stopped with it.
class PrivateServer {
 public:
  // Starts the server and waits until it announces its display number; empty on failure.
  std::string start() {
    int ready[2];
    if (pipe(ready) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp", nullptr};
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string number;
    char c = 0;
    while (spawned == 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (spawned != 0) pid = 0;
    return number.empty() ? "" : ":" + number;
  }
  ~PrivateServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

 private:
  pid_t pid = 0;
};

// Clicks at a fraction of the window's width and height (from its top-left corner).
void clickAt(Display* display, Window window, double fx, double fy) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const int x = int(attributes.width * fx), y = int(attributes.height * fy);
  const std::string w = std::to_string(window);
  runTool({"xdotool", "mousemove", "--window", w, std::to_string(x), std::to_string(y)});
  pause(0.3);
  runTool({"xdotool", "click", "1"});
}

// How many pixels of the window's picture have the game widget's own lavender background colour
// (0.7, 0.7, 1.0), which the world pass covers whenever it draws the whole view; -1 when the
// picture cannot be taken.
long bareBackgroundPixels(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return -1;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  long count = 0;
  for (int y = 0; y < attributes.height; y += 2)
    for (int x = 0; x < attributes.width; x += 2) {
      const unsigned long p = XGetPixel(image, x, y);
      const int r = int((p & image->red_mask) >> 16), g = int((p & image->green_mask) >> 8),
                b = int(p & image->blue_mask);
      if (std::abs(r - 179) <= 4 && std::abs(g - 179) <= 4 && b >= 250) ++count;
    }
  XDestroyImage(image);
  return count;
}

// How many pixels of a rectangle of the window (fractions of its width and height) are of a
// strong orange, the colour of the orange block's icon and of nothing in a new world's view;
// -1 when the picture cannot be taken.
long orangePixels(Display* display, Window window, double fx0, double fy0, double fx1, double fy1) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return -1;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  long count = 0;
  for (int y = int(fy0 * attributes.height); y < int(fy1 * attributes.height); ++y)
    for (int x = int(fx0 * attributes.width); x < int(fx1 * attributes.width); ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const int r = int((p & image->red_mask) >> 16), g = int((p & image->green_mask) >> 8),
                b = int(p & image->blue_mask);
      if (r > 200 && g > 90 && g < 190 && b < 80) ++count;
    }
  XDestroyImage(image);
  return count;
}

// What a saved slot holds, read back by the game itself (without a window) from a slot file:
// the player's place and the blocks of a box of cells around a centre.
struct SlotContents {
  bool loaded = false;
  Vertex<3, double> player;
  std::map<std::array<int64_t, 3>, int> blocks;
};

SlotContents readSlot(const shelltest::ScratchResources& resources, uint64_t slot,
                      const Vertex<3, double>* centre = nullptr) {
  SlotContents contents;
  shelltest::HeadlessGame game;
  game.start(resources.resourceFolder());
  if (Quillmere::theGame == nullptr) return contents;
  Quillmere::theGame->loadWorld(slot);
  if (Quillmere::currentWorld == nullptr || Quillmere::theGame->getPlayer() == nullptr) return contents;
  contents.loaded = true;
  contents.player = Quillmere::theGame->getPlayerPosition();
  const Vertex<3, double> c = centre != nullptr ? *centre : contents.player;
  const int64_t cx = int64_t(std::floor(c[0])), cy = int64_t(std::floor(c[1])),
                cz = int64_t(std::floor(c[2]));
  for (int64_t x = cx - 6; x <= cx + 6; ++x)
    for (int64_t y = cy - 6; y <= cy + 6; ++y)
      for (int64_t z = cz - 6; z <= cz + 4; ++z) {
        const int type = shelltest::blockAt(Vertex<3, int64_t>(x, y, z));
        if (type >= 0) contents.blocks[{x, y, z}] = type;
      }
  return contents;
}

// A window of the program may go between listing it and asking for its properties; Xlib's own
// handler would end the test then.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

class QuillmereRun : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignoreXErrors);
    std::string name = server.start();
    if (name.empty()) ORVEL_SKIP_OUTSIDE_CI("Xvfb could not start: run scripts/setup.sh");
    childEnvironment.setDisplay(name);
    display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr) << name;
    if (runTool({"xdotool", "version"}) != 0) ORVEL_SKIP_OUTSIDE_CI("xdotool is missing: run scripts/setup.sh");
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  PrivateServer server;

  // The viewable top-level window of the process, waiting for it to appear.
  Window findWindow(pid_t pid, double seconds) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
      unsigned int count = 0;
      Window found = 0;
      if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
          Atom type = 0;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                 &items, &after, &data) == Success &&
              data != nullptr && items == 1 &&
              static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
              found = children[i];
          }
          if (data != nullptr) XFree(data);
        }
        if (children != nullptr) XFree(children);
      }
      if (found != 0) return found;
      pause(0.1);
    }
    return 0;
  }

  // The program's window once the menu has been drawn. The window found first may be one the
  // program replaces while it starts, so it is looked up again after the first frame.
  Window readyWindow(RunningGame& game) {
    if (findWindow(game.pid, 30) == 0) return 0;
    if (waitForLog(game, "Time to first draw", 60).empty()) return 0;
    pause(2.0);
    return findWindow(game.pid, 30);
  }

  // What a window manager sends when the player clicks the window's close button.
  void requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }

  // Waits until the log holds the pattern; answers its first group (or the match) or "".
  static std::string waitForLog(RunningGame& game, const std::string& pattern, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const std::regex expression(pattern);
    while (Clock::now() < end && game.running()) {
      std::smatch m;
      const std::string log = game.log();
      if (std::regex_search(log, m, expression)) return m.size() > 1 ? m[1].str() : m[0].str();
      pause(0.2);
    }
    return "";
  }

  // Waits until the pattern shows up the given number of times in the log.
  static bool waitForCount(RunningGame& game, const std::string& pattern, size_t count, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const std::regex expression(pattern);
    while (Clock::now() < end && game.running()) {
      const std::string log = game.log();
      const auto found =
          std::distance(std::sregex_iterator(log.begin(), log.end(), expression), std::sregex_iterator());
      if (size_t(found) >= count) return true;
      pause(0.2);
    }
    return false;
  }

  static long framesDrawn(const std::string& log) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("Frames drawn: (\\d+)"))) return -1;
    return std::stol(m[1]);
  }

  Display* display = nullptr;
};

TEST_F(QuillmereRun, PlaysWithInputAndQuitsOnCommandQ) {
  shelltest::ScratchResources resources;
  RunningGame game({"-r", resources.resourceFolder()});
  ASSERT_TRUE(game.started());
  Window window = findWindow(game.pid, 30);
  ASSERT_NE(window, 0u) << game.log();
  // The window shows before the resources are loaded, which takes a while on a busy machine:
  // the frames are counted from the first one.
  ASSERT_FALSE(waitForLog(game, "Time to first draw", 60).empty()) << game.log();
  pause(5.0);
  ASSERT_TRUE(game.running()) << game.log();

  const std::string w = std::to_string(window);
  const std::vector<std::vector<std::string>> input = {
      {"xdotool", "mousemove", "--window", w, "200", "150"},
      {"xdotool", "windowfocus", w},
      {"xdotool", "mousemove_relative", "--", "25", "-10"},
      {"xdotool", "click", "1"},
      {"xdotool", "click", "--repeat", "2", "--delay", "40", "1"},
      {"xdotool", "mousedown", "3"},
      {"xdotool", "mousemove_relative", "--", "-5", "5"},
      {"xdotool", "mouseup", "3"},
      {"xdotool", "click", "4"},
      {"xdotool", "click", "5"},
      {"xdotool", "key", "a", "shift+a", "ctrl+a", "Escape", "Left", "Return", "Tab", "BackSpace", "F1"},
      {"xdotool", "keydown", "shift"},
      {"xdotool", "keyup", "shift"},
      {"xdotool", "key", "super+w"},
  };
  for (const auto& command : input) ASSERT_EQ(runTool(command), 0) << command[1];
  pause(0.5);
  ASSERT_TRUE(game.running()) << "the program ended on input\n" << game.log();

  ASSERT_EQ(runTool({"xdotool", "key", "super+q"}), 0);
  ASSERT_TRUE(game.waitForExit(15)) << "Command-Q did not end the program";
  EXPECT_TRUE(game.exitedCleanly()) << game.log();

  const std::string log = game.log();
  EXPECT_NE(log.find("Quillmere ("), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("Screen rect: \\(\\d+,\\d+\\)"))) << log;
  // About 100 frames a second for five seconds and more on a quiet machine; a busy one draws
  // fewer, so only a floor is checked.
  EXPECT_GE(framesDrawn(log), 50) << log;
  EXPECT_EQ(log.find("<!>"), std::string::npos) << log;
}

TEST_F(QuillmereRun, QuitsCleanlyWhenTheWindowIsClosed) {
  RunningGame game;
  ASSERT_TRUE(game.started());
  Window window = findWindow(game.pid, 30);
  ASSERT_NE(window, 0u) << game.log();
  // The window shows before the resources and the game are loaded; count from the first frame.
  ASSERT_FALSE(waitForLog(game, "Time to first draw", 60).empty()) << game.log();
  pause(2.0);
  ASSERT_TRUE(game.running()) << game.log();
  requestClose(window);
  ASSERT_TRUE(game.waitForExit(15)) << "the close request did not end the program";
  EXPECT_TRUE(game.exitedCleanly()) << game.log();
  EXPECT_GE(framesDrawn(game.log()), 10) << game.log();
}

// A new world is made in slot 0; while it is readied the view around the Buffering window shows
// the sky, never the bare widget behind it. The player saves (Escape), digs below its feet and
// saves again; loaded in a second run and saved on quitting, the world gives back the player's
// place and the dug cells.
TEST_F(QuillmereRun, CreatesAWorldInASlotWalksSavesAndLoadsItAgain) {
  shelltest::ScratchResources resources;
  namespace fs = std::filesystem;
  const fs::path world = resources.saves() / "world0.dat";
  std::string written;
  bool landed = false;
  {
    RunningGame game({"-r", resources.resourceFolder()});
    ASSERT_TRUE(game.started());
    Window window = readyWindow(game);
    ASSERT_NE(window, 0u) << game.log();
    // Slot 0 stands at about a sixth of the menu's width and height.
    clickAt(display, window, 0.175, 0.18);
    auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && game.running() &&
           game.log().find("Ticks taken to create new world") == std::string::npos) {
      EXPECT_EQ(bareBackgroundPixels(display, window), 0) << "the widget shows through the world pass";
      pause(0.2);
    }
    ASSERT_FALSE(waitForLog(game, "Ticks taken to create new world", 1).empty()) << game.log();
    // The controls come up for a new player; Continue closes them.
    clickAt(display, window, 0.5, 0.913);
    // The player starts high above the land and falls for several seconds: saved (Escape) and
    // read back until two saves in a row hold it at the same height, standing.
    pause(3.0);
    const std::string w = std::to_string(window);
    ASSERT_EQ(runTool({"xdotool", "windowfocus", w}), 0);
    double height = 1e30;
    size_t saves = 0;
    for (int round = 0; round < 15; ++round) {
      ASSERT_EQ(runTool({"xdotool", "key", "Escape"}), 0);
      ASSERT_TRUE(waitForCount(game, "Bytes Written: \\d+", ++saves, 120))
          << "Escape did not save the world\n"
          << game.log();
      fs::copy_file(world, resources.saves() / "world3.dat", fs::copy_options::overwrite_existing);
      const SlotContents saved = readSlot(resources, 3);
      ASSERT_TRUE(saved.loaded);
      const bool standing = std::fabs(saved.player[2] - height) < 0.01;
      height = saved.player[2];
      if (standing) {
        landed = true;
        break;
      }
      ASSERT_EQ(runTool({"xdotool", "key", "Escape"}), 0);
      pause(2.0);
    }
    // Some worlds have no ground under the start point: a player still falling is in play here,
    // one who landed has the pause menu open.
    bool menuOpen = landed;
    if (!landed) std::printf("the player was still falling after every save\n");
    // Straight down, then the left button held: the block under the player's feet is dug. A busy
    // machine draws few frames, so the dig is checked in the save and held again until it shows.
    auto changedCells = [](const SlotContents& earlier, const SlotContents& later) {
      int changed = 0;
      for (const auto& cell : later.blocks) {
        auto before = earlier.blocks.find(cell.first);
        if (before != earlier.blocks.end() && before->second != cell.second) ++changed;
      }
      return changed;
    };
    bool dug = false;
    for (int attempt = 0; attempt < 4 && !dug; ++attempt) {
      if (menuOpen) {
        ASSERT_EQ(runTool({"xdotool", "key", "Escape"}), 0);
        pause(1.0);
      }
      if (attempt == 0) {
        ASSERT_EQ(runTool({"xdotool", "mousemove", "--window", w, "512", "384"}), 0);
        for (int i = 0; i < 14; ++i) {
          ASSERT_EQ(runTool({"xdotool", "mousemove_relative", "--", "0", "40"}), 0);
          pause(0.05);
        }
      } else {
        // The player may stand at an edge with nothing solid straight below: a step on.
        ASSERT_EQ(runTool({"xdotool", "keydown", "w"}), 0);
        pause(0.4);
        ASSERT_EQ(runTool({"xdotool", "keyup", "w"}), 0);
        pause(1.0);
      }
      ASSERT_EQ(runTool({"xdotool", "mousedown", "1"}), 0);
      pause(6.0);
      ASSERT_EQ(runTool({"xdotool", "mouseup", "1"}), 0);
      pause(1.0);
      ASSERT_EQ(runTool({"xdotool", "key", "Escape"}), 0);
      menuOpen = true;
      ASSERT_TRUE(waitForCount(game, "Bytes Written: \\d+", ++saves, 120)) << game.log();
      fs::copy_file(world, resources.saves() / "world4.dat", fs::copy_options::overwrite_existing);
      const SlotContents afterDig = readSlot(resources, 4);
      ASSERT_TRUE(afterDig.loaded);
      dug = changedCells(readSlot(resources, 3, &afterDig.player), readSlot(resources, 4, &afterDig.player)) >
            0;
    }
    // Where the player lands is up to the terrain; the edits themselves are checked without a
    // window by EditsAndThePlayersPlaceSurviveSavingAndLoadingTheSlot.
    if (!dug) std::printf("the player could not dig where it stands: only its place is compared\n");
    const std::string log = game.log();
    const std::regex bytes("Bytes Written: (\\d+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), bytes); it != std::sregex_iterator(); ++it)
      written = (*it)[1].str();
    EXPECT_FALSE(fs::exists(resources.saves() / "tmp0.dat"));
    EXPECT_EQ(std::to_string(fs::file_size(world)), written);
    fs::copy_file(world, resources.saves() / "world4.dat", fs::copy_options::overwrite_existing);
    ASSERT_EQ(runTool({"xdotool", "key", "super+q"}), 0);
    ASSERT_TRUE(game.waitForExit(30)) << "Command-Q did not end the program";
    EXPECT_TRUE(game.exitedCleanly()) << game.log();
    EXPECT_GE(framesDrawn(game.log()), 50) << game.log();
    EXPECT_EQ(game.log().find("<!>"), std::string::npos) << game.log();
  }
  {
    RunningGame game({"-r", resources.resourceFolder()});
    Window window = readyWindow(game);
    ASSERT_NE(window, 0u) << game.log();
    clickAt(display, window, 0.175, 0.18);
    const std::string read = waitForLog(game, "Bytes Read: (\\d+)", 60);
    EXPECT_EQ(read, written) << game.log();
    pause(1.0);
    ASSERT_TRUE(game.running()) << game.log();
    // Quitting in play saves the world first; the previous save becomes the slot's backup.
    ASSERT_EQ(runTool({"xdotool", "key", "super+q"}), 0);
    ASSERT_TRUE(game.waitForExit(30));
    EXPECT_TRUE(game.exitedCleanly()) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find("Saving the world before quitting"), std::string::npos) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Bytes Written: (\\d+)"))) << log;
    EXPECT_EQ(std::to_string(fs::file_size(world)), m[1].str());
    EXPECT_EQ(std::to_string(fs::file_size(resources.saves() / "world0.bak")), written);
    EXPECT_EQ(log.find("<!>"), std::string::npos) << log;
  }

  // Slot 3 holds the first save, slot 4 the second (after the dig), slot 0 the one written when
  // the second run quit.
  const SlotContents afterEdits = readSlot(resources, 4);
  ASSERT_TRUE(afterEdits.loaded);
  const SlotContents before = readSlot(resources, 3, &afterEdits.player);
  const SlotContents again = readSlot(resources, 0, &afterEdits.player);
  ASSERT_TRUE(before.loaded);
  ASSERT_TRUE(again.loaded);
  // The loaded player stands in play for a second before the quit save and may settle into the
  // dug cell: within a block of the saved place, not the start point hundreds of blocks away. A
  // player who never landed falls on from the saved place meanwhile, below it and far below the
  // start point.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(again.player[i], afterEdits.player[i], 1.0) << i;
  if (landed)
    EXPECT_NEAR(again.player[2], afterEdits.player[2], 1.0);
  else
    EXPECT_LE(again.player[2], afterEdits.player[2] + 1.0);
  for (const auto& cell : afterEdits.blocks) {
    auto earlier = before.blocks.find(cell.first);
    if (earlier != before.blocks.end() && earlier->second != cell.second) {
      auto later = again.blocks.find(cell.first);
      ASSERT_NE(later, again.blocks.end()) << "the edited cell is loaded again";
      EXPECT_EQ(later->second, cell.second) << cell.first[0] << " " << cell.first[1] << " " << cell.first[2];
    }
  }
  // Nothing else around the player changed between the save and the save after loading it.
  for (const auto& cell : again.blocks) {
    auto saved = afterEdits.blocks.find(cell.first);
    if (saved != afterEdits.blocks.end()) {
      EXPECT_EQ(cell.second, saved->second);
    }
  }
}

// The hotbar shows what the player put into it while the inventory was open once the inventory
// is closed again. A press picks a stack up and a press on a slot puts it down: a drag only
// carries the held stack, whose icon follows the pointer while the inventory is open.
TEST_F(QuillmereRun, HotbarShowsItsIconsWithTheInventoryClosed) {
  shelltest::ScratchResources resources;
  RunningGame game({"-r", resources.resourceFolder()});
  ASSERT_TRUE(game.started());
  Window window = readyWindow(game);
  ASSERT_NE(window, 0u) << game.log();
  clickAt(display, window, 0.175, 0.18);
  ASSERT_FALSE(waitForLog(game, "Ticks taken to create new world", 60).empty()) << game.log();
  clickAt(display, window, 0.5, 0.913);
  pause(5.0);
  const std::string w = std::to_string(window);
  ASSERT_EQ(runTool({"xdotool", "windowfocus", w}), 0);
  // The second slot of the bottom row, inside its frame.
  const double slot[4] = {0.28, 0.94, 0.315, 0.99};
  EXPECT_EQ(orangePixels(display, window, slot[0], slot[1], slot[2], slot[3]), 0);

  ASSERT_EQ(runTool({"xdotool", "key", "i"}), 0);
  pause(1.5);
  // The orange block stands first in the third row of the Blocks column.
  clickAt(display, window, 0.116, 0.741);
  pause(0.5);
  clickAt(display, window, 0.296, 0.962);
  pause(0.5);
  ASSERT_EQ(runTool({"xdotool", "mousemove", "--window", w, "700", "100"}), 0);
  pause(1.0);
  const long open = orangePixels(display, window, slot[0], slot[1], slot[2], slot[3]);
  ASSERT_EQ(runTool({"xdotool", "key", "i"}), 0);
  pause(1.5);
  const long closed = orangePixels(display, window, slot[0], slot[1], slot[2], slot[3]);
  const long area = long((slot[2] - slot[0]) * 1024) * long((slot[3] - slot[1]) * 768);
  EXPECT_GT(open, area / 5) << "the stack did not reach the hotbar";
  EXPECT_GT(closed, area / 5) << "the icon is gone with the inventory closed";
  ASSERT_TRUE(game.running()) << game.log();
  ASSERT_EQ(runTool({"xdotool", "key", "super+q"}), 0);
  ASSERT_TRUE(game.waitForExit(30));
  EXPECT_EQ(game.log().find("<!>"), std::string::npos) << game.log();
}

}  // namespace
