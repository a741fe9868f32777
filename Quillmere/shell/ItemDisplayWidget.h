// One hotbar slot: the stack at its place in the inventory drawn as a small turning picture,
// with its count below. The game widget lays twenty of them along the screen edges.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/InventoryIdentifier.h"
#include "widgets/OpenGLWidget.h"

class LLVertexArray;
class TextDisplay;

namespace Quillmere {

class Inventory;

class ItemDisplayWidget : public OpenGLWidget {
 public:
  Inventory* inventory = nullptr;
  InventoryIdentifier identifier;
  // Sum of every frame's dt since construction: the turning angle of a selected display.
  float spin = 0.0f;
  bool selected = false;
  TextDisplay* countText = nullptr;

  ItemDisplayWidget(Widget* parent, Inventory* inventory);
  ~ItemDisplayWidget() override;

  void update(float dt) override;
  void customDraw() override;
  void setInventory(Inventory* newInventory);
};

// Every mechanism type drawn once into an array of its own, with a size measure that scales the
// icon: the larger of x and z extent, or with horizontalDiagonal the larger of the horizontal
// diagonal and the z extent. Both lists are indexed by type code.
struct MechanismModelCache {
  std::vector<LLVertexArray*> models;
  std::vector<float> sizes;
  bool built = false;
  void build(bool horizontalDiagonal);
  // Null for a code no type has, and before build.
  LLVertexArray* model(int64_t code) const {
    return code >= 0 && uint64_t(code) < models.size() ? models[size_t(code)] : nullptr;
  }
};

}  // namespace Quillmere
