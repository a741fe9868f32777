/*
 * Implements the root object's defaults: it leaves the signal registry on destruction, reports
 * unknown configuration keys, and splits a command line into a name and arguments before
 * dispatching to the virtual command. The latest command line is kept in one function-local static
 * shared by all objects. printCommandError and currentCommand therefore describe whichever
 * runCommand ran last, on any object.
 */
#include "core/Principis.h"

#include "core/ConfigurationArgument.h"
#include "core/OrvelPString.h"
#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"

namespace {
std::string& commandText() {
  static std::string text;
  return text;
}
}  // namespace

Principis::~Principis() {
  // The registry may not exist, hence the null check.
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->removeObject(this);
}

bool Principis::command(const std::string&, const std::vector<std::string>&, std::string&) { return false; }

void Principis::configure(const ConfigurationArgument& argument) {
  // The root knows only this key and reports any other key instead of ignoring it.
  if (!argument.keyIs("Test Config int")) {
    writeToStandardOutput("\nunrecognized configuration key: \"" + argument.key + "\"");
    return;
  }
  writeToStandardOutput("\nConfiguration system up and running sir");
  const int input = argument.to<int>();
  writeToStandardOutput("\n\tInput: " + toString(input));
}

// A null pointer runs as an empty line.
std::string Principis::runCommand(const char* line) { return runCommand(std::string(line ? line : "")); }

std::string Principis::runCommand(const std::string& line) {
  std::string result;
  // Stored before dispatch so that printCommandError, called from inside command, can quote the
  // line.
  commandText() = line;

  OrvelPString tokenizer(line);
  tokenizer.addDelimiter(" ");
  tokenizer.addDelimiter(",");
  tokenizer.addDelimiter("\"");
  const std::string name = tokenizer.next(0);

  std::vector<std::string> arguments;
  bool quoted = false;
  while (tokenizer.hasNext()) {
    // The open-quote state flips when the delimiter ending the coming section is a quote; blanks
    // and commas leave it as it is.
    const bool quotedAfter = tokenizer.nextDelimiter() == "\"" ? !quoted : quoted;
    if (quoted) {
      // While the quote stays open the blank or comma that ends the section belongs to the text.
      const std::string section = tokenizer.next(quotedAfter ? 1 : 0);
      if (section != "\"") {
        // Covers quoted text that arrives while there is no argument yet to append to.
        if (arguments.empty()) arguments.emplace_back();
        arguments.back() += section;
      }
    } else {
      const std::string section = tokenizer.next(0);
      // A section that ends at an opening quote starts the quoted argument even when empty.
      if ((!section.empty() && section != "\"") || quotedAfter) arguments.push_back(section);
    }
    quoted = quotedAfter;
  }

  // An unknown command reports the whole line and returns an empty result.
  if (!command(name, arguments, result))
    writeToStandardOutput("\n<!>unrecognized command \"" + line + "\"<!>");
  return result;
}

void Principis::printCommandError() {
  errorPrinter.newLine() << "Command \"" << commandText() << "\" failed, incorrect arguments";
}

const std::string& Principis::currentCommand() { return commandText(); }
