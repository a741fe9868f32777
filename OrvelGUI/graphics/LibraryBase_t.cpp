/*
 * Starts up the resource library: init reads the command line, fires the registration signal, then
 * brings up each registered component through initializeComponent. That method loads dependencies
 * first, guards against cycles with the initializing set, and logs each step with nested
 * indentation and a timing. getResourcesPath answers the resource folder from the command line or
 * from the executable's location.
 */
#include "graphics/LibraryBase_t.h"

#include <unistd.h>

#include <ctime>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/LibraryComponentBase.h"

LibraryBase_t::LibraryBase_t() = default;

LibraryBase_t::~LibraryBase_t() = default;

std::string LibraryBase_t::executablePath() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  // readlink writes no terminating zero, so the string is built from the returned length.
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string LibraryBase_t::defaultResourcesPath(const std::string& program) {
  const size_t slash = program.rfind('/');
  // "/opt/game/bin/run" gives "/opt/game/bin/../Resources/Resources/"; a path without a slash
  // gives the bare relative folder, which is resolved from the working directory.
  const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  return folder + "../Resources/Resources/";
}

std::string LibraryBase_t::getResourcesPath() {
  if (!resourcesPath.empty()) return resourcesPath;
  // The executable's real location holds even when the program was started through PATH or a
  // relative name, where the first argument names no folder.
  const std::string executable = executablePath();
  return defaultResourcesPath(executable.empty() ? programPath : executable);
}

void LibraryBase_t::readArguments(const std::vector<std::string>& arguments) {
  if (!arguments.empty()) programPath = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a != "-r" && a != "--resourcesPath" && a != "--resourcePath") continue;
    // A final option with no folder after it is reported and ends the scan; otherwise each later
    // option replaces an earlier one.
    if (i + 1 >= arguments.size()) {
      errorPrinter.newLine() << "The option \"" + a + "\" needs a resource folder after it";
      break;
    }
    resourcesPath = arguments[++i];
    // Every resource path is appended to the folder, so it must end in a separator.
    if (!resourcesPath.empty() && resourcesPath.back() != '/') resourcesPath += '/';
  }
}

void LibraryBase_t::init(const std::vector<std::string>& arguments) {
  readArguments(arguments);
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(LibraryComponentBase::registrationSender(), "register components");
  // Components registered later during initialisation are not part of this start-up.
  const std::vector<LibraryComponentBase*> components = LibraryComponentBase::registeredComponents();
  for (LibraryComponentBase* component : components) initializeComponent(component);
}

void LibraryBase_t::initializeComponent(LibraryComponentBase* component) {
  if (!component || component->initialized) return;
  // A component still in the initializing set is being loaded further up this call chain, so
  // reaching it again means the dependencies form a cycle.
  if (initializing.count(component)) {
    errorPrinter.newLine() << "Dependency cycle through " + component->getName() + "; not loading it again";
    return;
  }
  initializing.insert(component);
  standardPrinter.newLine() << "Initializing " << component->getName();
  standardPrinter.indent(1);
  const clock_t start = std::clock();
  std::vector<std::string> dependencies;
  component->getDependencies(dependencies);
  auto& registry = LibraryComponentBase::componentRegistry();
  for (const std::string& name : dependencies) {
    standardPrinter.newLine() << "Dependency: " << name;
    auto found = registry.find(name);
    if (found == registry.end()) {
      // A missing dependency is only logged, together with the whole registry for comparison; the
      // component still loads without it.
      standardPrinter.newLine() << "\tNot Found";
      for (const auto& entry : registry)
        standardPrinter.newLine() << "\t" << entry.first << " -> " << static_cast<const void*>(entry.second);
    } else if (!found->second->initialized) {
      initializeComponent(found->second);
    }
  }
  component->load();
  component->initialized = true;
  // The factor reads clock ticks as microseconds, as POSIX fixes CLOCKS_PER_SEC at one million;
  // std::clock measures processor time, not wall time.
  const double seconds = static_cast<double>(std::clock() - start) * 0.000001;
  if (seconds >= 0.0001)
    standardPrinter.newLine() << "Init Time: " << seconds;
  else
    standardPrinter.newLine() << "Init Time: "
                              << "neglibile";
  standardPrinter.indent(-1);
  // The component leaves the set only after it is marked initialized, so later calls return early
  // instead of reporting a cycle.
  initializing.erase(component);
}
