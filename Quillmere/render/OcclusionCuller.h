// Leaves out of the chunk pass the chunks that nearer ground hides, keeping the picture.
// The chunks that showed pixels the frame before are drawn first, nearest first, each counted
// by an occlusion query; the bounding boxes of the other candidates are then tested against the
// depth those left, and only the chunks whose boxes pass are drawn after them. A box holds all
// that its chunk draws and lies nearer than it along every line of sight, so a chunk whose box
// passes no sample could not have coloured a pixel either. All the queries of a frame are read
// after at most one wait, once the boxes are sent. What the frame counted decides what is drawn
// first in the next one. A chunk that comes into sight is drawn in that same frame, but after
// the farther chunks drawn first: only where its half-transparent texels (the blended edges of
// cut-out pictures) lie over them can its first frame blend differently from nearest-first
// order. Every buffer keeps its storage from frame to frame; only the main thread uses it.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Quillmere {

class OcclusionCuller {
 public:
  OcclusionCuller() = default;
  // Deletes the query names; needs the OpenGL context that made them current.
  ~OcclusionCuller();
  OcclusionCuller(const OcclusionCuller&) = delete;
  OcclusionCuller& operator=(const OcclusionCuller&) = delete;

  // Starts a frame's chunk pass: what the last frame saw becomes the set drawn first.
  void startFrame();
  // Whether the chunk in that slot of the World showed pixels in the last frame.
  bool sawLastFrame(int64_t chunkIndex) const;

  // Around a draw: the samples it passes decide whether it is drawn first again next frame
  // (read after the wait for draws before runTests, at the next frame's start for those after
  // and when no box is tested).
  void beginCountedDraw(int64_t chunkIndex);
  void endCountedDraw();

  // Queues a test of the box [low, high] (in the frame the modelview draws in, camera outside
  // it and the whole box beyond the near plane) for the chunk; answers its test number.
  size_t addTest(int64_t chunkIndex, const double (&low)[3], const double (&high)[3]);
  // Draws the queued boxes without touching colour or depth, then waits once for every query
  // of the frame (without boxes, it leaves the counts to the next frame and does not wait).
  // Leaves the enabled states, masks and depth function as it found them, the vertex array
  // enabled, the texture coordinate array disabled and no program bound.
  void runTests();
  // After runTests: whether test number `test` passed any sample. A chunk that passed is drawn
  // (counted) and counts as seen next frame unless that draw passed no sample.
  bool passed(size_t test) const { return testPassed[test] != 0; }

  // Ends the frame's pass: what it saw is kept for the next one.
  void finishFrame();

  size_t testCount() const { return testChunks.size(); }

 private:
  // Query names, grown on demand and reused from frame to frame.
  GLuint queryName(size_t i);

  std::vector<GLuint> queries;
  // Sorted chunk indices seen by the last frame, and those this frame sees (unsorted until
  // finishFrame).
  std::vector<int64_t> seenBefore;
  std::vector<int64_t> seenNow;
  // The counted draws of this frame: chunk and query, in draw order.
  std::vector<int64_t> countedChunks;
  // The counted draws after the tests: chunk and query, read when the next frame starts.
  std::vector<std::pair<int64_t, GLuint>> lateCounts;
  // The tests of this frame: chunk, and the box's quads, 24 vertices a box.
  std::vector<int64_t> testChunks;
  std::vector<float> boxVertices;
  std::vector<uint8_t> testPassed;
  size_t queriesUsed = 0;
  bool counting = false;
  bool testsRun = false;
  int64_t frameNumber = 0;
  static constexpr int64_t countEvery = 4;
};

}  // namespace Quillmere
