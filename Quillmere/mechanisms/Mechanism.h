// The base of every mechanism and gadget the player places: a small posed box with up to four
// wired inputs and outputs, a save record, a body in the physics world and a mesh in the world
// renderer's vertex arrays. Wires and construction membership are kept as World ids, never pointers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ResourceWrapper.h"
#include "geometry/MeshRange.h"
#include "geometry/Vertex.h"
#include "mechanisms/MechanismTypes.h"
#include "mechanisms/MechanismValue.h"
#include "physics/PhysicsMechanism.h"
#include "world/Chunk.h"

class LLVertexArray;
class OrvelWindow;
class btTransform;
class btRigidBody;

namespace Quillmere {

class World;

enum EvaluationState : int32_t { Unvisited = 0, InProgress = 1, Done = 2 };

// The face a mechanism is mounted on, indexed by face 0 to 5 (-x, -y, +x, +y, -z, +z): the centre
// of that face of a unit block, 0.01 outside it so the mechanism never shares the block's plane.
extern const float mechanismFaceOffsets[6][3];
extern const float mechanismFaceNormals[6][3];

constexpr int maxMechanismPorts = 4;

// The flags, box, ids and position it shares with the world store and the physics world are
// declared in WorldMechanism and PhysicsMechanism.
class Mechanism : public PhysicsMechanism {
 public:
  // Placed on the given face of block (bx, by, bz): posed against that face and entered in the
  // current World under a new id.
  Mechanism(int64_t typeCode, int64_t bx, int64_t by, int64_t bz, int64_t face);
  // Empty: for loading a record and for the prototypes. No id, face -1.
  explicit Mechanism(int64_t typeCode);
  // A bare box of type 0 entered in the current World under a new id, unposed (face -1): what the
  // world store and the physics need of a mechanism in their own tests.
  Mechanism();
  // Leaves the World's table and the body or construction it is part of. Wires are not touched:
  // disconnectAll comes first.
  ~Mechanism() override;
  Mechanism(const Mechanism&) = delete;
  Mechanism& operator=(const Mechanism&) = delete;

  virtual std::string getName();
  virtual std::string getTooltip();
  virtual std::string getDescription();
  virtual std::string getInputName(uint64_t i);
  virtual std::string getOutputName(uint64_t i);
  // The physics world moved the body: keep its origin as the position.
  void setTransform(const btTransform& transform) override;
  // Once per physics sub-step: with the mechanism's own body for a free body, with null for a
  // member of a construction.
  void applyForces(btRigidBody* body) override;
  // Lets go of every joint the mechanism tied to its own body; called before that body is freed.
  void releaseBodyLinks() override {}
  // The floating origin moved by shift; only mechanisms outside a construction follow it.
  void adjustReferencePoint(const Vertex<3, float>& shift) override;
  virtual int getNumInputs();
  virtual int getNumOutputs();
  virtual std::pair<float, float> getInputRange();
  virtual std::pair<float, float> getOutputRange();
  virtual MechanismValue getOutput(int64_t index);
  virtual void tick(float dt);
  // Reads the inputs and computes the outputs; called once per frame by the evaluation.
  virtual void update();
  int getControlMode() override;
  void activate() override;
  virtual void openSettings();
  // A closable window in the game widget, registered as its one configuration window; null while
  // no game widget exists. It closes when the mechanism goes.
  virtual OrvelWindow* createConfigurationWidget();
  // Closes the window createConfigurationWidget made, when it is still open.
  void closeConfigurationWidget();
  void configurationWidgetDied();
  virtual MeshRange draw(LLVertexArray& array);
  uint16_t getLightLevel() override;
  // Whether its type is thrown as a loose body of its own (the type table answers).
  bool isFreeBody();
  virtual void setPosition(const Vertex<3, float>& p);
  void translate(const Vertex<3, float>& d) override;
  virtual Vertex<3, float> getConnectorCorner(int64_t selector, int64_t k);
  virtual Vertex<3, float> getPosition();
  virtual Vertex<3, float> getAnchorPosition();
  virtual void disconnectInput(int64_t i);
  // Wires output j of source into input i; a wire already in input i is replaced. False when
  // either index is outside the mechanisms' counts or a wire could not name both ends.
  virtual bool connectInput(int64_t i, Mechanism* source, int64_t j);

  float getVersion() override { return 0.1f; }
  int32_t getResourceType() override { return 1; }
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;
  virtual uint64_t getExtraDataSize();
  virtual void serializeExtraData(Orvel::stream& stream);
  virtual void unserializeExtraData(Orvel::stream& stream);
  // True for a class whose records written before it kept data of its own hold none: such a
  // record ends after the wiring and the object keeps what its empty constructor gave it.
  virtual bool extraDataIsOptional();

  // Reads a record into this empty object. A record that does not fit the stream, announces a
  // size its fields disagree with or whose lists overrun it is reported, the stream is marked
  // failed and the answer is false; the object is then not fit to enter the World.
  bool readRecord(Orvel::stream& stream);

  // Takes every wire that ends or starts here out of the other end, so that no id of this
  // mechanism outlives it.
  void disconnectAll();
  MechanismValue getInput(int64_t i);
  Mechanism* getInputSource(int64_t i);
  // Null when j or k is outside the lists.
  Mechanism* getOutputTarget(int64_t j, int64_t k);
  // Once per frame, after every mechanism's tick: updates the sources of the inputs first, then
  // this mechanism. A source met while it is still in progress closes a cycle and is read as it
  // stands (its output of the previous frame).
  void evaluate();
  // The once-per-frame pass over the world's mechanisms: every tick with dt (seconds), then the
  // evaluation of each in the table's order.
  static void evaluateWorld(World& world, float dt);

  // Keeps the face it touches where it is and grows the box away from the block.
  void setSize(float w, float h, float d);
  Vertex<3, float> getWorldPosition();
  Coord3 getBlockPosition() override;
  Vertex<3, float> getPhysicsPosition() override;
  void updatePhysics() override;
  float getLightFactor();
  MeshRange drawTexturedBox(LLVertexArray& array, const std::string& textureName, bool shareCorners);

  int64_t inputs[maxMechanismPorts] = {0, 0, 0, 0};
  std::vector<int64_t> outputTargets[maxMechanismPorts];
  std::vector<uint64_t> outputTargetInputs[maxMechanismPorts];
  int32_t evaluationState = Unvisited;
  // The widget id of the open configuration window, 0 when none is open.
  uint32_t configurationWidgetId = 0;
};

}  // namespace Quillmere
