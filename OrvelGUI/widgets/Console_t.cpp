/*
 * The console and the path by which printed text reaches it from any thread. Printers hand text to
 * one process-wide EchoQueue, which adds it to a pending string under its mutex, and only while a
 * console is open. The constructor opens the queue and installs it as the printers' sink; the
 * destructor removes it and closes it. Each update on the main thread swaps the pending text out
 * and appends it to the output display, scrolled to its end. The command line's keys run commands
 * and the history, and the windowing system's backquote moves visibility and key focus.
 */
#include "widgets/Console_t.h"

#include <algorithm>
#include <mutex>

#include "core/ConsoleSink.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextInput.h"

Console_t* theConsole = nullptr;

namespace {

// Text echoed by printers on any thread, waiting for the main thread. The flag says whether a
// console exists to take it, so that other threads never read theConsole itself.
// It is also the printers' sink while a console exists.
struct EchoQueue : ConsoleSink {
  std::mutex mutex;
  std::string pending;
  bool open = false;

  void take(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (open) pending += text;
  }
};

EchoQueue& echoQueue() {
  static EchoQueue* queue = new EchoQueue();  // never destroyed: printers may echo during exit
  return *queue;
}

const int32_t kBackquote = 96;

}  // namespace

void writeToConsole(const std::string& text) { echoQueue().take(text); }

Console_t::Console_t() : Widget(nullptr) {
  // The destructor clears this only if it still points here, so an older console replaced by a
  // newer one leaves the shared state alone.
  theConsole = this;
  {
    EchoQueue& queue = echoQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.open = true;
    // Leftover text is dropped so that a new console starts empty.
    queue.pending.clear();
  }
  Printer_t::installConsoleSink(&echoQueue());
  ignoreFocus();

  const float screenWidth = windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiWidth) : 1.0f;
  const float screenHeight =
      windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiHeight) : 1.0f;
  setPosition(0, 0, 0.1f);
  setDimensions(screenWidth, screenHeight - 1, 0);
  addDrawingFlag(DoubleSegmented);
  orientFromPersonal(TopLeft);
  setFamilyColor(0.5f, 0.5f, 0.6f, 0.8f);
  setTexture(findWidgetTexture("menu"));

  input = new TextInput(this, prompt);
  addOwnPart(input);
  input->orientFromParent(BottomLeft);
  input->setPosition(0.5f, 1.7f, 0);
  input->setDimensions(getWidth() - 1, 1.2f, 0);
  input->setTexture(findWidgetTexture("alt button"));
  input->setPersonalColor(0.9f, 0.9f, 0.9f, 1.0f);
  input->addDrawingFlag(Segmented);
  input->setTextOffsets(0.2f, 0.2f, 0);

  outputPanel = new Widget(this);
  addOwnPart(outputPanel);
  outputPanel->setPosition(0.5f, 0.5f, 0);
  outputPanel->setDimensions(getWidth() - 1, getHeight() - 2.5f, 0);
  outputPanel->setPersonalColor(0.9f, 0.9f, 0.9f, 1.0f);
  outputPanel->setTexture(findWidgetTexture("menu"));
  outputPanel->addDrawingFlag(DoubleSegmented);
  outputPanel->setEventRedirect(input);

  output = new TextDisplay(outputPanel, "");
  outputPanel->addOwnPart(output);
  output->addTextStyle(MultiLine);
  output->setTextOffsets(0.5f, 0.5f, 0);
  output->addDrawingFlag(SelfClippingIndependent);
  output->setDimensions(getWidth() - 1, 1, 0);
  output->setEventRedirect(input);

  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(input, "key pressed", this, &Console_t::commandLineKeyPressed);
    if (windowingSystem != nullptr)
      registry->connect(windowingSystem, "key pressed", this, &Console_t::toggle);
  }
}

