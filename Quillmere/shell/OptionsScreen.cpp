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
  theGame->loadRadius = s.chunkDrawRadius + 8;
  theGame->heldTorches = s.heldTorches;
  theGame->gimbleLock = s.gimbleLock;
  theGame->fieldOfView = s.viewAngle;
}

OptionsScreen::OptionsScreen(Widget* parent) : OrvelWindow(parent) {
  loadSettings();
  setDimensions(-4.0f, -4.0f, 1.0f);
  setPosition(2.0f, 2.0f, 0.0f);
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setDrawPriority(100);
  setFocusBehavior(2);
  for (int i = 0; i < optionCount; ++i) {
    auto* button = new Button(this, optionLabel(i));
    optionButtons[i] = button;
    getSignalRegistry()->connect(button, "mouse pressed", this, &OptionsScreen::optionPressed, i);
    button->getTextDisplay()->setFontSize(2.0f);
    button->keepCenteredHorizontally();
    button->setY(button->getHeight() * 0.5f + 3.0f * float(i) + 1.0f);
  }
  returnButton = new Button(this, "Return to Menu");
  returnButton->getTextDisplay()->setFontSize(2.0f);
  returnButton->keepCenteredHorizontally();
  returnButton->setY(returnButton->getHeight() * 0.5f + 1.0f);
  returnButton->orientFromParent(BottomLeft);
}

OptionsScreen::~OptionsScreen() = default;

bool OptionsScreen::keyPressed(InputEvent& event) { return false; }

void OptionsScreen::loadSettings() {
  GameSettings s = currentSettings();
  if (s.read(settingsPath())) applySettings(s);
}

void OptionsScreen::saveSettings() { currentSettings().write(settingsPath()); }

std::string OptionsScreen::optionLabel(int option) const {
  const GameSettings s = currentSettings();
  switch (option) {
    case 0:
      return s.smoothLighting ? "Disable Smooth Lighting" : "Enable Smooth Lighting";
    case 1:
      return "Increase Max Velocity (" + settingNumber(s.maxVelocity) + ")";
    case 2:
      return "Decrease Max Velocity (" + settingNumber(s.maxVelocity) + ")";
    case 3:
      return "Increase Draw Distance (" + std::to_string(s.chunkDrawRadius) + ")";
    case 4:
      return "Decrease Draw Distance (" + std::to_string(s.chunkDrawRadius) + ")";
    case 5:
      return s.heldTorches ? "Disable Held Torches" : "Enable Held Torches";
    case 6:
      return s.prioritizeFramerate ? "Prioritize Terrain Generation Speed" : "Prioritize Framerate";
    case 7:
      return s.gimbleLock ? "Disable Glider Gimble Lock" : "Enable Glider Gimble Lock";
    case 8:
      return "Increase View Angle (" + settingNumber(s.viewAngle) + ")";
    case 9:
      return "Decrease View Angle (" + settingNumber(s.viewAngle) + ")";
    default:
      return "";
  }
}

void OptionsScreen::refreshCaption(int option) {
  if (option >= 0 && option < optionCount && optionButtons[option] != nullptr)
    optionButtons[option]->getTextDisplay()->setText(optionLabel(option));
}

void OptionsScreen::optionPressed(int option) {
  if (theGame == nullptr) return;
  ArsTalpinis& game = *theGame;
  GraphicsBridge* bridge = game.renderer();
  int others = -1;
  switch (option) {
    case 0:
      if (bridge != nullptr) bridge->toggleSmoothLighting();
      break;
    case 1:
      game.maxVelocity = std::min(game.maxVelocity + 1.0f, GameSettings::maxMaxVelocity);
      others = 2;
      break;
    case 2:
      game.maxVelocity = std::max(game.maxVelocity - 1.0f, GameSettings::minMaxVelocity);
      others = 1;
      break;
    case 3:
      if (game.chunkDrawRadius == 15) showDrawDistanceWarning();
      game.chunkDrawRadius = std::min(game.chunkDrawRadius + 1, GameSettings::maxChunkDrawRadius);
      game.loadRadius = game.chunkDrawRadius + 8;
      if (game.worker != nullptr) game.worker->setStreamingRadius(game.loadRadius);
      if (bridge != nullptr) bridge->resizeBuffers();
      others = 4;
      break;
    case 4:
      game.chunkDrawRadius = std::max(game.chunkDrawRadius - 1, GameSettings::minChunkDrawRadius);
      game.loadRadius = game.chunkDrawRadius + 8;
      if (game.worker != nullptr) game.worker->setStreamingRadius(game.loadRadius);
      if (bridge != nullptr) bridge->resizeBuffers();
      others = 3;
      break;
    case 5:
      game.heldTorches = !game.heldTorches;
      break;
    case 6:
      if (bridge != nullptr) bridge->prioritizeFramerate = !bridge->prioritizeFramerate;
      break;
    case 7:
      game.gimbleLock = !game.gimbleLock;
      break;
    case 8:
      game.fieldOfView = std::min(game.fieldOfView + 5.0f, GameSettings::maxViewAngle);
      others = 9;
      break;
    case 9:
      game.fieldOfView = std::max(game.fieldOfView - 5.0f, GameSettings::minViewAngle);
      others = 8;
      break;
    default:
      return;
  }
  saveSettings();
  if (others >= 0) refreshCaption(others);
  refreshCaption(option);
}

void OptionsScreen::showDrawDistanceWarning() {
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
  getSignalRegistry()->connect(ok, "mouse pressed", static_cast<Widget*>(warning), &Widget::windowClose);
}

}  // namespace Quillmere
