// Shows one 3-D model inside the GUI, lit, in front of a grey line grid, on the window background.
// The model is an OBJ model or an editable mesh posed by its skeleton; the keys of the widget's own
// world camera turn and zoom it.
#pragma once

#include "geometry/Vertex.h"
#include "widgets/OpenGLWidget.h"

class OrvelAbstractModel;
class OrvelModel;
class Skeleton;
class WorldCamera;

class ModelDisplayWidget : public OpenGLWidget {
 public:
  // Both belong to the caller and must outlive the widget; the mesh is drawn when set.
  OrvelModel* model = nullptr;
  OrvelAbstractModel* abstractModel = nullptr;
  // Owned: its rotations turn the model and its z translation zooms it. It dies with the widget.
  WorldCamera* camera = nullptr;

  ModelDisplayWidget(Widget* parent, OrvelModel* model);
  ModelDisplayWidget(Widget* parent, OrvelAbstractModel* model);
  ~ModelDisplayWidget() override;

  void die() override;
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  void customDraw() override;

  // Light 0 as a white directional light along +y, with coloured materials.
  virtual void setUpLighting();

  // The model's scale for the camera's z translation: a tenth of its size, never below 0.1.
  static float scaleFor(float zTranslation);
  // The mean of the bones' middles, the point the view centres on; the origin without bones.
  static Vertex<3, float> skeletonCentre(const Skeleton* skeleton);

 private:
  void setUp();
  void drawGrid();
};
