#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "graphics/FontComponent.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelImage.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"
#include "graphics/Texture.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/Character.h"
#include "shell/HelpScreen.h"
#include "shell/NoticeWindow.h"
#include "shell/OptionsScreen.h"
#include "shell/GameSettings.h"
#include "shell/PauseWindow.h"
#include "Quillmere/shell/ShellTestSupport.h"
#include "support/OddFiles.h"
#include "widgets/OrvelWindow.h"
#include "widgets/RichTextDisplay.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"

using Quillmere::settingNumber;
using Quillmere::theGame;
using namespace shelltest;

namespace {

struct Screens : GameOverScratch {
  // A world whose player stands in a loaded chunk, with the menu out of the way.
  void enterWorld() {
    new Quillmere::World(0, 0, 0);
    auto* player = new Quillmere::Character();
    player->position = Vertex<3, float>(8.0f, 8.0f, 16.0f);
    theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
    Quillmere::currentWorld->addChunk(new Quillmere::Chunk(0, 0, 0));
    // Not started: the save writes its record, no chunk is made.
    theGame->worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
    theGame->worker->world = Quillmere::currentWorld;
    theGame->screens().mainMenu()->hide(false);
    theGame->show(false);
  }
  Button* option(int i) { return theGame->screens().optionsScreen()->optionButtons[i]; }
  std::string settingsLine(int number) {
    std::istringstream in(settingsFile());
    std::string line;
    for (int i = 0; i < number; ++i) std::getline(in, line);
    return line;
  }
  void setGuiSize(double w, double h) {
    windowingSystem->guiWidth = w;
    windowingSystem->guiHeight = h;
  }
};

bool overlap(const WidgetBounds& a, const WidgetBounds& b) {
  for (int axis = 0; axis < 2; ++axis)
    if (a.minimum[axis] + a.extent[axis] <= b.minimum[axis] || b.minimum[axis] + b.extent[axis] <= a.minimum[axis])
      return false;
  return true;
}

TEST_F(Screens, PauseButtonsNeverCoverOneAnotherAtAnyWindowSize) {
  startGame();
  Quillmere::PauseWindow* pause = theGame->screens().pauseWindow();
  const std::pair<double, double> sizes[] = {{64.0, 48.0}, {40.0, 30.0}, {32.0, 24.0}, {90.0, 40.0}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    setGuiSize(size.first, size.second);
    pause->show(false);
    ASSERT_FLOAT_EQ(pause->getHeight(), float(size.second) - 4.0f);
    Button* buttons[] = {pause->returnToGameButton, pause->returnToLoadScreenButton, pause->optionsButton,
                         pause->infoHelpButton};
    std::vector<WidgetBounds> bounds;
    for (Button* b : buttons) {
      // Without a window no typeface measures the captions: give each button the size a caption
      // of font size 2 gives it, a line of 2.4 units and a little over half a unit a letter.
      b->setDimensions(0.6f * float(caption(b).size()) + 2.4f, 2.4f, 1.0f);
      b->centerHorizontally();
      bounds.push_back(b->getBoundsInParent());
      const WidgetBounds& r = bounds.back();
      EXPECT_GE(r.minimum[1], 0.0f) << caption(b);
      EXPECT_LE(r.minimum[1] + r.extent[1], pause->getHeight()) << caption(b);
      EXPECT_GT(r.extent[1], 0.0f) << caption(b);
    }
    for (size_t i = 0; i < bounds.size(); ++i)
      for (size_t j = i + 1; j < bounds.size(); ++j)
        EXPECT_FALSE(overlap(bounds[i], bounds[j])) << caption(buttons[i]) << " and " << caption(buttons[j]);
    pause->hide(false);
  }
}

// Text measured by a typeface of the game font's proportions, so that windows made while it is
// the default lay their captions out as in the game: about 0.45 units a letter and 0.65 units a
// line at font size 1.
struct MeasuredScreens : Screens {
  OrvelTypeface face;
  TextFormat format;
  TextFormat* previous = nullptr;
  void installFace() {
    for (int code = 33; code <= OrvelTypeface::kLastCode; ++code) {
      face.glyphMetrics[code - 32].width = 0.045f;
      face.glyphMetrics[code - 32].height = 0.08f;
    }
    face.maxGlyphHeight = 0.08f;
    format.typeface = &face;
    previous = resourceLibrary->fontComponent.defaultTextFormat;
    resourceLibrary->fontComponent.defaultTextFormat = &format;
  }
  void TearDown() override {
    if (resourceLibrary != nullptr) resourceLibrary->fontComponent.defaultTextFormat = previous;
    Screens::TearDown();
    delete face.fontTextureBlock;
    face.fontTextureBlock = nullptr;
  }
  // A text display draws its glyphs from its left edge whatever its own width says.
  static void expectInside(Widget* child, Widget* window, const std::string& what) {
    WidgetBounds r = child->getBoundsInParent();
    if (auto* text = dynamic_cast<TextDisplay*>(child)) {
      const TextBounds drawn = text->getTextBounds();
      r.extent[0] = std::max(r.extent[0], drawn.width);
      r.extent[1] = std::max(r.extent[1], drawn.height);
    }
    EXPECT_GT(r.extent[0], 0.0f) << what;
    EXPECT_GE(r.minimum[0], 0.0f) << what;
    EXPECT_GE(r.minimum[1], 0.0f) << what;
    EXPECT_LE(r.minimum[0] + r.extent[0], window->getWidth()) << what;
    EXPECT_LE(r.minimum[1] + r.extent[1], window->getHeight()) << what;
  }
};

// The GUI of a 4:3 window, 800 x 600 as 1024 x 768, is 64 units by 48; a narrower one is shown
// too.
TEST_F(MeasuredScreens, NoticeAndSaveFailureStayInsideTheirWindows) {
  startGame();
  installFace();
  const std::pair<double, double> sizes[] = {{64.0, 48.0}, {48.0, 36.0}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    setGuiSize(size.first, size.second);
    auto* notice = new Quillmere::NoticeWindow(theGame, "The save of this slot could not be read.");
    expectInside(notice->okButton, notice, "Ok");
    expectInside(notice->message, notice, "message");
    notice->windowClose();

    auto* pause = new Quillmere::PauseWindow(theGame);
    pause->show(false);
    // With a reason the text runs over two or three lines.
    for (const std::string reason : {"", "construction 12 lies out of any world",
                                     "tmp8.dat could not be put in place of world8.dat"}) {
      pause->showSaveFailure(true, reason);
      expectInside(pause->saveFailedText, pause, "Saving failed: " + reason);
      EXPECT_NE(pause->saveFailedText->getText().find(reason), std::string::npos);
    }
    pause->savingText->show(false);
    expectInside(pause->savingText, pause, "Saving...");
  }
}

// The longest notices, of a refused slot file and its backup, run to four lines; the last of
// them stays clear of the Ok button.
TEST_F(MeasuredScreens, FourLinesOfANoticeLeaveItsOkButtonClear) {
  startGame();
  installFace();
  setGuiSize(64.0, 48.0);
  auto* notice = new Quillmere::NoticeWindow(
      theGame,
      "World 4 could not be loaded: its file world4.dat is damaged.\nIt was left as it is. The save "
      "before it is kept as world4.bak: rename it to world4.dat to play it.");
  WidgetBounds text = notice->message->getBoundsInParent();
  text.extent[1] = notice->message->getTextBounds().height;
  ASSERT_GT(text.extent[1], 3.0f * notice->message->lineHeight()) << "four lines";
  EXPECT_FALSE(overlap(text, notice->okButton->getBoundsInParent()));
  expectInside(notice->message, notice, "message");
  notice->windowClose();
}

TEST_F(Screens, EscapePausesAndTheWindowsLeadBackToTheGame) {
  startGame();
  enterWorld();
  Quillmere::PauseWindow* pause = theGame->screens().pauseWindow();
  typeKey(theGame, EscapeKey);
  ASSERT_TRUE(theGame->paused);
  EXPECT_TRUE(pause->showing);
  theGame->waitForSave();
  EXPECT_TRUE(fs::exists(resources.saves() / "world0.dat")) << "Escape saves the world";

  // Options, and Escape back to the pause window: still paused.
  click(pause->optionsButton);
  EXPECT_TRUE(theGame->screens().optionsScreen()->showing);
  EXPECT_FALSE(pause->showing);
  typeKey(theGame, EscapeKey);
  EXPECT_TRUE(pause->showing);
  EXPECT_FALSE(theGame->screens().optionsScreen()->showing);
  EXPECT_TRUE(theGame->paused);

  // The help, its pages, and Escape back out of them.
  click(pause->infoHelpButton);
  Quillmere::HelpScreen* help = pause->helpScreen;
  EXPECT_TRUE(help->showing);
  EXPECT_FALSE(pause->showing);
  click(findButton(help, "Technical Details"));
  typeKey(help, EscapeKey);
  EXPECT_TRUE(help->showing) << "Escape on a page returns to the help menu";
  typeKey(help, EscapeKey);
  EXPECT_FALSE(help->showing);
  EXPECT_TRUE(pause->showing);
  EXPECT_TRUE(theGame->paused);

  click(pause->returnToGameButton);
  EXPECT_FALSE(theGame->paused);
  EXPECT_FALSE(pause->showing);
  EXPECT_FALSE(theGame->isAnyWindowOpen());

  // Escape while paused resumes too.
  typeKey(theGame, EscapeKey);
  ASSERT_TRUE(theGame->paused);
  typeKey(theGame, EscapeKey);
  EXPECT_FALSE(theGame->paused);
}

// The help's pages of text are one kind of panel: the window look over the whole page area,
// with their own paragraphs; the mechanisms page carries every description a mechanism gives.
TEST_F(Screens, HelpTextPagesShareTheWindowLookAndCarryTheirParagraphs) {
  startGame();
  Quillmere::HelpScreen* help = theGame->screens().pauseWindow()->helpScreen;
  ASSERT_EQ(help->pages.size(), 3u);
  auto paragraphs = [](Widget* page) {
    std::vector<std::string> texts;
    for (TextDisplay* t : static_cast<RichTextDisplay*>(page)->paragraphDisplays)
      texts.push_back(t->getText());
    return texts;
  };
  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    Widget* page = help->pages[i];
    EXPECT_EQ(page->getTexture(), findWidgetTexture("window background"));
    EXPECT_EQ(page->proportionalFlags, 0x38);
    EXPECT_TRUE(page->drawingFlags & DoubleSegmented);
    EXPECT_EQ(page->personalColor, (Vertex<4, float>(0.5f, 0.5f, 0.5f, 1.0f)));
  }
  const std::vector<std::string> mechanisms = paragraphs(help->pages[1]);
  ASSERT_FALSE(mechanisms.empty());
  EXPECT_EQ(mechanisms.front(), "General Information:");
  int described = 0;
  for (const Quillmere::MechanismDescriptor& type : Quillmere::mechanismTypes()) {
    Quillmere::Mechanism* prototype = Quillmere::mechanismPrototype(type.code);
    if (prototype == nullptr || prototype->getDescription().empty()) continue;
    ++described;
    EXPECT_NE(std::find(mechanisms.begin(), mechanisms.end(), prototype->getDescription()), mechanisms.end())
        << prototype->getDescription();
  }
  EXPECT_GT(described, 0);
  const std::vector<std::string> technical = paragraphs(help->pages[2]);
  ASSERT_FALSE(technical.empty());
  EXPECT_EQ(technical.front(), "Technical Details");
}

