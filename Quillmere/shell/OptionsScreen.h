// The options window: ten buttons that each toggle a setting or step it up or down, and
// "Return to Menu". Every change takes effect at once and is written to settings.dat at once.
#pragma once

#include <string>

#include "widgets/OrvelWindow.h"

class Button;

namespace Quillmere {

struct GameSettings;

class OptionsScreen : public OrvelWindow {
 public:
  static constexpr int optionCount = 10;
  Button* optionButtons[optionCount] = {};
  Button* returnButton = nullptr;

  explicit OptionsScreen(Widget* parent);
  ~OptionsScreen() override;

  // Keys go on to the game: Escape there leaves the options.
  bool keyPressed(InputEvent& event) override;

  // settings.dat in the save folder into the game's settings (and the captions), and back. A
  // file that is there but could not be read is left as it is for the rest of the run: changes
  // still take effect in play, they are only not written.
  void loadSettings();
  void saveSettings();
  std::string optionLabel(int option) const;
  void optionPressed(int option);

  static std::string settingsPath();
  // The settings as the game holds them now, and the other way round.
  static GameSettings currentSettings();
  static void applySettings(const GameSettings& settings);

 private:
  // What one row shows and does; the table of rows is in the source file.
  struct Row;
  static const Row rows[optionCount];

  void refreshCaption(int option);
  void showDrawDistanceWarning();

  bool settingsFileUnreadable = false;
};

}  // namespace Quillmere
