// Where the world renderer reads the draw settings and the floating reference point from each
// frame. The game widget keeps them; it is built above the renderer and installs itself as the
// source while it exists. Without a source the renderer's view keeps what was set by hand.
#pragma once

#include "core/LinkSlot.h"
#include "render/RenderView.h"

namespace Quillmere {

class ViewSettingsSource {
 public:
  virtual ~ViewSettingsSource() = default;
  // Fills the draw and streaming radii, the view angle, the near plane (when one is set) and the
  // reference point of view.
  virtual void readViewSettings(RenderView& view) = 0;

  // Empty while there is no game.
  static LinkSlot<ViewSettingsSource> link;
};

}  // namespace Quillmere