TEST_F(Screens, ReturningToTheLoadScreenLeavesTheWorldAndReadsTheSettingsAgain) {
  startGame();
  enterWorld();
  typeKey(theGame, EscapeKey);
  ASSERT_TRUE(theGame->paused);
  resources.write(resources.saves() / "settings.dat", "ViewAngle 70\nChunkDrawRadius 9\n");
  click(theGame->screens().pauseWindow()->returnToLoadScreenButton);
  EXPECT_EQ(Quillmere::currentWorld, nullptr);
  EXPECT_TRUE(theGame->screens().mainMenu()->showing);
  EXPECT_FALSE(theGame->screens().pauseWindow()->showing);
  EXPECT_FALSE(theGame->paused);
  EXPECT_TRUE(fs::exists(resources.saves() / "world0.dat")) << "the save was waited for";
  EXPECT_FLOAT_EQ(theGame->fieldOfView, 70.0f);
  EXPECT_EQ(theGame->chunkDrawRadius, 9);
  EXPECT_EQ(theGame->loadRadius, 17);
}

// A file edited by hand during play takes effect at the load screen; the options screen opened in
// the next world names those values, not the ones it was built with.
TEST_F(Screens, TheOptionsOpenedAfterTheFileIsReadAgainShowTheValuesInForce) {
  startGame();
  Quillmere::OptionsScreen* options = theGame->screens().optionsScreen();
  ASSERT_EQ(caption(option(1)), "Increase Max Velocity (20)");
  enterWorld();
  typeKey(theGame, EscapeKey);
  resources.write(resources.saves() / "settings.dat",
                  "MaxVelocity 999999\nChunkDrawRadius 1\nViewAngle 90\nHeldTorches true\nGimbleLock false\n");
  click(theGame->screens().pauseWindow()->returnToLoadScreenButton);
  ASSERT_FLOAT_EQ(theGame->maxVelocity, 999999.0f);
  ASSERT_EQ(theGame->chunkDrawRadius, 1);

  enterWorld();
  typeKey(theGame, EscapeKey);
  ASSERT_TRUE(theGame->paused);
  click(theGame->screens().pauseWindow()->optionsButton);
  ASSERT_TRUE(options->showing);
  const std::pair<int, std::string> shown[] = {
      {1, "Increase Max Velocity (999999)"}, {2, "Decrease Max Velocity (999999)"},
      {3, "Increase Draw Distance (1)"},     {4, "Decrease Draw Distance (1)"},
      {5, "Disable Held Torches"},           {7, "Enable Glider Gimble Lock"},
      {8, "Increase View Angle (90)"},       {9, "Decrease View Angle (90)"},
  };
  for (const auto& [row, text] : shown) EXPECT_EQ(caption(option(row)), text) << row;
  for (int i = 0; i < Quillmere::OptionsScreen::optionCount; ++i)
    EXPECT_EQ(caption(option(i)), options->optionLabel(i)) << i;

  // A press steps from the value in force.
  click(option(4));
  EXPECT_EQ(theGame->chunkDrawRadius, 1);
  click(option(3));
  EXPECT_EQ(theGame->chunkDrawRadius, 2);
  EXPECT_EQ(caption(option(4)), "Decrease Draw Distance (2)");
}

