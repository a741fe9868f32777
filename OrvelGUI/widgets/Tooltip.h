// A small top-level window with a text, shown beside the pointer once the pointer has rested on a
// target widget for a while, following the pointer over the target and hidden when it leaves or is
// no longer seen. It watches the target through the target's signals and dies with it.
#pragma once

#include <string>

#include "widgets/OrvelWindow.h"

class TextDisplay;

class Tooltip : public OrvelWindow {
 public:
  TextDisplay* display = nullptr;
  // Frames (1/60 s) the pointer has rested on the target; 0 while it is away.
  float mouseOverTime = 0.0f;
  // Frames after which the tooltip shows.
  float mouseOverThreshold = 60.0f;
  Widget* target = nullptr;

  // The threshold given to tooltips created from now on.
  static float defaultMouseOverThreshold;

  Tooltip(Widget* target, const std::string& text);
  ~Tooltip() override;

  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  void update(float dt) override;

  // Sets the text; a text narrower than the display also fits the tooltip to it.
  void setText(const std::string& text);
  void targetEntered(InputEvent& event, uint32_t id);
  void targetExited(InputEvent& event, uint32_t id);
  void targetMoved(InputEvent& event, uint32_t id);
  void targetDying();

 private:
  void fitToText();
};
