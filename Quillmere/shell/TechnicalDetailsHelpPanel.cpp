/*
 * Supplies the text of the technical help page. A local function builds the paragraph list, and
 * the panel's constructor hands that list to HelpPanel, which does the display and scrolling. The
 * panel itself keeps no state; all of its content is fixed at construction.
 */
#include "shell/TechnicalDetailsHelpPanel.h"

#include <string>
#include <vector>

namespace Quillmere {

namespace {

// A new list is built on each call, so each panel gets its own copy of the text.
std::vector<std::string> technicalParagraphs() {
  // Each string is one paragraph, and an empty string leaves a blank paragraph between sections.
  // Tags at the start of a string, such as those on headings, are left for HelpPanel to interpret,
  // and adjacent literals inside one entry join into a single paragraph.
  std::vector<std::string> paragraphs = {
      "<b><c>Technical Details",
      "This section provides information for the programming-minded concerning the way in which this was "
      "made. "
      "If you are not a programmer, much of this may not make sense, but feel free to read on.",
      "",
      "<b>World Generation",
      "General: the world has three levels: macro-chunks, chunks and blocks. A chunk holds 16 x 16 x 32 "
      "blocks; "
      "macro-chunks decide where the islands lie, and chunks are the unit in which any part of the world is "
      "created or redrawn.",
      "",
      "Terrain Generation: each block's x, y and z are warped with one-dimensional Perlin noise and fed to "
      "three-dimensional Perlin noise as a base density. The density rises near the centre of the nearest "
      "island "
      "and falls far from it; above a threshold the block is solid, its material chosen by the density and "
      "by "
      "whether the block above is empty (grass). A second three-dimensional Perlin noise carves caves and "
      "hollows, "
      "and a last pass places trees in each block column.",
      "",
      "Performance: generating and lighting terrain is expensive, so all world generation runs on a worker "
      "thread "
      "that keeps a buffer of finished chunks, nearest to the player first. Chunks far from the player are "
      "compressed with zlib.",
      "",
      "<b>Lighting",
      "Algorithm: light spreads from each light source to the neighbouring blocks in the six axis "
      "directions, one "
      "level weaker per step, and on from every block lit in the step before. Natural light spreads the same "
      "way "
      "but does not weaken while going down until it meets an obstruction.",
      "",
      "<b>Physics",
      "General: physics runs on the Bullet physics engine. The player is a capsule, mechanisms and blocks "
      "are "
      "boxes. Only blocks near a moving entity (the player or a mechanism that can move) take part in the "
      "simulation, and physics far from the player is switched off.",
      "Glider: in glide mode the player's physics is overridden: the velocity follows the facing direction "
      "with a "
      "glide speed that grows while aiming down and shrinks while aiming up, and lift proportional to the "
      "glide "
      "speed pushes perpendicular to the facing direction, against a constant downward pull.",
      "",
      "<b>Graphics",
      "General: everything is drawn with OpenGL. Vertices live in vertex arrays that move on and off the "
      "graphics "
      "card as chunks enter and leave the view, and drawing goes chunk by chunk, front to back.",
      "Shaders: the shaders are simple and exist mainly because the texture coordinates travel in the vertex "
      "normal (vertex, colour and normal data drew faster than vertex, colour and texture coordinate data). "
      "The "
      "world shader also applies the fog and carries colours above 1.0 unclamped for the over-bright light "
      "of "
      "strong sources; the skybox shader is a simpler version that colours the sky sphere to match the fog.",
      "",
  };
  // Returned by value and passed straight into the base constructor below.
  return paragraphs;
}

}  // namespace

// The paragraphs must be ready before HelpPanel is constructed, which is why they come from a free
// function rather than a member.
TechnicalDetailsHelpPanel::TechnicalDetailsHelpPanel(Widget* parent)
    : HelpPanel(parent, technicalParagraphs()) {}

TechnicalDetailsHelpPanel::~TechnicalDetailsHelpPanel() = default;

}  // namespace Quillmere
