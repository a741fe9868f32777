#include "shell/ArsTalpinis.h"

#include <cmath>

#include "core/Printer_t.h"
#include "world/World.h"

namespace Quillmere {

ArsTalpinis* theGame = nullptr;
float digThreshold = 40.0f;

ArsTalpinis::ArsTalpinis() : OpenGLWidget(nullptr) { theGame = this; }

ArsTalpinis::~ArsTalpinis() {
  if (saveThread && saveThread->joinable()) saveThread->join();
  if (theGame == this) theGame = nullptr;
}

void ArsTalpinis::update(float dt) {
  OpenGLWidget::update(dt);
  ++frames;
}

bool ArsTalpinis::keyPressed(InputEvent& event) { return false; }
bool ArsTalpinis::keyReleased(InputEvent& event) { return false; }
bool ArsTalpinis::mousePressed(InputEvent& event) { return false; }
bool ArsTalpinis::mouseReleased(InputEvent& event) {
  digging = false;
  digProgress = 0.0f;
  return true;
}
bool ArsTalpinis::mouseMoved(InputEvent& event) { return false; }
bool ArsTalpinis::mouseDragged(InputEvent& event) { return mouseMoved(event); }
bool ArsTalpinis::mouseScrolled(InputEvent& event) { return false; }
void ArsTalpinis::customDraw() {}

Vertex<3, float> ArsTalpinis::getReferencePoint() const {
  Vertex<3, float> r;
  for (int i = 0; i < 3; ++i) r[i] = float(referenceBlock[i]) + float(referenceDecimal[i]);
  return r;
}

Vertex<3, double> ArsTalpinis::getPlayerPosition() const {
  Vertex<3, double> p;
  for (int i = 0; i < 3; ++i) p[i] = double(referenceBlock[i]) + referenceDecimal[i];
  return p;
}

void ArsTalpinis::adjustReferencePoint(const Vertex<3, double>& shift) {
  for (int i = 0; i < 3; ++i) {
    referenceDecimal[i] += shift[i];
    double whole = std::floor(referenceDecimal[i]);
    referenceBlock[i] += int64_t(whole);
    referenceDecimal[i] -= whole;
  }
  silentPrinter.newLine() << "Reference Block: " << referenceBlock
                          << " Reference Decimal: " << referenceDecimal;
}

Character* ArsTalpinis::getPlayer() const {
  if (currentWorld == nullptr || playerIndex < 0 || size_t(playerIndex) >= currentWorld->characters.size())
    return nullptr;
  return currentWorld->getCharacter(size_t(playerIndex));
}

bool ArsTalpinis::isAnyWindowOpen() const { return paused || configurationWidget != nullptr; }

void ArsTalpinis::rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {}
void ArsTalpinis::rayTestBlocks(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {}

void ArsTalpinis::rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {
  if (out == nullptr) return;
  PickResult physics;
  PickResult blocks;
  rayTestPhysics(from, to, &physics);
  rayTestBlocks(from, to, &blocks);
  *out = physics.fraction > blocks.fraction ? blocks : physics;
}

}  // namespace Quillmere
