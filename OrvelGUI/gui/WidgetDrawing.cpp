// How a widget describes its polygons to the compositor: borders, the background in its plain,
// tiled, three-piece and nine-piece forms, the quad emitters and the outline and clip regions.
#include <algorithm>
#include <utility>

#include "graphics/Texture.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

// Texture-coordinate quads.

TexCoordQuad::TexCoordQuad(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
  // The corners follow the order emitQuad walks the rectangle: (x,y), (x+w,y), (x+w,y+h), (x,y+h).
  c[0] = Vertex<2, float>(u0, v0);
  c[1] = Vertex<2, float>(u1, v1);
  c[2] = Vertex<2, float>(u2, v2);
  c[3] = Vertex<2, float>(u3, v3);
}

// Corner 0 gets (0,1), corner 1 (1,1), corner 2 (1,0) and corner 3 (0,0), so v runs from 1 at the
// quad's y edge down to 0 at y+h.
void TexCoordQuad::reset() { *this = TexCoordQuad(0, 1, 1, 1, 1, 0, 0, 0); }

void TexCoordQuad::rotateForward() {
  // Each corner takes the coordinate of the next one, turning the image a quarter turn against the
  // corner order; rotateBackward undoes it.
  const Vertex<2, float> first = c[0];
  c[0] = c[1];
  c[1] = c[2];
  c[2] = c[3];
  c[3] = first;
}

void TexCoordQuad::rotateBackward() {
  const Vertex<2, float> last = c[3];
  c[3] = c[2];
  c[2] = c[1];
  c[1] = c[0];
  c[0] = last;
}

void TexCoordQuad::applyOptions(int32_t options) {
  // RotateForward wins if both rotation bits are set, and the flips are applied after the
  // rotation.
  if (options & RotateForward)
    rotateForward();
  else if (options & RotateBackward)
    rotateBackward();
  if (options & FlipV) flipV();
  if (options & FlipU) flipU();
}

void TexCoordQuad::flipV() {
  // This reflects the values, while mirrorV swaps them between corners. For a sub-range such as v
  // in 0.68..1, flipV moves the range to 0..0.32, but mirrorV stays inside 0.68..1, which is why
  // the nine-piece code uses mirroring.
  for (auto& corner : c) corner[1] = 1.0f - corner[1];
}
void TexCoordQuad::flipU() {
  for (auto& corner : c) corner[0] = 1.0f - corner[0];
}
void TexCoordQuad::mirrorV() {
  std::swap(c[0][1], c[3][1]);
  std::swap(c[1][1], c[2][1]);
}
void TexCoordQuad::mirrorU() {
  std::swap(c[0][0], c[1][0]);
  std::swap(c[3][0], c[2][0]);
}
void TexCoordQuad::transpose() {
  for (auto& corner : c) std::swap(corner[0], corner[1]);
}
void TexCoordQuad::scale(float factor) {
  for (auto& corner : c) corner *= factor;
}
void TexCoordQuad::scaleU(float factor) {
  for (auto& corner : c) corner[0] *= factor;
}
void TexCoordQuad::scaleV(float factor) {
  for (auto& corner : c) corner[1] *= factor;
}
void TexCoordQuad::offsetU(float value) {
  for (auto& corner : c) corner[0] += value;
}
void TexCoordQuad::offsetV(float value) {
  for (auto& corner : c) corner[1] += value;
}
void TexCoordQuad::setU(float value) {
  for (auto& corner : c) corner[0] = value;
}
void TexCoordQuad::setV(float value) {
  for (auto& corner : c) corner[1] = value;
}

// The polygon builder.

