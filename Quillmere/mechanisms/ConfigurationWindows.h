// Where a mechanism's configuration window opens: the game widget, built above the mechanisms,
// installs itself while it exists; without it no window opens.
#pragma once

class OrvelWindow;

namespace Quillmere {

class ConfigurationWindows {
 public:
  virtual ~ConfigurationWindows() = default;
  // A closable window in the game, registered as its one configuration window; the caller fills
  // it.
  virtual OrvelWindow* openConfigurationWindow() = 0;

  // Null while no game is there to hold a window. The caller keeps ownership.
  static ConfigurationWindows* installed;
};

}  // namespace Quillmere