// While a new world is readied the physics does not run; the physics frame already starts at the
// player, so the frames drawn behind the buffering window are drawn near that frame's origin and
// not millions of blocks from it.
TEST_F(Screens, ANewWorldStartsWithThePhysicsFrameAtThePlayer) {
  startGame();
  click(theGame->screens().slotWidget(2));
  ASSERT_NE(Quillmere::currentWorld, nullptr);
  ASSERT_TRUE(theGame->screens().bufferingWindow()->showing);
  Quillmere::Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_LT(std::fabs(player->position[i]), 1.0f) << i;
  const Vertex<3, double> at = theGame->getPlayerPosition();
  const Vertex<3, float> start = theGame->spawnPoint;
  EXPECT_DOUBLE_EQ(at[0], double(start[0]));
  EXPECT_DOUBLE_EQ(at[1], double(start[1]));
  EXPECT_DOUBLE_EQ(at[2], double(start[2]) + 256.0);
}

TEST_F(Screens, OptionCaptionsPressesAndTheFile) {
  startGame();
  EXPECT_EQ(caption(option(0)), "Enable Smooth Lighting");
  EXPECT_EQ(caption(option(5)), "Enable Held Torches");
  EXPECT_EQ(caption(option(7)), "Disable Glider Gimble Lock");
  EXPECT_EQ(caption(option(8)), "Increase View Angle (45)");

  click(option(1));
  click(option(1));
  EXPECT_FLOAT_EQ(theGame->maxVelocity, 22.0f);
  EXPECT_EQ(caption(option(1)), "Increase Max Velocity (22)");
  EXPECT_EQ(caption(option(2)), "Decrease Max Velocity (22)");
  EXPECT_EQ(settingsLine(2), "MaxVelocity 22");

  click(option(5));
  EXPECT_TRUE(theGame->heldTorches);
  EXPECT_EQ(caption(option(5)), "Disable Held Torches");
  EXPECT_EQ(settingsLine(5), "HeldTorches true");
  click(option(7));
  EXPECT_FALSE(theGame->gimbleLock);
  EXPECT_EQ(caption(option(7)), "Enable Glider Gimble Lock");
  EXPECT_EQ(settingsLine(6), "GimbleLock false");

  click(option(9));
  EXPECT_FLOAT_EQ(theGame->fieldOfView, 40.0f);
  EXPECT_EQ(caption(option(8)), "Increase View Angle (40)");
  EXPECT_EQ(settingsLine(8), "ViewAngle 40");
}