void Widget::beginPolygon() {}
void Widget::polyTexCoord(float u, float v) { compositor->currentTexCoord = Vertex<2, float>(u, v); }
void Widget::polyTexCoord(const Vertex<2, float>& uv) { polyTexCoord(uv[0], uv[1]); }
void Widget::polyColor(float r, float g, float b, float a) {
  compositor->currentColor = Vertex<4, float>(r, g, b, a);
}
void Widget::polyColor(const Vertex<4, float>& color) { polyColor(color[0], color[1], color[2], color[3]); }
// Normals are accepted and discarded; only texture coordinates, colour and position reach the
// compositor.
void Widget::polyNormal(float, float, float) {}
void Widget::polyNormal(const Vertex<3, float>& normal) { polyNormal(normal[0], normal[1], normal[2]); }
void Widget::polyVertex(float x, float y, float z) { compositor->addVertex(Vertex<3, float>(x, y, z)); }
void Widget::polyVertex(const Vertex<3, float>& point) { polyVertex(point[0], point[1], point[2]); }
void Widget::endPolygon() { compositor->endPolygon(); }
void Widget::polyTexture(Texture* t) { compositor->currentTexture = t; }

// Drawing.

void Widget::composePolygons() {
  if (hasDrawingFlag(DoesNotDraw)) return;
  // The push and the pop bracket this widget's drawing, so its local transform applies only to its
  // own polygons.
  compositor->transforms.push();
  compositor->transforms.getActive().multiply(getLocalTransform(), false);
  drawBorders();
  drawOverlay();
  // Captured before the pop, so it holds the parent's transform combined with this widget's local
  // one.
  globalTransform = compositor->transforms.getActive();
  compositor->transforms.pop();
}

void Widget::drawBorders() {
  const float w = getWidth();
  const float h = getHeight();
  if (drawingFlags & ExternalBorder) {
    polyTexture(nullptr);
    // The border alpha is family alpha × personal alpha × inherited alpha, e.g. 0.5 × 0.8 × 1
    // gives 0.4.
    const float alpha = getFamilyAlpha() * getPersonalAlpha() * compositor->colors.getActive()[3];
    polyColor(0, 0, 0, alpha);
    // Each border is 0.1 thick outside the widget, and the long strips extend by 0.2 so that they
    // cover the corners; the texture coordinates are all (-1,-1) because no texture is bound.
    if (drawingFlags & ExternalLeftBorder) emitQuad(-0.1f, -0.1f, 0.1f, h + 0.2f, -1, -1, 0, 0);
    if (drawingFlags & ExternalTopBorder) emitQuad(-0.1f, -0.1f, w + 0.2f, 0.1f, -1, -1, 0, 0);
    if (drawingFlags & ExternalBottomBorder) emitQuad(-0.1f, h, w + 0.2f, 0.1f, -1, -1, 0, 0);
    if (drawingFlags & ExternalRightBorder) emitQuad(w, -0.1f, 0.1f, h + 0.2f, -1, -1, 0, 0);
  }
  // NoBackground still lets the external borders above be drawn.
  if (drawingFlags & NoBackground) return;
  polyTexture(getTexture());
  int32_t options = ApplyColor | ApplyNormal;
  // Segmented wins if both segment flags are set.
  if (drawingFlags & Segmented)
    options |= ThreePiece;
  else if (drawingFlags & DoubleSegmented)
    options |= NinePiece;
  if (drawingFlags & RepeatingTextureHorizontal) options |= RepeatU;
  if (drawingFlags & RepeatingTextureVertical) options |= RepeatV;
  if (drawingFlags & FlipHorizontal) options |= FlipU;
  if (drawingFlags & FlipVertical) options |= FlipV;
  if (layoutOrientation == Vertical) options |= BackgroundVertical;
  drawBackground(options, 0, 0, w, h);
}

void Widget::drawOverlay() {}
void Widget::customDraw() {}

// For example, family alpha 0.5, personal alpha 0.8 and inherited alpha 0.5 give a drawn alpha of
// 0.2.
Vertex<4, float> Widget::computeDrawColor() {
  Vertex<4, float> c = getFamilyColor().scaledBy(getPersonalColor());
  if (!(drawingFlags & ColorIndependent)) {
    const Vertex<4, float>& inherited = (drawingFlags & ParentColorIndependent)
                                            ? compositor->colors.getNPrevious(1)
                                            : compositor->colors.getActive();
    for (int i = 0; i < 3; ++i) c[i] *= inherited[i];
  }
  if (!(drawingFlags & AlphaIndependent)) {
    const Vertex<4, float>& inherited = (drawingFlags & ParentAlphaIndependent)
                                            ? compositor->colors.getNPrevious(1)
                                            : compositor->colors.getActive();
    c[3] *= inherited[3];
  }
  return c;
}

