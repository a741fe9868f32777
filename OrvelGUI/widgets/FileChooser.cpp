/*
 * A file dialog window with a list of the current folder's entries, Select and Cancel buttons, a
 * back button and a hidden search popup. Every folder change goes through listDirectory, which
 * refills the list, clears the search and gives the list the keys. Choosing emits "file chosen"
 * with the full path and closes the window when the extension filter matches. Cancel and Escape
 * emit "dialog ended". Typed text goes to the search field, which selects the first entry that
 * begins with it.
 */
#include "widgets/FileChooser.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/Button.h"
#include "widgets/ImageButton.h"
#include "widgets/ListItem.h"
#include "widgets/ListWidget.h"
#include "widgets/TextInput.h"
#include "widgets/WindowBar.h"

namespace fs = std::filesystem;

namespace {

bool isFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false and does not throw.
  return fs::is_directory(fs::path(path), error);
}

std::string appended(const std::string& folder, const std::string& name) {
  // A name of ".." is joined as it is and not resolved.
  return (fs::path(folder) / name).string();
}

// The leaf name from its last dot on, dot included; empty without a dot.
std::string extensionOf(const std::string& path) {
  const std::string leaf = fs::path(path).filename().string();
  const size_t dot = leaf.rfind('.');
  // Example: "archive.tar.gz" gives ".gz", and ".profile" gives the whole name, because its dot
  // comes first.
  return dot == std::string::npos ? std::string() : leaf.substr(dot);
}

bool beginsWithIgnoringCase(const std::string& name, const std::string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Each character goes through unsigned char, because tolower is undefined for negative values
    // other than EOF.
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace

FileChooser::FileChooser(const std::string& folder) : OrvelWindow(nullptr) {
  list = new ListWidget(this);
  addOwnPart(list);

  setDimensions(20, 15, 0);
  const float guiWidth = windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiWidth) : 0.0f;
  const float guiHeight = windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiHeight) : 0.0f;
  // Centred across; the bottom edge lies on the screen's middle line.
  setPosition(guiWidth / 2 - 10, guiHeight / 2 - 15, 0);

  list->setPosition(0.5f, 1.5f, 0);
  list->setDimensions(-1, -3, 0);

  selectButton = new Button(this, "Select");
  addOwnPart(selectButton);
  selectButton->orientFromParent(BottomRight);
  selectButton->orientFromPersonal(BottomRight);
  selectButton->setPosition(0.5f, 0.25f, 0);
  selectButton->setWidth(3.5f);
  cancelButton = new Button(this, "Cancel");
  addOwnPart(cancelButton);
  cancelButton->orientFromParent(BottomRight);
  cancelButton->orientFromPersonal(BottomRight);
  // Cancel spans 4.5 to 8 units from the right edge, to the left of Select, which spans 0.5 to 4.
  cancelButton->setPosition(4.5f, 0.25f, 0);
  cancelButton->setWidth(3.5f);

  backButton = new ImageButton(this, findWidgetTexture("back button"), nullptr);
  addOwnPart(backButton);
  backButton->orientFromParent(TopRight);
  backButton->orientFromPersonal(TopRight);
  backButton->setPosition(0.5f, 0.25f, 0);
  backButton->setDimensions(1, 1, 1);

  searchPopup = new OrvelWindow(this);
  addOwnPart(searchPopup);
  searchPopup->addDrawingFlag(ParentClippingIndependent);
  searchPopup->orientFromParent(BottomRight);
  searchPopup->orientFromPersonal(TopRight);
  searchPopup->hide(false);
  searchPopup->setDimensions(1, 1, 1);
  searchInput = new TextInput(searchPopup, "");
  searchPopup->addOwnPart(searchInput);
  searchInput->addDrawingFlag(NoBackground);

  SignalRegistry_t* registry = getSignalRegistry();
  registry->connect(backButton, "mouse pressed", this, &FileChooser::goUp);
  registry->connect(cancelButton, "mouse pressed", this, &FileChooser::cancel);
  registry->connect(selectButton, "mouse pressed", this, &FileChooser::chooseFile);
  registry->connect(list, "list enter", this, &FileChooser::listEntered);

  addOwnPart(new WindowBar(this, 0));
  // Above the other windows, set without announcing it.
  drawPriority = 20;

  // This comes last, since listing clears the search field and focuses the list, and both must
  // already exist.
  setDirectory(folder);
}

FileChooser::~FileChooser() = default;

void FileChooser::setDirectory(const std::string& folder) {
  const std::string path = fs::path(folder).string();
  // Same-folder calls are skipped after the path round trip; goUp and enterDirectory assign the
  // folder directly and always list it again.
  if (path == currentFolder) return;
  currentFolder = path;
  listDirectory();
}

void FileChooser::setExtensionFilter(const std::string& extension) { extensionFilter = extension; }

