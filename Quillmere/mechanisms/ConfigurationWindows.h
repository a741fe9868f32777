// Where a mechanism's configuration window opens: the game widget, built above the mechanisms,
// installs itself while it exists; without it no window opens.
#pragma once

#include "core/LinkSlot.h"

class OrvelWindow;

namespace Quillmere {

class ConfigurationWindows {
 public:
  virtual ~ConfigurationWindows() = default;
  // A closable window in the game, registered as its one configuration window; the caller fills
  // it.
  virtual OrvelWindow* openConfigurationWindow() = 0;

  // Empty while no game is there to hold a window.
  static LinkSlot<ConfigurationWindows> link;
};

}  // namespace Quillmere