void Widget::emitQuad(float x, float y, float w, float h, const TexCoordQuad& q) {
  beginPolygon();
  polyTexCoord(q.c[0]);
  polyVertex(x, y, 0);
  polyTexCoord(q.c[1]);
  polyVertex(x + w, y, 0);
  polyTexCoord(q.c[2]);
  polyVertex(x + w, y + h, 0);
  polyTexCoord(q.c[3]);
  polyVertex(x, y + h, 0);
  endPolygon();
}

void Widget::emitQuad(float x, float y, float w, float h, float u, float v, float du, float dv) {
  // Corners (u,v), (u+du,v), (u+du,v+dv) and (u,v+dv), in emitQuad's order.
  emitQuad(x, y, w, h, TexCoordQuad(u, v, u + du, v, u + du, v + dv, u, v + dv));
}

void Widget::drawBackground(int32_t options, float x, float y, float w, float h) {
  TexCoordQuad q;
  q.applyOptions(options);
  if (options & ApplyColor) polyColor(computeDrawColor());
  if (options & ApplyNormal) polyNormal(0, 0, 1);

  if (options & RepeatU) {
    // Only both bits together tile; one-axis tiling has no defined look and draws nothing.
    if (!(options & RepeatV) || texture == nullptr) return;
    // The tile size is the texture's pixel size converted to GUI units: a 64-pixel texture in a
    // 1280-pixel window with a GUI width of 100 gives tileW = 5.
    const float tileW = static_cast<float>(texture->width) / conflux->windowWidth *
                        static_cast<float>(windowingSystem->guiWidth);
    const float tileH = static_cast<float>(texture->height) / conflux->windowHeight *
                        static_cast<float>(windowingSystem->guiHeight);
    if (!(tileW > 0) || !(tileH > 0)) return;
    const float nx = w / tileW;
    const float ny = h / tileH;
    // The loop runs over the fractional count, so nx = 2.5 draws tiles i = 0, 1 and 2, and the
    // last one has fu = 0.5.
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        const float fu = std::min(nx - i, 1.0f);
        const float fv = std::min(ny - j, 1.0f);
        // A partial tile shows only its fraction of the texture, with u running from 0 to fu and v
        // from 1 down to 1-fv, instead of squeezing the whole image.
        emitQuad(x + i * tileW, y + j * tileH, fu * tileW, fv * tileH,
                 TexCoordQuad(0, 1, fu, 1, fu, 1 - fv, 0, 1 - fv));
      }
    }
    return;
  }

  if (options & ThreePiece) {
    const TexCoordQuad plain;
    if (!(options & BackgroundVertical)) {
      // Horizontally, the caps are h/2 wide and the middle stretches the u=1 column. For w=20 and
      // h=4, the caps sit at 0..2 and 18..20 and the middle at 2..18.
      emitQuad(x + h / 2, y, w - h, h, TexCoordQuad(1, 1, 1, 1, 1, 0, 1, 0));
      emitQuad(x, y, h / 2, h, plain);
      TexCoordQuad right = plain;
      right.flipU();
      emitQuad(x + w - h / 2, y, h / 2, h, right);
    } else {
      // The vertical form does the same along y, with caps w/2 tall taken from a rotated texture.
      emitQuad(x, y + w / 2, w, h - w, TexCoordQuad(1, 1, 1, 0, 1, 0, 1, 1));
      const TexCoordQuad cap(1, 1, 1, 0, 0, 0, 0, 1);
      emitQuad(x, y + h - w / 2, w, w / 2, cap);
      TexCoordQuad top = cap;
      top.flipU();
      emitQuad(x, y, w, w / 2, top);
    }
    return;
  }

  if (options & NinePiece) {
    const float W = getWidth();
    const float H = getHeight();
    const float b = cornerSize;
    // Middle pieces appear only when the size is at least four corner sizes; otherwise each corner
    // takes half. For b=3 and W=10, 10 < 12, so cw = 5.
    const bool middleColumns = W >= 4 * b;
    const bool middleRows = H >= 4 * b;
    const float cw = middleColumns ? b : W / 2;
    const float ch = middleRows ? b : H / 2;

    TexCoordQuad corner = q;
    // Corners sample the region with u in 0..0.32 and v in 0.68..1 of the texture.
    for (auto& c : corner.c) c = Vertex<2, float>(0.32f * c[0], 0.32f * c[1] + 0.68f);
    emitQuad(x, y, cw, ch, corner);
    // The mirror steps walk from the top-left corner to top-right, bottom-right, then bottom-left,
    // keeping the sampled region fixed.
    corner.mirrorU();
    emitQuad(x + w - cw, y, cw, ch, corner);
    corner.mirrorV();
    emitQuad(x + w - cw, y + H - ch, cw, ch, corner);
    corner.mirrorU();
    emitQuad(x, y + H - ch, cw, ch, corner);

    if (middleRows) {
      TexCoordQuad edge(0, 0.68f, 0.32f, 0.68f, 0.32f, 0, 0, 0);
      emitQuad(x, y + ch, cw, h - 2 * ch, edge);
      edge.mirrorU();
      emitQuad(x + W - cw, y + ch, cw, h - 2 * ch, edge);
    }
    // Each middle strip is drawn as two mirrored halves, so the edge texture stays symmetric about
    // the centre.
    const float m = (w - 2 * cw) / 2;
    if (middleColumns) {
      TexCoordQuad edge(0.32f, 1, 1, 1, 1, 0.68f, 0.32f, 0.68f);
      emitQuad(x + cw, y, m, ch, edge);
      edge.mirrorV();
      emitQuad(x + cw, y + h - ch, m, ch, edge);
      edge.mirrorU();
      emitQuad(x + cw + m, y + h - ch, m, ch, edge);
      edge.mirrorV();
      emitQuad(x + cw + m, y, m, ch, edge);
    }
    if (middleRows && middleColumns) {
      const float n = (h - 2 * ch) / 2;
      TexCoordQuad centre(0.32f, 0.68f, 1, 0.68f, 1, 0, 0.32f, 0);
      emitQuad(x + cw, y + ch, m, n, centre);
      centre.mirrorV();
      emitQuad(x + cw, y + ch + n, m, n, centre);
      centre.mirrorU();
      emitQuad(x + cw + m, y + ch + n, m, n, centre);
      centre.mirrorV();
      emitQuad(x + cw + m, y + ch, m, n, centre);
    }
    return;
  }

  // A plain vertical background is the horizontal texture turned a quarter turn.
  if (options & BackgroundVertical) q.rotateBackward();
  emitQuad(x, y, w, h, q);
}

// Outline and regions.

namespace {
RegionPolygon rectangle(float x0, float y0, float x1, float y1, float z) {
  return RegionPolygon::fromCorners({Vertex<3, float>(x0, y0, z), Vertex<3, float>(x1, y0, z),
                                     Vertex<3, float>(x1, y1, z), Vertex<3, float>(x0, y1, z)});
}
}  // namespace

RegionPolygon Widget::getShape() { return rectangle(0, 0, getWidth(), getHeight(), 0); }

RegionPolygon Widget::getClipRegion() {
  // A non-clipping widget answers a very large rectangle at z -1000 in place of its own shape.
  if (drawingFlags & DoesNotClip) return rectangle(-10000, -10000, 10000, 10000, -1000);
  return getShape();
}

void Widget::collectTextures(std::set<Texture*>& textures) {
  // Both textures are reported, so the alternate texture is collected even while it is not drawn.
  if (texture != nullptr) textures.insert(texture);
  if (altTexture != nullptr) textures.insert(altTexture);
}

bool Widget::isOpenGLWidget() { return false; }
int32_t Widget::getCustomDrawPriority() { return 0; }
