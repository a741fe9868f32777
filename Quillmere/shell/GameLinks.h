// The game widget's answers to the layers below it: the player's selections, settings, ray tests
// and world position, the floating reference point, the renderer's rope and mechanism draw sets,
// the mechanisms' configuration windows and the view settings the renderer reads. Installed while
// the game widget exists, so that the world, the physics, the mechanisms and the renderer never
// name the widget themselves.
#pragma once

#include "mechanisms/ConfigurationWindows.h"
#include "mechanisms/MechanismDrawing.h"
#include "physics/CharacterContext.h"
#include "physics/ConstraintDrawing.h"
#include "physics/MachinaPhysici.h"
#include "render/ViewSettingsSource.h"
#include "world/WorldLinks.h"

namespace Quillmere {

class GameLinks : public CharacterContext,
                  public ReferencePointKeeper,
                  public ConstraintDrawing,
                  public MechanismDrawing,
                  public ConfigurationWindows,
                  public ViewSettingsSource,
                  public WorldLinks::Player {
 public:
  // Installs the one instance in every layer; called once the game widget is `theGame`.
  static void install();
  // Takes it out of every layer again (where another has not replaced it); called when the game
  // widget stops being `theGame`.
  static void remove();

  int64_t firstRowSelection() const override;
  int64_t secondRowSelection() const override;
  int64_t hoveredMechanism() const override;
  bool heldTorches() const override;
  float maxVelocity() const override;
  bool gimbleLock() const override;
  CharacterRayHit rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to) override;
  CharacterRayHit rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to) override;

  void getReferencePoint(int64_t block[3], double decimal[3]) const override;
  void adjustReferencePoint(const Vertex<3, double>& shift) override;

  void addConstraint(VivaridevizConstraint* constraint) override;
  void removeConstraint(VivaridevizConstraint* constraint) override;
  void releaseMechanism(Mechanism* mechanism) override;
  OrvelWindow* openConfigurationWindow() override;

  void readViewSettings(RenderView& view) override;

  bool playerWorldPosition(double position[3]) override;
};

}  // namespace Quillmere
