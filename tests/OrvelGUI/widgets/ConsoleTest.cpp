// The console: commands typed on its command line, the history, the backquote toggle, and text
// echoed by printers from the main thread and from other threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TextTestSupport.h"
#include "widgets/ConsolePrinter_t.h"
#include "widgets/Console_t.h"
#include "widgets/TextInput.h"

namespace {

// Records the commands the console reports.
class CommandLog : public Principis {
 public:
  // Connects as soon as it is built, so every command entered during the log's lifetime is
  // recorded.
  explicit CommandLog(Console_t* console) {
    getSignalRegistry()->connect(console, "console command entered", this, &CommandLog::entered);
  }
  void entered(std::string command) { commands.push_back(command); }
  std::vector<std::string> commands;
};

class ConsoleTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    // Creating the console sets theConsole, which the first test checks against this pointer.
    console = new Console_t();
    useFace(console->input);
    useFace(console->output);
  }
  // A key as the windowing system routes it to the focused entity.
  void key(int32_t code) {
    InputEvent e = keyEvent(KeyPress, code);
    ws->handleEvent(e);
  }
  // Characters as typed text.
  void type(const std::string& text) {
    for (char c : text) {
      InputEvent e = keyEvent(TextEntry, c);
      ws->handleEvent(e);
    }
  }
  Console_t* console = nullptr;
};

TEST_F(ConsoleTest, ACommandTypedAndEnteredIsEchoedReportedAndRemembered) {
  ASSERT_EQ(theConsole, console);
  EXPECT_EQ(console->input->getText(), ">>");
  ws->giveFocusTo(console->input);
  CommandLog log(console);
  type("go");
  key(ReturnKey);
  // The first line goes into empty output with no leading newline; the input is reset to the bare
  // prompt.
  EXPECT_EQ(console->output->getText(), ">>go") << "no empty line before the first";
  EXPECT_EQ(console->input->getText(), ">>");
  EXPECT_EQ(log.commands, (std::vector<std::string>{"go"}));
  EXPECT_EQ(console->history, (std::vector<std::string>{"go"}));
  key(ReturnKey);
  EXPECT_EQ(console->output->getText(), ">>go\n>>");
  // Return on a bare prompt echoes a new line with the prompt and reports an empty command.
  EXPECT_EQ(log.commands, (std::vector<std::string>{"go", ""})) << "the bare prompt is a command too";

  // Backspace never eats the prompt.
  key(8);
  key(8);
  EXPECT_EQ(console->input->getText(), ">>");
}

TEST_F(ConsoleTest, UpAndDownBrowseTheHistoryAndGiveBackTheTypedLine) {
  ws->giveFocusTo(console->input);
  // With an empty history the up key changes nothing and the cursor stays at 0.
  key(UpArrowKey);
  EXPECT_EQ(console->input->getText(), ">>") << "an empty history shows nothing";
  EXPECT_EQ(console->historyCursor, 0);
  type("one");
  key(ReturnKey);
  type("two");
  key(ReturnKey);
  type("th");
  // Browsing starts at the newest entry, and the partly typed "th" is kept so it can be given
  // back.
  key(UpArrowKey);
  EXPECT_EQ(console->input->getText(), ">>two");
  key(UpArrowKey);
  EXPECT_EQ(console->input->getText(), ">>one");
  key(UpArrowKey);
  EXPECT_EQ(console->input->getText(), ">>one") << "no further back than the oldest";
  key(DownArrowKey);
  EXPECT_EQ(console->input->getText(), ">>two");
  key(DownArrowKey);
  // Moving down past the newest entry restores the typed line, and moving further down leaves it
  // there.
  EXPECT_EQ(console->input->getText(), ">>th");
  key(DownArrowKey);
  EXPECT_EQ(console->input->getText(), ">>th");
}

