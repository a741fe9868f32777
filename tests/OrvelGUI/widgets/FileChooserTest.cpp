// The file chooser over real folders made for each test: the listing, walking up and down by
// buttons, keys and Enter, the search popup, the extension filter, the two signals, and folders
// that cannot be read.
#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TextControlsSupport.h"
#include "widgets/Button.h"
#include "widgets/FileChooser.h"
#include "widgets/ImageButton.h"
#include "widgets/ListItem.h"
#include "widgets/ListWidget.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextInput.h"

namespace fs = std::filesystem;

namespace {

// Records the dialog's "file chosen" paths and counts its "dialog ended".
class DialogLog : public Principis {
 public:
  // Both signals are connected in the constructor, so the log must be built right after the dialog
  // and before any action on it.
  explicit DialogLog(FileChooser* dialog) {
    getSignalRegistry()->connect(dialog, "file chosen", this, &DialogLog::chosen);
    getSignalRegistry()->connect(dialog, "dialog ended", this, &DialogLog::ended);
  }
  void chosen(const std::string& path) { paths.push_back(path); }
  void ended() { ++endings; }
  std::vector<std::string> paths;
  int endings = 0;
};

// Root passes over permission bits through two capabilities: while this lives, the calling
// thread works without them, as any other user does (CI runs as root), and takes them back at the
// end. It leaves them in the permitted set, so taking them back needs no privilege.
class PermissionChecks {
 public:
  PermissionChecks() {
    // When capget fails, restore stays false and the destructor leaves the thread's capabilities
    // as they are.
    if (syscall(SYS_capget, &header, saved) != 0) return;
    // Version 3 of the interface uses two 32-bit data words, and both are copied so that the
    // second word is passed back unchanged.
    __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
    // Both capability numbers are below 32, so they live in the first word; only the effective set
    // is lowered, and the permitted set keeps them.
    lowered[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH));
    // restore is true only when a bit was actually cleared and capset succeeded; a process that
    // lacks these capabilities changes nothing, and the destructor then skips its capset.
    restore = lowered[0].effective != saved[0].effective && syscall(SYS_capset, &header, lowered) == 0;
  }
  ~PermissionChecks() {
    if (restore) syscall(SYS_capset, &header, saved);
  }
  PermissionChecks(const PermissionChecks&) = delete;
  PermissionChecks& operator=(const PermissionChecks&) = delete;

 private:
  static uint32_t bit(int capability) { return 1u << capability; }
  // A pid of 0 in the header names the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2] = {};
  bool restore = false;
};

class FileChoosers : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the buffer is a writable string.
    std::string pattern = (fs::temp_directory_path() / "filechooserXXXXXX").string();
    // A failed ASSERT ends SetUp here, and root stays empty.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // root/x/y holds b.txt, .hidden and the folder a; a holds Picture.PNG and notes.txt.
    folder = root + "/x/y";
    fs::create_directories(folder + "/a");
    // Each file gets one byte; the temporary stream closes at the end of the statement.
    for (const char* name : {"b.txt", ".hidden", "a/Picture.PNG", "a/notes.txt"}) std::ofstream(folder + "/" + name) << "x";
    // The sibling z gives root/x two folders to list.
    fs::create_directories(root + "/x/z");
  }
  // Every top-level widget dies and takes its kept animations along; the base deletes them.
  void TearDown() override {
    // The loop runs over a copy, so changes that die makes to ws->widgets do not disturb it; only
    // widgets with no parent are told to die.
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    TextControlsFixture::TearDown();
    std::error_code ignored;
    // Write and search permission are given back to the locked folder so remove_all can delete it;
    // the error_code overloads do not throw when the folder does not exist.
    fs::permissions(root + "/locked", fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }
  static std::vector<std::string> names(FileChooser* dialog) {
    std::vector<std::string> out;
    for (ListItem* item : dialog->list->getItems()) out.push_back(item->getText());
    return out;
  }
  // The visible names of a folder in the order its iteration yields them.
  static std::vector<std::string> expected(const std::string& path) {
    std::vector<std::string> out;
    // Directory order is unspecified, so tests compare against this listing rather than a fixed
    // list; names starting with a dot are skipped, as the dialog skips them.
    for (const auto& entry : fs::directory_iterator(path)) {
      const std::string name = entry.path().filename().string();
      if (name[0] != '.') out.push_back(name);
    }
    return out;
  }
  void select(FileChooser* dialog, const std::string& name) {
    const auto& items = dialog->list->getItems();
    // Every item with that text is selected in turn; the names in a folder are unique, so at most
    // one matches.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->getText() == name) dialog->list->selectItem(static_cast<int>(i), false);
  }
  void type(const std::string& letters) {
    for (char c : letters) {
      // Each character goes through the windowing system as its own text-entry event; the unsigned
      // char cast keeps bytes above 127 from turning into negative key codes.
      InputEvent e;
      e.kind = TextEntry;
      e.keyCode = static_cast<unsigned char>(c);
      ws->handleEvent(e);
    }
  }
  // A closing dialog keeps its closing animation until that animation finishes, so the dialog is
  // still present while this is true.
  bool closing(FileChooser* dialog) { return dialog->hasAnimation(Widget::windowClosingAnimationName); }

  std::string root;
  std::string folder;
};

