/*
 * Builds the options window from a static table of rows: each row computes its caption from a
 * GameSettings snapshot and applies its press directly to the live game object. A press reaches
 * optionPressed with the row's index. optionPressed runs the row's action, writes the whole
 * snapshot to the settings file, and refreshes the captions of that row and its partner.
 * currentSettings and applySettings copy values between the game and GameSettings. loadSettings
 * runs from the constructor and can be called again later; once a file proves unreadable, nothing
 * is written to it for the rest of the run.
 */
#include "shell/OptionsScreen.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "shell/ArsTalpinis.h"
#include "shell/GameSettings.h"
#include "shell/WorldFiles.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"
#include "render/GraphicsBridge.h"
#include "world/OperariusTalpinis.h"

namespace Quillmere {

std::string OptionsScreen::settingsPath() { return saveFolder() + "settings.dat"; }

// With no game this returns a default GameSettings. With no renderer, only the two renderer-held
// fields keep their defaults.
GameSettings OptionsScreen::currentSettings() {
  GameSettings s;
  if (theGame == nullptr) return s;
  if (theGame->renderer() != nullptr) {
    s.smoothLighting = theGame->renderer()->smoothLighting;
    s.prioritizeFramerate = theGame->renderer()->prioritizeFramerate;
  }
  s.maxVelocity = theGame->maxVelocity;
  s.first = theGame->first;
  s.chunkDrawRadius = theGame->chunkDrawRadius;
  s.heldTorches = theGame->heldTorches;
  s.gimbleLock = theGame->gimbleLock;
  s.viewAngle = theGame->fieldOfView;
  return s;
}

void OptionsScreen::applySettings(const GameSettings& s) {
  if (theGame == nullptr) return;
  if (theGame->renderer() != nullptr) {
    theGame->renderer()->smoothLighting = s.smoothLighting;
    theGame->renderer()->prioritizeFramerate = s.prioritizeFramerate;
  }
  theGame->maxVelocity = s.maxVelocity;
  theGame->first = s.first;
  theGame->chunkDrawRadius = s.chunkDrawRadius;
  // The load radius is always derived, not stored: a draw radius of 10 gives a load radius of 18.
  // This only sets the numbers; unlike stepDrawDistance, it does not notify the worker or resize
  // the render buffers.
  theGame->loadRadius = s.chunkDrawRadius + 8;
  theGame->heldTorches = s.heldTorches;
  theGame->gimbleLock = s.gimbleLock;
  theGame->fieldOfView = s.viewAngle;
}

namespace {

std::string switchCaption(bool on, const char* setting) {
  // For example, switchCaption(true, "Held Torches") gives "Disable Held Torches", naming what a
  // press would do.
  return std::string(on ? "Disable " : "Enable ") + setting;
}

std::string stepCaption(bool up, const char* setting, const std::string& value) {
  // For example, stepCaption(false, "Draw Distance", "12") gives "Decrease Draw Distance (12)".
  return std::string(up ? "Increase " : "Decrease ") + setting + " (" + value + ")";
}

// A step up stops at the top, a step down at the bottom.
template <typename T>
T stepped(T value, bool up, T step, T bottom, T top) {
  // Example: with value 9, step 5, bottom 0 and top 12, a step up gives min(14, 12) = 12 and a
  // step down gives max(4, 0) = 4.
  return up ? std::min(value + step, top) : std::max(value - step, bottom);
}

void stepMaxVelocity(ArsTalpinis& game, bool up) {
  game.maxVelocity =
      stepped(game.maxVelocity, up, 1.0f, GameSettings::minMaxVelocity, GameSettings::maxMaxVelocity);
}

void stepDrawDistance(ArsTalpinis& game, bool up) {
  game.chunkDrawRadius = stepped(game.chunkDrawRadius, up, 1, GameSettings::minChunkDrawRadius,
                                 GameSettings::maxChunkDrawRadius);
  // The radius is clamped first, so the derived load radius, the worker's streaming radius and the
  // buffer resize all follow the value actually kept.
  game.loadRadius = game.chunkDrawRadius + 8;
  if (game.worker != nullptr) game.worker->setStreamingRadius(game.loadRadius);
  if (game.renderer() != nullptr) game.renderer()->resizeBuffers();
}

void stepViewAngle(ArsTalpinis& game, bool up) {
  game.fieldOfView =
      stepped(game.fieldOfView, up, 5.0f, GameSettings::minViewAngle, GameSettings::maxViewAngle);
}

// A row of the window: its caption in the window's font, centred, `y` below the top.
Button* addRowButton(Widget* window, const std::string& caption, float y) {
  auto* button = new Button(window, caption);
  button->getTextDisplay()->setFontSize(2.0f);
  button->keepCenteredHorizontally();
  // y is measured to the button's top edge plus half its height, which keeps rows of the same
  // height evenly spaced.
  button->setY(button->getHeight() * 0.5f + y);
  return button;
}

}  // namespace

// The caption a row shows for the settings as they are, the change a press makes, and the row
// that steps the same number the other way (its caption shows the number too), or -1.
struct OptionsScreen::Row {
  // The caption is built from a snapshot rather than from the game, so the same function serves
  // both the live captions and the settings about to be saved.
  std::string (*caption)(const GameSettings& s);
  void (*press)(OptionsScreen& screen, ArsTalpinis& game);
  // Index of the other row in a step pair, whose caption must be redrawn after this row changes
  // the shared number; -1 for switches.
  int partner;
};

// Row order is fixed. Partner indices pair rows 1 and 2, 3 and 4, and 8 and 9, and
// showDrawDistanceWarning positions itself at optionButtons[3].
const OptionsScreen::Row OptionsScreen::rows[optionCount] = {
    {[](const GameSettings& s) { return switchCaption(s.smoothLighting, "Smooth Lighting"); },
     [](OptionsScreen&, ArsTalpinis& game) {
       // Without a renderer, the press changes nothing, but the file is still rewritten and the
       // caption refreshed.
       if (game.renderer() != nullptr) game.renderer()->toggleSmoothLighting();
     },
     -1},
    {[](const GameSettings& s) { return stepCaption(true, "Max Velocity", settingNumber(s.maxVelocity)); },
     [](OptionsScreen&, ArsTalpinis& game) { stepMaxVelocity(game, true); }, 2},
    {[](const GameSettings& s) { return stepCaption(false, "Max Velocity", settingNumber(s.maxVelocity)); },
     [](OptionsScreen&, ArsTalpinis& game) { stepMaxVelocity(game, false); }, 1},
    {[](const GameSettings& s) {
       return stepCaption(true, "Draw Distance", std::to_string(s.chunkDrawRadius));
     },
     [](OptionsScreen& screen, ArsTalpinis& game) {
       // The check runs before the step, so the warning appears on every press that starts from
       // 15, including presses that the clamp then leaves unchanged.
       if (game.chunkDrawRadius == 15) screen.showDrawDistanceWarning();
       stepDrawDistance(game, true);
     },
     4},
    {[](const GameSettings& s) {
       return stepCaption(false, "Draw Distance", std::to_string(s.chunkDrawRadius));
     },
     [](OptionsScreen&, ArsTalpinis& game) { stepDrawDistance(game, false); }, 3},
    {[](const GameSettings& s) { return switchCaption(s.heldTorches, "Held Torches"); },
     [](OptionsScreen&, ArsTalpinis& game) { game.heldTorches = !game.heldTorches; }, -1},
    {[](const GameSettings& s) -> std::string {
       // The caption names the mode a press switches to, not the mode currently in use.
       return s.prioritizeFramerate ? "Prioritize Terrain Generation Speed" : "Prioritize Framerate";
     },
     [](OptionsScreen&, ArsTalpinis& game) {
       if (game.renderer() != nullptr)
         game.renderer()->prioritizeFramerate = !game.renderer()->prioritizeFramerate;
     },
     -1},
    {[](const GameSettings& s) { return switchCaption(s.gimbleLock, "Glider Gimble Lock"); },
     [](OptionsScreen&, ArsTalpinis& game) { game.gimbleLock = !game.gimbleLock; }, -1},
    {[](const GameSettings& s) { return stepCaption(true, "View Angle", settingNumber(s.viewAngle)); },
     [](OptionsScreen&, ArsTalpinis& game) { stepViewAngle(game, true); }, 9},
    {[](const GameSettings& s) { return stepCaption(false, "View Angle", settingNumber(s.viewAngle)); },
     [](OptionsScreen&, ArsTalpinis& game) { stepViewAngle(game, false); }, 8},
};

OptionsScreen::OptionsScreen(Widget* parent) : OrvelWindow(parent) {
  // This runs before any button exists. refreshCaption skips the still-null entries, and the
  // buttons created below take their captions from the settings just loaded.
  loadSettings();
  setDimensions(-4.0f, -4.0f, 1.0f);
  setPosition(2.0f, 2.0f, 0.0f);
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setDrawPriority(100);
  setFocusBehavior(2);
  for (int i = 0; i < optionCount; ++i) {
    // Rows sit 3 units apart starting at 1, so row 9 sits at 28.
    optionButtons[i] = addRowButton(this, optionLabel(i), 3.0f * float(i) + 1.0f);
    // The extra argument i is passed to optionPressed, so one handler serves all ten rows.
    getSignalRegistry()->connect(optionButtons[i], "mouse pressed", this, &OptionsScreen::optionPressed, i);
  }
  returnButton = addRowButton(this, "Return to Menu", 1.0f);
  returnButton->orientFromParent(BottomLeft);
}

OptionsScreen::~OptionsScreen() = default;

bool OptionsScreen::keyPressed(InputEvent& event) { return false; }

void OptionsScreen::loadSettings() {
  // A file this run could not read is neither read again (its one message said it all) nor, in
  // saveSettings, written over with settings that never came from it.
  GameSettings s = currentSettings();
  // s starts as the game's current values, so anything read leaves unchanged is applied back as it
  // was. read sets settingsFileUnreadable on failure, which also blocks saveSettings.
  if (!settingsFileUnreadable && s.read(settingsPath(), &settingsFileUnreadable)) applySettings(s);
  // The screen is built once and only shown and hidden after that: a file read again later (a
  // hand edit taken in at the load screen) must reach the captions as well.
  for (int i = 0; i < optionCount; ++i) refreshCaption(i);
}

void OptionsScreen::saveSettings() {
  if (!settingsFileUnreadable) currentSettings().write(settingsPath());
}

std::string OptionsScreen::optionLabel(int option) const {
  // An out-of-range index yields an empty caption instead of indexing past the table.
  if (option < 0 || option >= optionCount) return "";
  return rows[option].caption(currentSettings());
}

void OptionsScreen::refreshCaption(int option) {
  if (option >= 0 && option < optionCount && optionButtons[option] != nullptr)
    optionButtons[option]->getTextDisplay()->setText(optionLabel(option));
}

void OptionsScreen::optionPressed(int option) {
  if (theGame == nullptr || option < 0 || option >= optionCount) return;
  // The action runs before the save, so the file receives the value just set.
  rows[option].press(*this, *theGame);
  saveSettings();
  // The partner's caption shows the same number, so it goes stale unless it is refreshed along
  // with this row.
  if (rows[option].partner >= 0) refreshCaption(rows[option].partner);
  refreshCaption(option);
}

void OptionsScreen::showDrawDistanceWarning() {
  // The warning is a child window of this screen, placed at the height of the Draw Distance
  // increase row.
  auto* warning = new OrvelWindow(this);
  warning->setDimensions(15.0f, 8.0f, 1.0f);
  warning->setPersonalColor(0.7f, 0.7f, 0.7f, 1.0f);
  warning->setY(optionButtons[3]->getY() + 0.5f);
  warning->keepCenteredHorizontally();
  auto* text = new TextDisplay(warning, "");
  text->setDimensions(15.0f, 1.0f, 1.0f);
  text->setHorizontalTextAlignment(Centered);
  text->addTextStyle(MultiLine);
  text->setFontSize(1.5f);
  text->setText("A Draw Distance this high can cause problems.\nYou have been warned.");
  auto* ok = new Button(warning, "Ok");
  ok->getTextDisplay()->setFontSize(1.5f);
  ok->centerHorizontally();
  ok->orientFromParent(BottomLeft);
  ok->setY(2.0f);
  // Ok is wired to close only the warning window; the options screen stays open.
  getSignalRegistry()->connect(ok, "mouse pressed", static_cast<Widget*>(warning), &Widget::windowClose);
}

}  // namespace Quillmere
