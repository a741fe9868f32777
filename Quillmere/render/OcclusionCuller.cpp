#include "render/OcclusionCuller.h"

#include <algorithm>

namespace Quillmere {

namespace {

// The faces of a box by corner number (bit 0: high x, bit 1: high y, bit 2: high z), each
// counter-clockwise seen from outside, so that back-face culling leaves only the near side.
const int boxFaceCorners[6][4] = {{2, 3, 1, 0}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};

}  // namespace

OcclusionCuller::~OcclusionCuller() {
  if (!queries.empty()) glDeleteQueries(GLsizei(queries.size()), queries.data());
}

GLuint OcclusionCuller::queryName(size_t i) {
  if (i >= queries.size()) {
    const size_t old = queries.size();
    queries.resize(std::max<size_t>(64, std::max(i + 1, old * 2)));
    glGenQueries(GLsizei(queries.size() - old), queries.data() + old);
  }
  return queries[i];
}

void OcclusionCuller::startFrame() {
  // The last frame's draws after the tests: those that passed no sample are tested again. A
  // count not ready yet leaves its chunk as seen, which costs time but never a pixel.
  for (const auto& late : lateCounts) {
    GLuint ready = 0, samples = 1;
    glGetQueryObjectuiv(late.second, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (ready) glGetQueryObjectuiv(late.second, GL_QUERY_RESULT, &samples);
    if (samples) continue;
    auto it = std::lower_bound(seenBefore.begin(), seenBefore.end(), late.first);
    if (it != seenBefore.end() && *it == late.first) seenBefore.erase(it);
  }
  lateCounts.clear();
  ++frameNumber;
  seenNow.clear();
  countedChunks.clear();
  testChunks.clear();
  boxVertices.clear();
  testPassed.clear();
  queriesUsed = 0;
  counting = false;
  testsRun = false;
}

bool OcclusionCuller::sawLastFrame(int64_t chunkIndex) const {
  return std::binary_search(seenBefore.begin(), seenBefore.end(), chunkIndex);
}

void OcclusionCuller::beginCountedDraw(int64_t chunkIndex) {
  // Each query costs llvmpipe work in every screen tile: a chunk drawn first is counted only
  // every fourth frame, and seen in between.
  if (!testsRun && (chunkIndex + frameNumber) % countEvery != 0) {
    seenNow.push_back(chunkIndex);
    return;
  }
  const GLuint query = queryName(queriesUsed++);
  glBeginQuery(GL_SAMPLES_PASSED, query);
  if (testsRun)
    lateCounts.push_back({chunkIndex, query});
  else
    countedChunks.push_back(chunkIndex);
  counting = true;
}

void OcclusionCuller::endCountedDraw() {
  if (!counting) return;
  glEndQuery(GL_SAMPLES_PASSED);
  counting = false;
}

size_t OcclusionCuller::addTest(int64_t chunkIndex, const double (&low)[3], const double (&high)[3]) {
  testChunks.push_back(chunkIndex);
  for (const auto& face : boxFaceCorners)
    for (int k : face) {
      boxVertices.push_back(float(k & 1 ? high[0] : low[0]));
      boxVertices.push_back(float(k & 2 ? high[1] : low[1]));
      boxVertices.push_back(float(k & 4 ? high[2] : low[2]));
    }
  return testChunks.size() - 1;
}

void OcclusionCuller::runTests() {
  endCountedDraw();
  testsRun = true;
  const size_t firstTestQuery = queriesUsed;
  if (!testChunks.empty()) {
    // Every name made before the boxes go out, so that the loop below only draws.
    queryName(queriesUsed + testChunks.size() - 1);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, 0, boxVertices.data());
    for (size_t t = 0; t < testChunks.size(); ++t) {
      glBeginQuery(GL_SAMPLES_PASSED, queries[queriesUsed++]);
      glDrawArrays(GL_QUADS, GLint(t * 24), 24);
      glEndQuery(GL_SAMPLES_PASSED);
    }
    glPopAttrib();
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glUseProgram(0);
  }

  // Without tests nothing waits for the counts: they are read when the next frame starts.
  if (testChunks.empty()) {
    for (size_t i = 0; i < countedChunks.size(); ++i) {
      seenNow.push_back(countedChunks[i]);
      lateCounts.push_back({countedChunks[i], queries[i]});
    }
    return;
  }
  // One wait: the last query of the frame finishes after all the others.
  GLuint samples = 0;
  glGetQueryObjectuiv(queries[queriesUsed - 1], GL_QUERY_RESULT, &samples);
  for (size_t i = 0; i < countedChunks.size(); ++i) {
    glGetQueryObjectuiv(queries[i], GL_QUERY_RESULT, &samples);
    if (samples) seenNow.push_back(countedChunks[i]);
  }
  testPassed.resize(testChunks.size());
  for (size_t t = 0; t < testChunks.size(); ++t) {
    glGetQueryObjectuiv(queries[firstTestQuery + t], GL_QUERY_RESULT, &samples);
    testPassed[t] = samples ? 1 : 0;
    if (samples) seenNow.push_back(testChunks[t]);
  }
}

void OcclusionCuller::finishFrame() {
  endCountedDraw();
  std::sort(seenNow.begin(), seenNow.end());
  seenBefore.swap(seenNow);
  seenNow.clear();
}

}  // namespace Quillmere
