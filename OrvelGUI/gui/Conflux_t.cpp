#include "gui/Conflux_t.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/ConfigurationArgument.h"
#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "geometry/OrvelGL.h"
#include "graphics/LibraryHost.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "gui/Compositor_t.h"
#include "gui/Entity.h"
#include "gui/Platform.h"
#include "gui/WindowingSystem_t.h"

Conflux_t* conflux = nullptr;

const char seperatorSnippet[] = "seperator";

namespace {

class ApplicationLibraryHost : public LibraryHost {
 public:
  explicit ApplicationLibraryHost(Conflux_t* app) : app(app) {}
  Principis* application() override { return app; }
  bool shadersDisabled() const override { return app->noShaders; }
  void setShadersDisabled(bool disabled) override { app->noShaders = disabled; }

 private:
  Conflux_t* app;
};

}  // namespace

Conflux_t::Conflux_t() : libraryHost(std::make_unique<ApplicationLibraryHost>(this)) {
  conflux = this;
  LibraryHost::link.install(libraryHost.get());
  const std::time_t now = std::time(nullptr);
  std::srand(static_cast<unsigned>(now));
  // The shared generator wants a state from 1 to 2147483646.
  int64_t seed = static_cast<int32_t>(now) % 2147483647;
  if (seed < 0) seed += 2147483647;
  if (seed == 0) seed = 1;
  reseedRandom(static_cast<int32_t>(seed));
  // The registry makes itself the global one; an application object made again (as tests do)
  // keeps the connections already filed.
  if (getSignalRegistry() == nullptr) new SignalRegistry_t();
}

Conflux_t::~Conflux_t() {
  if (conflux == this) conflux = nullptr;
  LibraryHost::link.remove(libraryHost.get());
}

void Conflux_t::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("x") || argument.keyIs("window x")) {
    windowX = argument.to<float>();
  } else if (argument.keyIs("y") || argument.keyIs("window y")) {
    windowY = argument.to<float>();
  } else if (argument.keyIs("width") || argument.keyIs("w")) {
    windowWidth = argument.to<float>();
  } else if (argument.keyIs("height") || argument.keyIs("h")) {
    windowHeight = argument.to<float>();
  } else if (argument.keyIs("s_near")) {
    nearPlane = argument.to<float>();
  } else if (argument.keyIs("s_far")) {
    farPlane = argument.to<float>();
  } else {
    Principis::configure(argument);
  }
}

void Conflux_t::init(std::vector<std::string> programArguments) {}

void Conflux_t::addUpdatable(Entity* entity) { updatables.insert(entity); }

void Conflux_t::queueDeletion(Entity* entity) { pendingDeletions.insert(entity); }

void Conflux_t::placeWindow(float screenWidth, float screenHeight) {
  const int width = std::min(1024, static_cast<int>(screenWidth) - 16);
  const int height = std::min(768, static_cast<int>(screenHeight) - 32);
  windowX = (screenWidth - static_cast<float>(width)) * 0.5f;
  windowY = (screenHeight - static_cast<float>(height)) * 0.5f;
  windowWidth = static_cast<float>(width);
  windowHeight = static_cast<float>(height);
}

int Conflux_t::run(int argc, char** argv) {
  errorPrinter.important = true;
  Printer_t::switchOnConsoleEcho();
  standardPrinter.defineSnippet(seperatorSnippet,
                                "+==========================================================+");
  createResourceLibrary();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  startApplication();
  return runApplication(argc, argv);
}

void Conflux_t::initGL() {
  if (glewInit() != GLEW_OK) {
    standardPrinter.newLine() << "Glew failed to initialize";
    std::exit(EXIT_FAILURE);
  }

  glEnable(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat border[] = {0, 0, 0, 0};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glShadeModel(GL_SMOOTH);
  glClearColor(1, 1, 1, 1);
  glClearAccum(0, 0, 0, 0);
  glClearDepth(1);
  glClearStencil(0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.001f);
  glDisable(GL_STENCIL_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_POINT_SMOOTH);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_MULTISAMPLE);
  // Drivers without the NV hint would only record an error for it.
  if (GLEW_NV_multisample_filter_hint) glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);

  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat position[] = {0, 0, 0, 1};
  setUpStandardLight(position);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);

  glReady = true;
}

