// Principis: the root class of nearly every object. It gives each object a clean exit from the
// signal registry on destruction, named settings through configure, and text commands through
// command and runCommand.
#pragma once

#include <string>
#include <vector>

class ConfigurationArgument;
class SignalRegistry_t;

class Principis {
 public:
  Principis() = default;
  Principis(const Principis&) = default;
  Principis& operator=(const Principis&) = default;
  // Removes the object from the signal registry, when one exists.
  virtual ~Principis();

  // Answers whether the name is a command of the object; an override compares the name exactly,
  // checks its arguments (printCommandError on a wrong count, still true) and hands unknown names
  // to its base. The root knows no command.
  virtual bool command(const std::string& name, const std::vector<std::string>& arguments,
                       std::string& result);
  // An override picks out the keys it knows with keyIs and hands the rest to its base; the root
  // reports an unknown key on standard output.
  virtual void configure(const ConfigurationArgument& argument);
  // Non-virtual entry to configure.
  void applyConfiguration(const ConfigurationArgument& argument) { configure(argument); }

  // Splits the line into a name and arguments (blanks and commas separate, double quotes group)
  // and runs command; returns the command's reply.
  std::string runCommand(const char* line);
  std::string runCommand(const std::string& line);

  // For command implementations: reports the running command line as called with wrong arguments.
  static void printCommandError();
  // The line of the latest runCommand (empty before the first).
  static const std::string& currentCommand();
};

// The one signal registry, or null while none exists.
SignalRegistry_t* getSignalRegistry();