TEST_F(FileChoosers, ListsTheVisibleEntriesInIterationOrderAndWalksUpAndDown) {
  auto* dialog = new FileChooser(folder);
  EXPECT_EQ(dialog->getDimensions(), V3f(20, 15, 0));
  // The dialog is 20 wide and centred across the GUI width, so its left edge is half the width
  // minus 10.
  EXPECT_FLOAT_EQ(dialog->getX(), static_cast<float>(ws->guiWidth) / 2 - 10);
  EXPECT_EQ(dialog->currentFolder, folder);
  EXPECT_EQ(names(dialog), expected(folder));
  // The folder holds b.txt, .hidden and a; the hidden entry is left out.
  EXPECT_EQ(names(dialog).size(), 2u) << "b.txt and a; .hidden is not offered";
  EXPECT_EQ(ws->focusedEntity, dialog->list);

  dialog->goUp();
  // goUp appends "/.." rather than shortening the path.
  EXPECT_EQ(dialog->currentFolder, folder + "/..");
  EXPECT_EQ(names(dialog), expected(root + "/x"));
  key(LeftArrowKey);
  EXPECT_EQ(dialog->currentFolder, folder + "/../..");
  // folder/../.. is root, which holds only x.
  EXPECT_EQ(names(dialog), std::vector<std::string>{"x"});

  select(dialog, "x");
  // With a folder selected, Right enters it; Return does the same two steps later.
  key(RightArrowKey);
  EXPECT_EQ(dialog->currentFolder, folder + "/../../x");
  select(dialog, "y");
  key(ReturnKey);
  EXPECT_EQ(dialog->currentFolder, folder + "/../../x/y");
  EXPECT_EQ(names(dialog), expected(folder));

  // A file is not entered.
  select(dialog, "b.txt");
  // Right on a file and enterDirectory on a missing name both leave the current folder unchanged.
  key(RightArrowKey);
  dialog->enterDirectory("no such folder");
  EXPECT_EQ(dialog->currentFolder, folder + "/../../x/y");

  // The back button goes up; command-Up too, plain Up only moves the selection.
  const WidgetBounds back = dialog->backButton->getBoundsInParent();
  compose();
  // The back button's centre in GUI units: the dialog's position plus the button's bounds in its
  // parent plus half their extent.
  const V3f at = dialog->getPosition() + back.minimum + back.extent / 2;
  press(at[0], at[1]);
  release(at[0], at[1]);
  EXPECT_EQ(dialog->currentFolder, folder + "/../../x/y/..");
  // Up with the command modifier goes up; plain Up only moves the selection.
  key(UpArrowKey, CommandModifier);
  EXPECT_EQ(dialog->currentFolder, folder + "/../../x/y/../..");
}

TEST_F(FileChoosers, SelectAndEnterChooseAPathAndCancelAndEscapeEndTheDialog) {
  struct Case {
    const char* selected;  // null: nothing selected
    bool byEnter;
    std::string path;
  };
  const std::vector<Case> cases = {
      {nullptr, false, folder},
      {"b.txt", false, folder + "/b.txt"},
      {"a", false, folder + "/a"},  // Select does not enter folders
      {"b.txt", true, folder + "/b.txt"},
  };
  for (const Case& c : cases) {
    auto* dialog = new FileChooser(folder);
    DialogLog log(dialog);
    // Each case opens a new dialog, so selections and logs do not carry over from one case to the
    // next.
    if (c.selected != nullptr) select(dialog, c.selected);
    if (c.byEnter) {
      key(ReturnKey);
    } else {
      compose();
      const WidgetBounds b = dialog->selectButton->getBoundsInParent();
      const V3f at = dialog->getPosition() + b.minimum + b.extent / 2;
      press(at[0], at[1]);
      release(at[0], at[1]);
    }
    EXPECT_EQ(log.paths, std::vector<std::string>{c.path}) << (c.selected ? c.selected : "(none)");
    EXPECT_TRUE(closing(dialog));
    // Choosing a file starts the closing animation but does not emit "dialog ended".
    EXPECT_EQ(log.endings, 0);
    const uint32_t id = dialog->id;
    // Forty frames let the closing animation finish and the dialog be removed.
    frames(40);
    EXPECT_EQ(ws->getWidget(id), nullptr) << "the closed dialog is gone";
  }

  auto* dialog = new FileChooser(folder);
  DialogLog log(dialog);
  select(dialog, "a");
  key(ReturnKey);
  EXPECT_EQ(dialog->currentFolder, folder + "/a") << "Enter on a folder enters it";
  EXPECT_TRUE(log.paths.empty());
  // cancel is the only path in this test that emits "dialog ended", once.
  dialog->cancel();
  EXPECT_EQ(log.endings, 1);
  EXPECT_TRUE(closing(dialog));
  const uint32_t id = dialog->id;
  frames(40);
  EXPECT_EQ(ws->getWidget(id), nullptr) << "the closed dialog is gone";
}

