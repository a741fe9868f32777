// The application object: the root of the running program. It owns the frame (deferred deletions,
// then every entity's update, then drawing), sets up OpenGL and the projection, keeps the window
// rectangle, the modifier keys and the program arguments, and hands input on to the GUI.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Principis.h"
#include "geometry/Vertex.h"
#include "gui/InputEvent.h"

class Entity;
class LibraryHost;
class OrvelShaderProgram;

class Conflux_t : public Principis {
 public:
  // Window rectangle: left and bottom edges of the content on the screen, in points (the bottom
  // counted up from the bottom of the screen), then the drawing area's size in pixels.
  float windowX = 0;
  float windowY = 0;
  float windowWidth = 0;
  float windowHeight = 0;
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;
  // The viewport and projection as OpenGL reported them at the end of the last reshape; the
  // windowing system turns mouse positions into picking rays with them.
  int32_t viewport[4] = {0, 0, 0, 0};
  double projectionMatrix[16] = {};
  // Every frame is cleared to this colour.
  Vertex<4, float> clearColor{0.0f, 0.0f, 0.0f, 0.0f};
  bool glReady = false;
  bool initialized = false;
  bool noShaders = false;
  // Modifier bits (InputEvent's ModifierKeys) of the last ModifierState event.
  uint64_t modifierState = 0;
  // Updated every frame, in address order; not owned.
  std::set<Entity*> updatables;
  // Asked to die during a frame; owned from the moment they are queued, deleted at the next tick.
  std::set<Entity*> pendingDeletions;
  // Every program argument, the program's own path first.
  std::vector<std::string> arguments;
  // Asked when the user asks the program to end (the window's close button, a quit key): false
  // keeps it running. The application's own objects may install it; none means yes.
  std::function<bool()> quitGuard;
  // Programs pushed by drawing code; not owned.
  std::vector<OrvelShaderProgram*> shaderStack;

  // Seeds the random generators and creates the signal registry: every object that connects or
  // fires signals comes after the application object.
  Conflux_t();
  ~Conflux_t() override;
  Conflux_t(const Conflux_t&) = delete;
  Conflux_t& operator=(const Conflux_t&) = delete;

  // Keys "x"/"window x", "y"/"window y", "width"/"w", "height"/"h", "s_near", "s_far"; a new
  // value only changes the field.
  void configure(const ConfigurationArgument& argument) override;
  // Creates the application's own top-level objects once the services exist.
  virtual void init(std::vector<std::string> arguments);
  virtual void addUpdatable(Entity* entity);
  virtual void queueDeletion(Entity* entity);
  // Whether a request to end the program is granted (see quitGuard).
  bool mayQuit();
  // Forgets every entity and deletes every widget; the process ends right after.
  virtual void shutdown();
  virtual void handleEvent(InputEvent& event);
  virtual void update(float dt);
  virtual void draw();
  virtual void initGL();
  virtual void reshape(int32_t width, int32_t height);
  // The usable area of the main screen: x, y, width, height in whole pixels.
  virtual Vertex<4, float> getScreenRect();
  virtual void pushShader(OrvelShaderProgram* program);
  virtual void popShader();
  virtual void applyShader();

  // Keeps the arguments and runs the desktop shell's loop; answers the exit status.
  int run(int argc, char** argv);
  // Loads the resources and creates the GUI and the application's objects; called once OpenGL is
  // set up.
  void initialize();
  // One frame's work: deletions asked for during the previous frame, then every update. dt counts
  // sixtieths of a second.
  void tick(float dt);

  // Window size for a usable screen area of width x height: at most 1024 x 768, leaving room for
  // the window's frame, centred in the area.
  void placeWindow(float screenWidth, float screenHeight);

 private:
  // Where the application object hands work to the resource library, the windowing system, the
  // compositor and the shader programs.
  void createResourceLibrary();
  void loadResources();
  void createWindowingSystem();
  void reshapeWindowingSystem();
  void routeEvent(InputEvent& event);
  void forgetInWindowingSystem(Entity* entity);
  void compositeChangedWidgets();
  void drawWidgets();
  void destroyAllWidgets();
  void bindShader(OrvelShaderProgram* program);

  // Counts shutdowns, so that an update pass interrupted by one stops.
  uint64_t shutdownCount = 0;
  // The update pass's copy of the updatables, kept so that frames do not allocate it afresh.
  std::vector<Entity*> updatePass;
  // What the resource library sees of this object while it lives.
  std::unique_ptr<LibraryHost> libraryHost;
};

// The one application object; set by its constructor, cleared by its destructor.
extern Conflux_t* conflux;

// Key of the standard printer's separator line ("+====...+"), defined when the application runs.
extern const char seperatorSnippet[];
