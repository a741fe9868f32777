// The console: a full-screen text window toggled with the backquote key, with an output area that
// collects printed text and a command line with a prompt, a history browsed with Up and Down, and
// the signal "console command entered" carrying each command typed. Printers with their echo flag
// set hand their text to it from any thread; it takes that text in on the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Widget.h"

class TextDisplay;
class TextInput;

class Console_t : public Widget {
 public:
  TextInput* input = nullptr;
  Widget* outputPanel = nullptr;
  TextDisplay* output = nullptr;
  // The key target before the console was shown, given back when it hides.
  Entity* savedKeyTarget = nullptr;
  // Oldest first.
  std::vector<std::string> history;
  // The line being typed, kept while the history is browsed.
  std::string editLine;
  // 0 while editing; n while the n-th newest history entry is shown.
  int32_t historyCursor = 0;
  std::string prompt = ">>";

  // A top-level widget over the whole GUI; it becomes the one console.
  Console_t();
  ~Console_t() override;

  // Takes in the text echoed since the last frame.
  void update(float dt) override;

  // The command line's keys, after the command line handled them: Enter, Up and Down.
  virtual void commandLineKeyPressed(InputEvent& event, uint32_t id);
  // Every key of the windowing system: the backquote shows or hides the console.
  virtual void toggle(InputEvent& event);

  // Adds the text to the output and scrolls the output to its end.
  void appendText(const std::string& text);
  void setPrompt(const std::string& text);
  // Moves the echoed text queued so far into the output; main thread only.
  void takeQueuedText();

 private:
  void showInput(const std::string& text);
  uint32_t savedKeyTargetId = 0;
};

// The one console of the program, or null while none exists.
extern Console_t* theConsole;

// Queues the text for the console when one exists, from any thread; the console takes it in at
// its next update. Without a console the text is dropped.
void writeToConsole(const std::string& text);
