// The dialog that lists one folder of the file system and lets the user walk up and down the
// folder tree and pick a path: a window with the folder's entries in a list, "Select" and
// "Cancel" buttons, a back button that goes up one folder, a title bar to drag it by, and a small
// search popup in which typed letters select the first matching entry. A pick emits
// "file chosen" with the path and closes the dialog; giving up emits "dialog ended" and closes it.
// The dialog only names a path: opening it is the listener's business.
#pragma once

#include <string>

#include "widgets/OrvelWindow.h"

class Button;
class ImageButton;
class ListWidget;
class TextInput;

class FileChooser : public OrvelWindow {
 public:
  ListWidget* list = nullptr;
  Button* selectButton = nullptr;
  Button* cancelButton = nullptr;
  ImageButton* backButton = nullptr;
  // Hangs below the dialog's bottom-right corner; hidden while no search text is typed.
  OrvelWindow* searchPopup = nullptr;
  TextInput* searchInput = nullptr;
  // An extension with its dot that a chosen path must have; empty accepts every path.
  std::string extensionFilter;
  // The listed folder as built by appending names: it may hold ".." components.
  std::string currentFolder;

  // A top-level dialog listing the folder.
  explicit FileChooser(const std::string& folder);
  ~FileChooser() override;

  // Left goes up, Right enters the selected folder, command-Up goes up, Escape clears the search
  // or ends the dialog; other keys type into the search.
  bool keyPressed(InputEvent& event) override;
  bool textEntered(InputEvent& event) override;

  void setDirectory(const std::string& folder);
  void setExtensionFilter(const std::string& extension);
  // A folder that cannot be read is reported and listed empty.
  void listDirectory();
  void goUp();
  // Only a folder is entered; any other name changes nothing.
  void enterDirectory(const std::string& name);
  // The selected entry, or the folder itself with no selection, when it passes the filter.
  void chooseFile();
  void listEntered();
  void cancel();

 private:
  std::string selectedName();
  // Selects the first entry that begins with the search text, and shows or hides the popup.
  void searchChanged();
  void clearSearch();
};