TEST_F(ConsoleTest, TheBackquoteHidesAndShowsAndGivesTheKeysBack) {
  TextInput* field = useFace(new TextInput(nullptr, ""));
  // The console starts shown, with no key target of its own to give back.
  key(96);
  // Hiding when no key target was saved leaves nothing focused.
  EXPECT_FALSE(console->showing);
  EXPECT_EQ(ws->focusedEntity, nullptr);
  ws->giveFocusTo(field);
  key(96);
  EXPECT_TRUE(console->showing);
  // Showing takes the keys for the console input and remembers the widget that had them.
  EXPECT_EQ(ws->focusedEntity, console->input);
  EXPECT_EQ(console->savedKeyTarget, field);
  key(96);
  EXPECT_FALSE(console->showing);
  EXPECT_EQ(ws->focusedEntity, field);
  // The toggle key is consumed, so it is added neither to the field nor to the command line.
  EXPECT_EQ(field->getText(), "") << "the backquote reaches no widget";
  EXPECT_EQ(console->input->getText(), ">>");

  // A key target that died while the console was shown is not given the keys again.
  key(96);
  field->die();
  key(96);
  // The saved target died while the console was shown, so hiding focuses nothing rather than the
  // freed widget.
  EXPECT_EQ(ws->focusedEntity, nullptr);
}

TEST_F(ConsoleTest, AppendedTextScrollsTheOutputToItsEnd) {
  console->appendText("\nfirst");
  // The leading newline is dropped while the output is still empty.
  EXPECT_EQ(console->output->getText(), "first");
  console->appendText("");
  EXPECT_EQ(console->output->getText(), "first");
  std::string many;
  for (int i = 0; i < 200; ++i) many += "\nline";
  console->appendText(many);
  const float expected =
      console->outputPanel->getHeight() - 2 * 0.5f - console->output->getTextBounds().height;
  ASSERT_LT(expected, 0.0f);
  EXPECT_FLOAT_EQ(console->outputPanel->getSubY(), expected);
  // setPrompt at once replaces the command line's text with the new prompt.
  console->setPrompt("$ ");
  EXPECT_EQ(console->input->getText(), "$ ");
}

TEST_F(ConsoleTest, EchoedTextWaitsForTheMainThreadAndIsNeverLost) {
  consolePrinter.echoToConsole = true;
  consolePrinter.capturing = true;
  consolePrinter.newLine() << "main";
  std::vector<std::thread> threads;
  // Four threads each print 50 lines, so 200 "worker" lines must arrive with none lost.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) consolePrinter.newLine() << "worker";
    });
  for (auto& thread : threads) thread.join();
  // Until update runs on the main thread, the echoed text stays queued and the widget shows
  // nothing.
  EXPECT_EQ(console->output->getText(), "") << "nothing reaches the widgets off the main thread's update";
  console->update(1);
  // Echo and capture are switched off and the buffer is cleared, so later tests start without this
  // text.
  consolePrinter.echoToConsole = false;
  consolePrinter.capturing = false;
  consolePrinter.captureBuffer.clear();
  const std::string shown = console->output->getText();
  size_t workers = 0;
  // Counts occurrences by searching again from one past each match.
  for (size_t at = shown.find("worker"); at != std::string::npos; at = shown.find("worker", at + 1))
    ++workers;
  EXPECT_EQ(workers, 200u);
  EXPECT_NE(shown.find("main"), std::string::npos);
}

// With no console, plain writes and echoed lines must be dropped without failing; reaching SUCCEED
// is the whole check.
TEST(ConsoleAbsent, EchoWithoutAConsoleIsDropped) {
  ASSERT_EQ(theConsole, nullptr);
  writeToConsole("nobody listens");
  consolePrinter.echoToConsole = true;
  consolePrinter.capturing = true;
  consolePrinter.newLine() << "dropped";
  consolePrinter.echoToConsole = false;
  consolePrinter.capturing = false;
  consolePrinter.captureBuffer.clear();
  SUCCEED();
}

}  // namespace