// The rows stand one under another, the return button at the foot; each caption names the
// setting as it is, and a press changes the row's setting and the caption of its partner row.
// (The game here has no renderer: its two rows have nothing to change.)
TEST_F(Screens, EveryOptionRowShowsItsSettingAndAPressChangesIt) {
  startGame();
  Quillmere::OptionsScreen* options = theGame->screens().optionsScreen();
  for (int i = 0; i < Quillmere::OptionsScreen::optionCount; ++i)
    EXPECT_FLOAT_EQ(option(i)->getY(), option(i)->getHeight() * 0.5f + 3.0f * float(i) + 1.0f) << i;
  EXPECT_FLOAT_EQ(options->returnButton->getY(), options->returnButton->getHeight() * 0.5f + 1.0f);
  struct Case {
    int press;
    std::string before, after;
    int partner;
    std::string partnerAfter;
  } cases[] = {
      {0, "Enable Smooth Lighting", "Enable Smooth Lighting", -1, ""},
      {1, "Increase Max Velocity (20)", "Increase Max Velocity (21)", 2, "Decrease Max Velocity (21)"},
      {2, "Decrease Max Velocity (21)", "Decrease Max Velocity (20)", 1, "Increase Max Velocity (20)"},
      {3, "Increase Draw Distance (6)", "Increase Draw Distance (7)", 4, "Decrease Draw Distance (7)"},
      {4, "Decrease Draw Distance (7)", "Decrease Draw Distance (6)", 3, "Increase Draw Distance (6)"},
      {5, "Enable Held Torches", "Disable Held Torches", -1, ""},
      {6, "Prioritize Terrain Generation Speed", "Prioritize Terrain Generation Speed", -1, ""},
      {7, "Disable Glider Gimble Lock", "Enable Glider Gimble Lock", -1, ""},
      {8, "Increase View Angle (45)", "Increase View Angle (50)", 9, "Decrease View Angle (50)"},
      {9, "Decrease View Angle (50)", "Decrease View Angle (45)", 8, "Increase View Angle (45)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    EXPECT_EQ(caption(option(c.press)), c.before);
    click(option(c.press));
    EXPECT_EQ(caption(option(c.press)), c.after);
    if (c.partner >= 0) {
      EXPECT_EQ(caption(option(c.partner)), c.partnerAfter);
    }
  }
  EXPECT_EQ(theGame->loadRadius, 14);
}

TEST_F(Screens, TheDrawDistanceWarningComesOnTheWayFromFifteenToSixteenOnly) {
  startGame();
  Quillmere::OptionsScreen* options = theGame->screens().optionsScreen();
  for (int i = 0; i < 9; ++i) click(option(3));
  EXPECT_EQ(theGame->chunkDrawRadius, 15);
  EXPECT_EQ(findButton(options, "Ok"), nullptr);
  click(option(3));
  EXPECT_EQ(theGame->chunkDrawRadius, 16);
  EXPECT_EQ(theGame->loadRadius, 24);
  Button* ok = findButton(options, "Ok");
  ASSERT_NE(ok, nullptr) << "the warning shows";
  auto* warning = static_cast<Widget*>(ok->getParent());
  bool warned = false;
  for (Entity* child : warning->children)
    if (auto* text = dynamic_cast<TextDisplay*>(child))
      warned = warned || text->getText() == "A Draw Distance this high can cause problems.\nYou have been warned.";
  EXPECT_TRUE(warned);
  const size_t children = options->children.size();
  click(option(3));
  EXPECT_EQ(theGame->chunkDrawRadius, 17);
  EXPECT_EQ(options->children.size(), children) << "no second warning past sixteen";
  EXPECT_EQ(caption(option(4)), "Decrease Draw Distance (17)");
  EXPECT_EQ(settingsLine(4), "ChunkDrawRadius 17");
}

// Each stepped option stops at its end however often it is pressed; the file and both captions
// keep the end value. The view angle goes as far as a perspective exists, the maximum velocity
// as far as a step still counts.
TEST_F(Screens, SteppedOptionsStopAtTheirEnds) {
  startGame();
  struct Case {
    int press, other;
    int times;
    std::function<double()> value;
    double end;
    std::string caption;
    int line;
    std::string fileLine;
    std::function<void()> before;
  } cases[] = {
      {8, 9, 40, [] { return theGame->fieldOfView; }, 179.0, "Increase View Angle (179)", 8, "ViewAngle 179"},
      {9, 8, 40, [] { return theGame->fieldOfView; }, 1.0, "Decrease View Angle (1)", 8, "ViewAngle 1"},
      {4, 3, 40, [] { return theGame->chunkDrawRadius; }, 1.0, "Decrease Draw Distance (1)", 4, "ChunkDrawRadius 1"},
      {3, 4, 40, [] { return theGame->chunkDrawRadius; }, 32.0, "Increase Draw Distance (32)", 4, "ChunkDrawRadius 32"},
      {2, 1, 40, [] { return theGame->maxVelocity; }, 1.0, "Decrease Max Velocity (1)", 2, "MaxVelocity 1"},
      {1, 2, 120, [] { return theGame->maxVelocity; }, 121.0, "Increase Max Velocity (121)", 2, "MaxVelocity 121"},
      {1, 2, 5, [] { return theGame->maxVelocity; }, 999999.0, "Increase Max Velocity (999999)", 2,
       "MaxVelocity 999999", [] { theGame->maxVelocity = 999997.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    if (c.before) c.before();
    for (int i = 0; i < c.times; ++i) click(option(c.press));
    EXPECT_DOUBLE_EQ(c.value(), c.end);
    EXPECT_EQ(caption(option(c.press)), c.caption);
    EXPECT_NE(caption(option(c.other)).find(settingNumber(c.end) + ")"), std::string::npos);
    EXPECT_EQ(settingsLine(c.line), c.fileLine);
  }
  EXPECT_EQ(theGame->loadRadius, 40);
}

// A settings file that is there but cannot be read holds settings this run never saw: neither a
// new world becoming ready (which remembers that the controls were shown) nor an option changed in
// play writes the settings in force over it, and the one line about it is said once, not again at
// the load screen. Each run is a child process, which may hold no descriptor or run as another
// user (nobody, when the test runs as root): the save folder lets that user write, as a player's
// own folder does. A missing file is written as ever.
TEST_F(Screens, ASettingsFileThatCannotBeReadIsNotWrittenOver) {
  const fs::path path = resources.saves() / "settings.dat";
  const std::string held = "ChunkDrawRadius 3\nViewAngle 80\n";
  oddfiles::openFoldersToEveryone(resources.saves());
  fs::permissions(resources.saves(), fs::perms::all);
  // The world becomes ready the way a new one does, an option is changed, and the game goes back
  // to its load screen and stops.
  const auto play = [&] {
    enterWorld();
    theGame->first = true;
    theGame->screens().bufferingWindow()->show(false);
    for (int64_t X = -10; X <= 10; ++X)
      for (int64_t Y = -10; Y <= 10; ++Y)
        for (int64_t Z = -1; Z <= 1; ++Z)
          if (X * X + Y * Y <= 100 && !Quillmere::currentWorld->hasChunk(X, Y, Z))
            Quillmere::currentWorld->addChunk(new Quillmere::Chunk(X, Y, Z));
    theGame->update(1.0f);
    if (theGame->screens().bufferingWindow()->showing) return false;
    click(option(3));
    game.stop();
    return true;
  };
  for (oddfiles::Refusal refusal : oddfiles::refusalsToTry()) {
    SCOPED_TRACE(oddfiles::name(refusal));
    ASSERT_TRUE(oddfiles::make(refusal, path.string(), held));
    const int exit = oddfiles::exitOfChildRefused(refusal, path.string(), [&] {
      Capture errors(errorPrinter);
      game.start(resources.resourceFolder());
      // The start read the file with no descriptor left; from here on a write could be made.
      if (refusal == oddfiles::Refusal::NoDescriptorLeft) {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 4;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 4;
      }
      if (theGame == nullptr || theGame->chunkDrawRadius != 6) return 3;
      if (!play()) return 5;
      const std::string said = errors.text();
      const size_t first = said.find("<!>Settings file ");
      if (first == std::string::npos || said.find("settings.dat ", first) == std::string::npos ||
          said.find("<!>Settings file", first + 1) != std::string::npos) {
        std::fprintf(stderr, "said: %s\n", said.c_str());
        return 2;
      }
      return 0;
    });
    EXPECT_EQ(exit, 0) << "2: the line was missing or said twice";
    std::error_code error;
    const fs::file_type madeAs = refusal == oddfiles::Refusal::Socket     ? fs::file_type::socket
                                 : refusal == oddfiles::Refusal::LinkLoop ? fs::file_type::symlink
                                                                          : fs::file_type::regular;
    EXPECT_EQ(fs::symlink_status(path, error).type(), madeAs) << "left where it was";
    if (madeAs == fs::file_type::regular) EXPECT_EQ(settingsFile(), held) << "the file was written over";
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".tmp", error)));
  }

  fs::remove_all(path);
  startGame();
  ASSERT_TRUE(play());
  EXPECT_NE(settingsFile().find("First false\nChunkDrawRadius 7\n"), std::string::npos) << settingsFile();
}