TEST_F(FileChoosers, TypedLettersSelectTheFirstMatchAndEscapeClearsTheSearchFirst) {
  const std::string words = root + "/words";
  fs::create_directories(words);
  // readme and Report differ only in the case of their first letter.
  for (const char* name : {"apple", "readme", "Report"}) std::ofstream(words + "/" + name) << "x";
  auto* dialog = new FileChooser(words);
  DialogLog log(dialog);
  const std::vector<std::string> order = names(dialog);
  auto indexOf = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  // Matching ignores case, and the first match in list order wins; since that order is
  // unspecified, "R" and "Re" may select either name, depending on which comes first.
  const bool reportFirst = indexOf("Report") < indexOf("readme");

  type("R");
  EXPECT_EQ(dialog->list->getSelectedItem()->getText(), reportFirst ? "Report" : "readme");
  EXPECT_TRUE(dialog->searchPopup->showing);
  // With one letter typed, the popup is 1.5 wide.
  EXPECT_FLOAT_EQ(dialog->searchPopup->getWidth(), 1.5f);
  type("e");
  EXPECT_EQ(dialog->list->getSelectedItem()->getText(), reportFirst ? "Report" : "readme");
  type("a");
  // Only readme contains "rea" when case is ignored.
  EXPECT_EQ(dialog->list->getSelectedItem()->getText(), "readme");
  type("x");
  EXPECT_EQ(dialog->list->getSelectedItem()->getText(), "readme") << "no match leaves the selection";
  // An unmatched letter is still added to the search text.
  EXPECT_EQ(dialog->searchInput->getText(), "Reax");

  // The first Escape only clears and hides the search; the second ends the dialog.
  key(EscapeKey);
  EXPECT_EQ(dialog->searchInput->getText(), "");
  EXPECT_FALSE(dialog->searchPopup->showing);
  EXPECT_EQ(log.endings, 0);
  EXPECT_FALSE(closing(dialog));
  key(EscapeKey);
  EXPECT_EQ(log.endings, 1);
  EXPECT_TRUE(closing(dialog));
}

TEST_F(FileChoosers, TheExtensionFilterIgnoresCaseAndRefusesOtherPathsSilently) {
  auto* dialog = new FileChooser(folder + "/a");
  DialogLog log(dialog);
  // ".png" accepts Picture.PNG, so the comparison ignores case.
  dialog->setExtensionFilter(".png");
  select(dialog, "notes.txt");
  dialog->chooseFile();
  EXPECT_TRUE(log.paths.empty());
  EXPECT_FALSE(closing(dialog));
  select(dialog, "Picture.PNG");
  dialog->chooseFile();
  EXPECT_EQ(log.paths, std::vector<std::string>{folder + "/a/Picture.PNG"});
}

TEST_F(FileChoosers, AMissingFolderIsReportedAndListedEmpty) {
  // Captured collects what the error printer writes while it lives.
  Captured errors(errorPrinter);
  auto* dialog = new FileChooser(root + "/missing");
  EXPECT_TRUE(names(dialog).empty());
  EXPECT_EQ(errors.count("cannot read the folder"), 1) << errors.text();
  // Still usable: up from the missing folder is the folder that holds its name.
  dialog->goUp();
  // Up from the missing folder gives root itself, not root + "/missing/..".
  EXPECT_EQ(dialog->currentFolder, root);
  EXPECT_EQ(names(dialog), expected(root));
}

TEST_F(FileChoosers, AFolderWithoutReadPermissionIsReportedAndListedEmpty) {
  fs::create_directories(root + "/locked/inside");
  fs::permissions(root + "/locked", fs::perms::none);
  // Capabilities are lowered before the probe, so the probe sees what an ordinary user sees.
  PermissionChecks checked;
  DIR* probe = opendir((root + "/locked").c_str());
  const bool readable = probe != nullptr;
  if (readable) closedir(probe);
  // A run that can still read the folder stops here instead of passing without testing the
  // refusal.
  ASSERT_FALSE(readable) << "this process still reads the locked folder: the refusal cannot be tried";
  Captured errors(errorPrinter);
  auto* dialog = new FileChooser(root);
  select(dialog, "locked");
  // Return enters the locked folder even though it cannot be listed: the path changes, the list is
  // empty, and one error is reported.
  key(ReturnKey);
  EXPECT_EQ(dialog->currentFolder, root + "/locked");
  EXPECT_TRUE(names(dialog).empty());
  EXPECT_EQ(errors.count("cannot read the folder"), 1) << errors.text();
  // Left goes back up to a readable listing.
  key(LeftArrowKey);
  EXPECT_EQ(names(dialog), expected(root));
}

}  // namespace