Console_t::~Console_t() {
  if (theConsole != this) return;
  theConsole = nullptr;
  Printer_t::removeConsoleSink(&echoQueue());
  EchoQueue& queue = echoQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.open = false;
  queue.pending.clear();
}

void Console_t::update(float dt) {
  Widget::update(dt);
  takeQueuedText();
}

void Console_t::takeQueuedText() {
  std::string text;
  {
    EchoQueue& queue = echoQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Swapping under the lock empties the queue and keeps the lock short; appending to the display
    // happens after the lock is released.
    text.swap(queue.pending);
  }
  appendText(text);
}

void Console_t::showInput(const std::string& text) { input->setText(text); }

void Console_t::toggle(InputEvent& event) {
  // Every key of the windowing system arrives here; all keys but the backquote are left untouched.
  if (event.keyCode != kBackquote) return;
  if (windowingSystem == nullptr) return;
  if (showing) {
    hide(false);
    // The widget that had the keys may have died meanwhile: it gets them back only if it lives.
    Entity* target =
        savedKeyTarget != nullptr && windowingSystem->getWidget(savedKeyTargetId) == savedKeyTarget
            ? savedKeyTarget
            : nullptr;
    windowingSystem->giveFocusTo(target);
  } else {
    show(false);
    // The id is saved with the pointer so that hiding can check that the pointer still names the
    // same live widget.
    savedKeyTarget = windowingSystem->focusedEntity;
    savedKeyTargetId = savedKeyTarget != nullptr ? savedKeyTarget->id : 0;
    windowingSystem->giveFocusTo(input);
  }
  event.handled = true;
}

void Console_t::commandLineKeyPressed(InputEvent& event, uint32_t) {
  const std::string line = input->getText();
  const int32_t size = static_cast<int32_t>(history.size());
  switch (event.keyCode) {
    case ReturnKey: {
      if (line.empty()) break;
      // The prompt is stripped by its length. With the prompt ">>", the line ">>help" gives
      // "help". A line of just ">>" gives an empty command, which is still signalled and recorded.
      const std::string command = line.size() > prompt.size() ? line.substr(prompt.size()) : std::string();
      appendText("\n" + line);
      showInput(prompt);
      if (SignalRegistry_t* registry = getSignalRegistry())
        registry->callSignal(this, "console command entered", command);
      history.push_back(command);
      historyCursor = 0;
      break;
    }
    case UpArrowKey:
      // Example with three entries: the cursor going from 0 to 1 shows history[2], the newest; at
      // 3 it shows history[0], the oldest, and further Up does nothing.
      if (historyCursor + 1 <= size) {
        if (historyCursor == 0) editLine = line;
        ++historyCursor;
        showInput(prompt + history[size - historyCursor]);
      }
      break;
    case DownArrowKey:
      if (historyCursor > 0) {
        --historyCursor;
        // Back at 0 the typed line returns as it was; editLine already holds the prompt, since it
        // was the whole input text.
        showInput(historyCursor > 0 ? prompt + history[size - historyCursor] : editLine);
      }
      break;
    default:
      // Backspace must not eat into the prompt.
      if (line.size() < prompt.size()) showInput(prompt);
      break;
  }
}

void Console_t::appendText(const std::string& text) {
  if (text.empty()) return;
  // A leading newline is dropped while the output is empty, so the first echoed command does not
  // open with a blank line.
  const bool dropFirst = output->getText().empty() && text[0] == '\n';
  const std::string rest = dropFirst ? text.substr(1) : text;
  if (!rest.empty()) output->appendText(rest);
  // Text taller than the panel gives a negative offset, and shorter text is clamped to 0. Example:
  // panel 20, offset 0.5, text 30 high gives 20 - 1 - 30 = -11.
  const float end = outputPanel->getHeight() - 2 * output->textOffsets[1] - output->getTextBounds().height;
  outputPanel->setSubY(std::min(0.0f, end));
}

void Console_t::setPrompt(const std::string& text) {
  prompt = text;
  showInput(prompt);
}