void Conflux_t::reshape(int32_t width, int32_t height) {
  windowWidth = static_cast<float>(width);
  windowHeight = static_cast<float>(height);
  const int32_t viewHeight = height == 0 ? 1 : height;
  glViewport(0, 0, width, viewHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(viewHeight), nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
  reshapeWindowingSystem();
}

void Conflux_t::initialize() {
  noShaders = noShaders || std::find(arguments.begin(), arguments.end(), "-noShaders") != arguments.end();
  loadResources();
  createWindowingSystem();
  init(arguments);
  initialized = true;
}

void Conflux_t::tick(float dt) {
  if (!initialized) return;
  // Entities queued while these are deleted (from a destructor, say) wait for the next tick.
  std::set<Entity*> dying;
  dying.swap(pendingDeletions);
  for (Entity* entity : dying) {
    forgetInWindowingSystem(entity);
    updatables.erase(entity);
    delete entity;
  }
  // Deleted exactly once, even if one of them was queued again during the deletions.
  for (Entity* entity : dying) pendingDeletions.erase(entity);
  update(dt);
}

void Conflux_t::update(float dt) {
  // Entities created during this pass are updated from the next one on; a shutdown during the
  // pass stops it, since the widgets are gone.
  const uint64_t generation = shutdownCount;
  // The kept buffer is taken for the pass: a pass started from inside this one makes its own.
  std::vector<Entity*> current;
  current.swap(updatePass);
  current.assign(updatables.begin(), updatables.end());
  for (Entity* entity : current) {
    if (shutdownCount != generation) break;
    entity->update(dt);
  }
  current.clear();
  updatePass.swap(current);
  if (shutdownCount != generation) return;
  compositeChangedWidgets();
}

void Conflux_t::draw() {
  if (!glReady) return;
  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawWidgets();
}

bool Conflux_t::mayQuit() { return !quitGuard || quitGuard(); }

void Conflux_t::shutdown() {
  ++shutdownCount;
  updatables.clear();
  pendingDeletions.clear();
  destroyAllWidgets();
}

void Conflux_t::handleEvent(InputEvent& event) {
  if (event.kind == ModifierState) modifierState = event.modifiers;
  routeEvent(event);
}

Vertex<4, float> Conflux_t::getScreenRect() {
  return Vertex<4, float>(static_cast<float>(getScreenX()), static_cast<float>(getScreenY()),
                          static_cast<float>(getScreenWidth()), static_cast<float>(getScreenHeight()));
}

void Conflux_t::pushShader(OrvelShaderProgram* program) { shaderStack.push_back(program); }

void Conflux_t::popShader() {
  if (shaderStack.empty()) {
    errorPrinter.newLine() << "popShader with an empty shader stack";
    return;
  }
  shaderStack.pop_back();
}

void Conflux_t::applyShader() {
  if (!shaderStack.empty()) {
    bindShader(shaderStack.back());
    return;
  }
  if (!glReady) return;
  if (GLEW_VERSION_2_0) OrvelShaderProgram::unbind();
}

void Conflux_t::createResourceLibrary() {
  if (resourceLibrary == nullptr) new Library_t();
}

// Reads the resource-folder options, has the components register and loads them in dependency
// order. Without a library (tests of the application object alone) there is nothing to load.
void Conflux_t::loadResources() {
  if (resourceLibrary != nullptr) resourceLibrary->init(arguments);
}

void Conflux_t::bindShader(OrvelShaderProgram* program) { program->bind(); }

// The windowing system and the compositor exist from initialize on; before that, and for an
// application object tested on its own, these steps find nothing to do.

// There is one windowing system for the life of the program, however often initialize runs.
void Conflux_t::createWindowingSystem() {
  if (windowingSystem == nullptr) new WindowingSystem_t();
}

void Conflux_t::reshapeWindowingSystem() {
  if (windowingSystem != nullptr) windowingSystem->reshape();
}

void Conflux_t::routeEvent(InputEvent& event) {
  if (windowingSystem != nullptr) windowingSystem->handleEvent(event);
}

void Conflux_t::forgetInWindowingSystem(Entity* entity) {
  if (windowingSystem != nullptr) windowingSystem->forgetEntity(entity);
}

void Conflux_t::compositeChangedWidgets() {
  if (compositor != nullptr) compositor->composite();
}

void Conflux_t::drawWidgets() {
  if (windowingSystem != nullptr) windowingSystem->draw();
}

void Conflux_t::destroyAllWidgets() {
  if (windowingSystem != nullptr) windowingSystem->destroyAllWidgets();
}