void FileChooser::listDirectory() {
  list->clearList();
  std::error_code error;
  // Errors land in error instead of throwing, and end the loop with whatever entries were read so
  // far.
  fs::directory_iterator entry(fs::path(currentFolder), error);
  const fs::directory_iterator end;
  while (!error && entry != end) {
    const std::string name = entry->path().filename().string();
    // Hidden names, and the folder's own "." and "..", are not offered.
    if (!name.empty() && name[0] != '.') list->addListItem(name);
    entry.increment(error);
  }
  if (error)
    errorPrinter.newLine() << "File chooser cannot read the folder \"" + currentFolder + "\": " + error.message();
  clearSearch();
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(list);
}

void FileChooser::goUp() {
  // The path keeps growing on this route: "/a/b" becomes "/a/b/..".
  std::string candidate = appended(currentFolder, "..");
  if (!isFolder(candidate)) {
    // From a folder that is missing or cannot be searched, ".." cannot be resolved through it:
    // its parent by name keeps the dialog usable.
    fs::path named = fs::path(currentFolder).lexically_normal();
    // A trailing separator leaves an empty filename, so one more step is needed: "/a/b/" stays
    // "/a/b/" when normalized, and its parent by name is "/a".
    if (named.filename().empty()) named = named.parent_path();
    candidate = named.parent_path().string();
    // At a root, or for a bare relative name, the parent is empty or not a folder, and the folder
    // stays as it is.
    if (candidate.empty() || !isFolder(candidate)) return;
  }
  currentFolder = candidate;
  listDirectory();
}

void FileChooser::enterDirectory(const std::string& name) {
  const std::string candidate = appended(currentFolder, name);
  // Files and entries that have vanished are ignored, and the folder stays as it is.
  if (!isFolder(candidate)) return;
  currentFolder = candidate;
  listDirectory();
}

std::string FileChooser::selectedName() {
  ListItem* selected = list->getSelectedItem();
  return selected != nullptr ? selected->getText() : std::string();
}

void FileChooser::chooseFile() {
  std::string path = currentFolder;
  // With nothing selected, the chosen path is the folder itself.
  if (list->getSelectedItem() != nullptr) path = appended(currentFolder, selectedName());
  // A filter such as ".png" matches while ignoring case and blanks. A folder path without a dot
  // fails it, so nothing is emitted and the window stays open.
  if (!extensionFilter.empty() && !equalsIgnoringCaseAndSpace(extensionOf(path), extensionFilter)) return;
  getSignalRegistry()->callSignal(this, "file chosen", path);
  windowClose();
}

void FileChooser::listEntered() {
  if (list->getSelectedItem() == nullptr) return;
  const std::string name = selectedName();
  if (isFolder(appended(currentFolder, name)))
    enterDirectory(name);
  else
    chooseFile();
}

void FileChooser::cancel() {
  getSignalRegistry()->callSignal(this, "dialog ended");
  windowClose();
}

void FileChooser::clearSearch() {
  searchInput->setText("");
  searchInput->cursor = 0;
  searchPopup->hide(false);
}

void FileChooser::searchChanged() {
  const std::string search = searchInput->getText();
  if (!search.empty()) {
    const auto& items = list->getItems();
    for (size_t i = 0; i < items.size(); ++i) {
      // The first entry in list order that begins with the search wins, ignoring case: "do" picks
      // "Documents" or "downloads", whichever comes first.
      if (beginsWithIgnoringCase(items[i]->getText(), search)) {
        list->selectItem(static_cast<int>(i), false);
        break;
      }
    }
    searchPopup->show(false);
  } else {
    searchPopup->hide(false);
  }
  searchPopup->setWidth(0.5f + searchInput->getTextBounds().width);
}

bool FileChooser::keyPressed(InputEvent& event) {
  switch (event.keyCode) {
    case LeftArrowKey:
      goUp();
      return true;
    case RightArrowKey:
      if (list->getSelectedItem() != nullptr) enterDirectory(selectedName());
      return true;
    case UpArrowKey:
      // Up reports handled either way; only with the command modifier does it go to the parent.
      if (event.modifiers & CommandModifier) goUp();
      return true;
    case EscapeKey:
      // Escape first clears a search, and closes the dialog only when no search is present.
      if (!searchInput->getText().empty()) {
        clearSearch();
      } else {
        getSignalRegistry()->callSignal(this, "dialog ended");
        windowClose();
      }
      return true;
    default:
      break;
  }
  // Backspace and the other editing keys work on the search text.
  if (!searchInput->keyPressed(event)) return false;
  // The search runs again only when the field took the key.
  searchChanged();
  return true;
}

// Typed letters search the list, whatever keys the keyboard layout needs for them.
bool FileChooser::textEntered(InputEvent& event) {
  if (!searchInput->textEntered(event)) return false;
  searchChanged();
  return true;
}
