#include "shell/PauseWindow.h"

#include "core/SignalRegistry_t.h"
#include "gui/InputEvent.h"
#include "gui/WindowingSystem_t.h"
#include "shell/HelpScreen.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"

namespace Quillmere {

namespace {

// Only "Return to game" stands on the bottom edge; the other buttons hang from the top, so that
// none of them covers it whatever the window's height.
Button* menuButton(Widget* parent, const char* caption, float y, bool fromBottom) {
  auto* button = new Button(parent, caption);
  button->getTextDisplay()->setFontSize(2.0f);
  if (fromBottom) {
    button->orientFromParent(BottomLeft);
    button->orientFromPersonal(BottomLeft);
  }
  button->centerHorizontally();
  button->setY(y);
  return button;
}

}  // namespace

PauseWindow::PauseWindow(Widget* parent) : OrvelWindow(parent) {
  setDimensions(-4.0f, -4.0f, 1.0f);
  setPosition(2.0f, 2.0f, 0.0f);
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setDrawPriority(100);
  setFocusBehavior(2);

  savingText = new TextDisplay(this, "Saving...");
  savingText->setFontSize(2.0f);
  // Measured at the default size when made: without this they are centred by half their width.
  savingText->matchTextDimensions();
  savingText->centerHorizontally();
  savingText->centerVertically();
  savingText->hide(false);

  saveFailedText = new TextDisplay(this, saveFailureText(std::string()));
  saveFailedText->setFontSize(2.0f);
  saveFailedText->setFontColor(1.0f, 0.35f, 0.3f, 1.0f);
  // The reason can be longer than a line: the text spans the window, a block clear of each side,
  // and wraps.
  saveFailedText->setWidth(1.0f);
  saveFailedText->makeProportional(ProportionalWidth);
  saveFailedText->setTextOffsets(1.0f, 0.0f, 0.0f);
  saveFailedText->setHorizontalTextAlignment(Centered);
  // Made to measure once shown; wrapping needs some height before then.
  saveFailedText->setHeight(1.0f);
  saveFailedText->addTextStyle(MultiLine);
  saveFailedText->hide(false);

  returnToGameButton = menuButton(this, "Return to game", 1.0f, true);
  returnToLoadScreenButton = menuButton(this, "Return to load screen", 2.0f, false);
  optionsButton = menuButton(this, "Options", 4.5f, false);

  infoHelpButton = new Button(this, "Info/Help");
  infoHelpButton->getTextDisplay()->setFontSize(2.0f);
  infoHelpButton->setX(0.5f);
  infoHelpButton->makeProportional(ProportionalX);
  infoHelpButton->orientFromPersonal(Center);
  infoHelpButton->setY(8.0f);
  getSignalRegistry()->connect(infoHelpButton, "mouse pressed", this, &PauseWindow::showHelp);

  helpScreen = new HelpScreen(parent, this);
  getSignalRegistry()->connect(helpScreen->returnToMainMenuButton, "mouse pressed", this,
                               &PauseWindow::hideHelp);
  hide(false);
}

PauseWindow::~PauseWindow() = default;

bool PauseWindow::keyPressed(InputEvent& event) {
  if (event.keyCode == 65307 && helpScreen != nullptr && helpScreen->isVisible()) {
    hideHelp();
    return true;
  }
  return false;
}

void PauseWindow::hide(bool animate) { Widget::hide(animate); }

void PauseWindow::show(bool animate) {
  Widget::show(animate);
  returnToGameButton->centerHorizontally();
  returnToLoadScreenButton->centerHorizontally();
  optionsButton->centerHorizontally();
  savingText->centerHorizontally();
  placeSaveFailedText();
}

void PauseWindow::showSaveFailure(bool failed, const std::string& reason) {
  if (failed) {
    saveFailedText->setText(saveFailureText(reason));
    placeSaveFailedText();
    saveFailedText->show(false);
  } else {
    saveFailedText->hide(false);
  }
}

std::string PauseWindow::saveFailureText(const std::string& reason) {
  return "Saving failed: " + (reason.empty() ? std::string() : reason + "; ") + "the slot keeps its previous save";
}

void PauseWindow::placeSaveFailedText() {
  // Laid out again at the window's width as it is now, as tall as its lines, in the middle; with
  // no typeface or no room yet it keeps its place until the next time.
  const float lineHeight = saveFailedText->lineHeight();
  if (lineHeight <= 0.0f || saveFailedText->getWidth() <= 2.0f * saveFailedText->textOffsets[0] + lineHeight)
    return;
  saveFailedText->rebuildGlyphs();
  saveFailedText->matchTextHeight();
  saveFailedText->centerVertically();
}

void PauseWindow::showHelp() {
  hide(false);
  helpScreen->show(false);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(helpScreen);
}

void PauseWindow::hideHelp() {
  show(false);
  helpScreen->hide(false);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
}

}  // namespace Quillmere
