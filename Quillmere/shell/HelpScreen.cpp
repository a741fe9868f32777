/*
 * Builds the help window: an inset panel whose page area holds a topic menu and one page per
 * topic, all created up front. Each topic button calls showPage with its index. showPage and
 * returnToHelpMenu keep one of the menu and the pages shown at a time and track it in shownWidget.
 * The key that keyPressed handles steps back from a page to the menu, and from the menu passes on
 * to the owning pause window.
 */
#include "shell/HelpScreen.h"

#include "core/SignalRegistry_t.h"
#include "gui/InputEvent.h"
#include "shell/InstructionsScreen.h"
#include "shell/MechanismsHelpPanel.h"
#include "shell/PauseWindow.h"
#include "shell/TechnicalDetailsHelpPanel.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"

namespace Quillmere {

namespace {

// A topic's index here is also the index createPage maps to its page and the index its button
// passes to showPage.
const char* const topics[] = {"Controls", "Mechanisms", "Technical Details"};
constexpr int topicCount = int(sizeof(topics) / sizeof(topics[0]));

}  // namespace

HelpScreen::HelpScreen(Widget* parent, PauseWindow* owner) : OrvelWindow(parent), owner(owner) {
  setDimensions(-4.0f, -4.0f, 0.0f);
  setPosition(2.0f, 2.0f, 0.0f);
  setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
  setDrawPriority(100);

  returnToMainMenuButton = new Button(this, "Return to Main Menu");
  returnToMainMenuButton->getTextDisplay()->setFontSize(2.0f);
  returnToMainMenuButton->orientFromParent(BottomLeft);
  returnToMainMenuButton->orientFromPersonal(BottomLeft);
  returnToMainMenuButton->keepCenteredHorizontally();
  returnToMainMenuButton->setY(2.0f);

  returnToHelpMenuButton = new Button(this, "Return to Help Menu");
  returnToHelpMenuButton->getTextDisplay()->setFontSize(2.0f);
  returnToHelpMenuButton->keepCenteredHorizontally();
  returnToHelpMenuButton->setY(2.0f);
  getSignalRegistry()->connect(returnToHelpMenuButton, "mouse pressed", this, &HelpScreen::returnToHelpMenu);

  pageArea = new OrvelWindow(this);
  pageArea->setDimensions(-1.0f, -7.0f, 1.0f);
  pageArea->setPosition(0.5f, 3.5f, 0.0f);
  pageArea->setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);

  menu = new Widget(pageArea);
  menu->setDimensions(1.0f, 1.0f, 1.0f);
  menu->makeProportional(ProportionalSize);
  menu->addDrawingFlag(NoBackground);

  // pages is sized before createPage runs, because createPage checks the index against
  // pages.size().
  pages.assign(topicCount, nullptr);
  for (int i = 0; i < topicCount; ++i) createPage(i);
  for (int i = 0; i < topicCount; ++i) {
    auto* button = new Button(menu, topics[i]);
    button->getTextDisplay()->setFontSize(1.5f);
    button->keepCenteredHorizontally();
    // The buttons stack 2 units apart starting at 3: y = 3, 5 and 7 for the three topics.
    button->setY(3.0f + 2.0f * float(i));
    getSignalRegistry()->connect(button, "mouse pressed", this, &HelpScreen::showPage, i);
    menuButtons.push_back(button);
  }
  // The window starts hidden, while the menu inside it stays visible, so the menu is what shows
  // when the window opens.
  hide(false);
  shownWidget = menu;
}

HelpScreen::~HelpScreen() = default;

bool HelpScreen::keyPressed(InputEvent& event) {
  // Every other key answers false and is left unhandled here.
  if (event.keyCode != 65307) return false;
  if (shownWidget == menu) {
    // On the menu, the key goes on to the pause window's own handler.
    if (owner != nullptr) owner->keyPressed(event);
  } else {
    returnToHelpMenu();
  }
  // Answers true in both cases, so the key is consumed here.
  return true;
}

void HelpScreen::createPage(int index) {
  if (index < 0 || index >= int(pages.size())) return;
  Widget* page = nullptr;
  // The controls page is the instructions screen in its non-modal form, with no Continue button.
  if (index == 0) page = new InstructionsScreen(pageArea, false);
  if (index == 1) page = new MechanismsHelpPanel(pageArea);
  if (index == 2) page = new TechnicalDetailsHelpPanel(pageArea);
  pages[size_t(index)] = page;
  page->hide(false);
}

void HelpScreen::showPage(int index) {
  // An out-of-range or missing page is ignored, and the current view stays as it is.
  if (index < 0 || index >= int(pages.size()) || pages[size_t(index)] == nullptr) return;
  if (shownWidget != nullptr) shownWidget->hide(false);
  shownWidget = pages[size_t(index)];
  shownWidget->show(false);
}

void HelpScreen::returnToHelpMenu() {
  if (shownWidget != nullptr) shownWidget->hide(false);
  // showPage hides the menu when the menu was the shown widget, so it is shown again here.
  menu->show(false);
  shownWidget = menu;
}

// hidePage and unhidePage change a page's visibility without updating shownWidget.
void HelpScreen::hidePage(int index) {
  if (index >= 0 && index < int(pages.size()) && pages[size_t(index)] != nullptr)
    pages[size_t(index)]->hide(false);
}

void HelpScreen::unhidePage(int index) {
  if (index >= 0 && index < int(pages.size()) && pages[size_t(index)] != nullptr)
    pages[size_t(index)]->show(false);
}

}  // namespace Quillmere