TEST_F(Screens, HandEditedValuesOutsideTheRangesAreBroughtBackWithAWarning) {
  struct Case {
    const char* file;
    float viewAngle;
    int32_t radius;
    float velocity;
    const char* viewCaption;
    const char* velocityCaption;
  } cases[] = {
      {"ViewAngle 0\nChunkDrawRadius 2147483648\nMaxVelocity -5\nHeldTorches true\n", 1.0f, 32, 1.0f,
       "Increase View Angle (1)", "Increase Max Velocity (1)"},
      {"ViewAngle 1e9\nChunkDrawRadius -1\nMaxVelocity 1e30\nHeldTorches true\n", 179.0f, 1, 999999.0f,
       "Increase View Angle (179)", "Increase Max Velocity (999999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    resources.write(resources.saves() / "settings.dat", c.file);
    Capture errors(errorPrinter);
    startGame();
    EXPECT_FLOAT_EQ(theGame->fieldOfView, c.viewAngle);
    EXPECT_EQ(theGame->chunkDrawRadius, c.radius);
    EXPECT_EQ(theGame->loadRadius, c.radius + 8);
    EXPECT_FLOAT_EQ(theGame->maxVelocity, c.velocity);
    EXPECT_TRUE(theGame->heldTorches);
    EXPECT_TRUE(errors.contains("<!>")) << errors.text();
    for (const char* key : {"ViewAngle", "ChunkDrawRadius", "MaxVelocity"})
      EXPECT_TRUE(errors.contains(key)) << key << errors.text();
    EXPECT_EQ(caption(option(8)), c.viewCaption);
    EXPECT_EQ(caption(option(1)), c.velocityCaption);
    EXPECT_EQ(caption(option(3)), "Increase Draw Distance (" + std::to_string(c.radius) + ")");
  }
}

TEST(Screenshots, TakeTheNextFreeNumberAndNeverOverwrite) {
  ScratchResources resources;
  const std::string folder = resources.screenshots().string() + "/";
  for (const char* name : {"screen0.png", "screen1.png", "screen3.png"})
    resources.write(resources.screenshots() / name, "earlier run");
  int32_t counter = 0;
  EXPECT_EQ(Quillmere::nextScreenshotName(folder, counter), folder + "screen2.png");
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(Quillmere::nextScreenshotName(folder, counter), folder + "screen4.png");
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(resources.read(resources.screenshots() / "screen3.png"), "earlier run");

  // In an empty folder the numbering starts at 0 and counts on.
  fs::remove_all(resources.screenshots());
  fs::create_directories(resources.screenshots());
  counter = 0;
  EXPECT_EQ(Quillmere::nextScreenshotName(folder, counter), folder + "screen0.png");
  EXPECT_EQ(Quillmere::nextScreenshotName(folder, counter), folder + "screen1.png");
}

struct Slots : Screens {
  void makeSlot(int n) {
    resources.write(resources.saves() / ("world" + std::to_string(n) + ".dat"), "a world");
    OrvelImage picture(8, 6);
    ASSERT_TRUE(picture.save((resources.saves() / ("world" + std::to_string(n) + ".png")).c_str()));
  }
  Button* deleteButton(int n) { return findButton(theGame->screens().slotWidget(n), "Delete World"); }
  // A button of the question the menu asked last.
  Button* answer(const char* text) {
    auto* dialog = static_cast<Widget*>(theGame->screens().mainMenu()->children.back());
    return findButton(dialog, text);
  }
};

TEST_F(Slots, DeletingASlotAsksFirstAndThenRemovesItsFilesAndPicture) {
  makeSlot(3);
  makeSlot(4);
  startGame();
  Widget* slot = theGame->screens().slotWidget(3);
  ASSERT_NE(slot->getTexture(), theGame->screens().borderTexture()) << "the thumbnail is shown";
  EXPECT_FLOAT_EQ(slot->getPersonalColor()[0], 1.0f);

  // "No" keeps everything.
  click(deleteButton(4));
  Button* no = answer("No");
  ASSERT_NE(no, nullptr);
  click(no);
  EXPECT_TRUE(fs::exists(resources.saves() / "world4.dat"));
  EXPECT_TRUE(fs::exists(resources.saves() / "world4.png"));

  click(deleteButton(3));
  EXPECT_TRUE(fs::exists(resources.saves() / "world3.dat")) << "nothing goes before the answer";
  Button* yes = answer("Yes");
  ASSERT_NE(yes, nullptr);
  click(yes);
  EXPECT_FALSE(fs::exists(resources.saves() / "world3.dat"));
  EXPECT_FALSE(fs::exists(resources.saves() / "world3.png"));
  EXPECT_TRUE(fs::exists(resources.saves() / "world4.dat"));
  EXPECT_EQ(slot->getTexture(), theGame->screens().borderTexture());
  EXPECT_FLOAT_EQ(slot->getPersonalColor()[0], 0.5f);
}

TEST_F(Slots, AnEmptySlotHasNothingToDelete) {
  startGame();
  const size_t before = theGame->screens().mainMenu()->children.size();
  click(deleteButton(2));
  EXPECT_EQ(theGame->screens().mainMenu()->children.size(), before) << "no question is asked";
  EXPECT_EQ(findButton(theGame->screens().mainMenu(), "Yes"), nullptr);
}

}  // namespace
