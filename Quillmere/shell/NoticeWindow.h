// A small window that tells the player something that went wrong with a world's files (a slot
// that could not be loaded, a world that lost parts) and stays until "Ok" closes it.
#pragma once

#include <string>

#include "widgets/OrvelWindow.h"

class Button;
class TextDisplay;

namespace Quillmere {

class NoticeWindow : public OrvelWindow {
 public:
  TextDisplay* message = nullptr;
  Button* okButton = nullptr;

  // Centred in its parent, drawn above the parent's other windows; lines split at "\n".
  NoticeWindow(Widget* parent, const std::string& text);
  ~NoticeWindow() override;
};

}  // namespace Quillmere
