/*
 * Exercises LLVertexArray against a live GL context: drawing from client memory, uploading to
 * vertex and index buffers with solidify, drawing ranges, mapping buffers, freeing index ranges,
 * growing and releasing. Each test draws a quad into a black 64 by 64 frame and judges the result
 * by the colour of the centre pixel, while ErrorCapture collects what the array reports through
 * errorPrinter. TearDown requires the static bound-buffer record to be zero and the vertex array
 * client state to be off, so a test that binds or sets pointers must undo both before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "support/GLTestContext.h"

namespace {

typedef LLVertexArray::Range Range;

// Captures errorPrinter output for its lifetime, starting from an empty buffer; the destructor
// stops capturing and clears the buffer, so later tests see none of this scope's messages.
class ErrorCapture {
 public:
  ErrorCapture() {
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
  }
  ~ErrorCapture() {
    errorPrinter.capturing = false;
    errorPrinter.captureBuffer.clear();
  }
  // Matches a substring, so a message can be checked by its opening words alone.
  bool saw(const std::string& message) const {
    return errorPrinter.captureBuffer.find(message) != std::string::npos;
  }
  bool empty() const { return errorPrinter.captureBuffer.empty(); }
};

// Draws into a black 64 x 64 frame with every transformation the identity.
class VertexArrayGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    EXPECT_EQ(LLVertexArray::boundVertexBuffer, 0u) << "every test leaves nothing bound";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLTest::TearDown();
  }

  // glFinish waits for queued drawing; pixel 32,32 is the middle of the 64 by 64 viewport that
  // SetUp sets.
  static std::vector<unsigned char> centrePixel() {
    std::vector<unsigned char> rgba(4);
    glFinish();
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  static bool centreIsRed() {
    const std::vector<unsigned char> p = centrePixel();
    return p[0] > 200 && p[1] < 50 && p[2] < 50;
  }
  static bool centreIsBlack() {
    const std::vector<unsigned char> p = centrePixel();
    return p[0] < 50 && p[1] < 50 && p[2] < 50;
  }

  // Writes a quad over vertices first..first+3: the whole frame when cover, else far outside it.
  static void writeQuad(LLVertexArray& a, int first, bool cover, float red, float green) {
    // Off screen, s is 0.1 and shift is 5, so x runs from 4.9 to 5.1, beyond the clip range of -1
    // to 1 under identity matrices, and the quad covers no pixel.
    const float s = cover ? 1.0f : 0.1f, shift = cover ? 0.0f : 5.0f;
    const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    for (int j = 0; j < 4; ++j) {
      float* p = a.accV(first + j);
      p[0] = corners[j][0] + shift;
      p[1] = corners[j][1];
      p[2] = 0;
      float* c = a.accC(first + j);
      c[0] = red;
      c[1] = green;
      c[2] = 0;
      c[3] = 1;
    }
  }
};

TEST_F(VertexArrayGLTest, BindingWithoutBuffersUnbinds) {
  ErrorCapture errors;
  LLVertexArray array(0x420, 4, 0);
  // Without solidify there are no GL buffers, so bind reports this and leaves zero bound, both in
  // GL and in the static fields.
  array.bind();
  EXPECT_TRUE(errors.saw("Attempting to bind un-solidified buffer, has the same effect as unbinding"));
  EXPECT_EQ(LLVertexArray::boundVertexBuffer, 0u);
  EXPECT_EQ(LLVertexArray::boundIndexBuffer, 0u);
  GLint binding = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
  EXPECT_EQ(binding, 0);
  EXPECT_FALSE(array.isBound());
}

TEST_F(VertexArrayGLTest, DrawsFromClientMemory) {
  ErrorCapture errors;
  LLVertexArray array(0x420, 4, 0);
  writeQuad(array, 0, true, 1, 0);
  // A count of -1 draws every vertex; draw sets and clears the pointers itself, so pointersSet is
  // false afterwards.
  array.draw(GL_QUADS, 0, -1);
  EXPECT_TRUE(centreIsRed());
  EXPECT_FALSE(array.pointersSet);

  LLVertexArray empty(0x420, 0, 0);
  // An array with no vertices, drawn with -1, reports nothing, unlike an explicit count of zero in
  // the next test.
  empty.draw(GL_QUADS, 0, -1);
  EXPECT_TRUE(errors.empty()) << "drawing all of nothing is quietly nothing";
}

TEST_F(VertexArrayGLTest, RefusedDrawsUndoWhatTheySetUp) {
  struct Case {
    int first, count;
    const char* message;
  };
  // A first plus count past the 4 vertices is refused: 0 + 5 and 2 + 3 both reach 5, and a count
  // of 0 has its own message. Each refusal must leave the frame black, the pointers unset and the
  // array unbound.
  const std::vector<Case> cases = {
      {0, 5,
       "Requested draw() with a length parameter larger than the number of actual vertices you have, don't "
       "do that."},
      {2, 3, "Requested draw() with a length parameter larger than the number of actual vertices you have"},
      {0, 0, "Requested draw() with a length of 0 or with no internal data, nothing will be drawn"},
  };
  LLVertexArray array(0x420, 4, 0);
  writeQuad(array, 0, true, 1, 0);
  array.solidify(GL_STATIC_DRAW);
  for (const Case& c : cases) {
    ErrorCapture errors;
    array.draw(GL_QUADS, c.first, c.count);
    EXPECT_TRUE(errors.saw(c.message)) << c.first << "," << c.count;
    EXPECT_TRUE(centreIsBlack());
    EXPECT_FALSE(array.pointersSet);
    EXPECT_FALSE(array.isBound());
  }
  array.releaseBuffers();
}

TEST_F(VertexArrayGLTest, SolidifiedArrayDrawsFromItsBuffers) {
  LLVertexArray array(0x420, 1, 0);
  // The array starts with one vertex, so after four more are allocated the buffer holds 1 + 4 = 5
  // vertices.
  const int first = array.allocateVertices(4);
  writeQuad(array, first, true, 1, 0);
  const int firstIndex = array.allocateIndices(4);
  for (int j = 0; j < 4; ++j) *array.accI(firstIndex + j) = first + j;
  array.solidify(GL_STATIC_DRAW);
  ASSERT_NE(array.vertexBuffer, 0u);
  ASSERT_NE(array.indexBuffer, 0u);
  EXPECT_EQ(array.verticesInBuffer, 5);
  EXPECT_EQ(array.indicesInBuffer, 4);
  EXPECT_EQ(array.vertexUsage, static_cast<GLenum>(GL_STATIC_DRAW));
  EXPECT_FALSE(array.isBound()) << "an upload unbinds after itself";

  array.bind();
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  // The vertex buffer is sized to the whole capacity, not only the active vertices, and the index
  // buffer to the reserved index capacity at 4 bytes each.
  EXPECT_EQ(size, array.capacity * array.stride);
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, static_cast<GLint>(array.indexData.capacity() * 4));
  LLVertexArray::unbind();

  // Client memory changes after the upload must not show: the buffer is drawn.
  writeQuad(array, first, true, 0, 1);
  // The quad is still red although client memory now holds green, because it is drawn from the
  // buffer; drawElements binds and unbinds around itself.
  array.drawElements(GL_QUADS, 0, -1);
  EXPECT_TRUE(centreIsRed());
  EXPECT_FALSE(array.isBound());

  // A caller that draws several ranges binds and sets pointers once around the batch.
  array.bind();
  // With the array already bound and the pointers set, draw leaves both as they are; the caller
  // unsets and unbinds, which TearDown checks.
  array.setPointers();
  glClear(GL_COLOR_BUFFER_BIT);
  array.draw(GL_QUADS, first, 4);
  EXPECT_TRUE(centreIsRed());
  EXPECT_TRUE(array.isBound());
  EXPECT_TRUE(array.pointersSet);
  array.unsetPointers();
  LLVertexArray::unbind();
}

TEST_F(VertexArrayGLTest, EmptyIndexListMakesOnlyAVertexBuffer) {
  LLVertexArray array(0x420, 4, 0);
  writeQuad(array, 0, true, 1, 0);
  // No indices exist at solidify, so only a vertex buffer is made; indices pushed later stay in
  // client memory and drawElements reads them from there.
  array.solidify(GL_DYNAMIC_DRAW);
  EXPECT_NE(array.vertexBuffer, 0u);
  EXPECT_EQ(array.indexBuffer, 0u);
  for (uint32_t i = 0; i < 4; ++i) array.pushIndex(i);
  array.drawElements(GL_QUADS, 0, -1);
  EXPECT_TRUE(centreIsRed()) << "without an index buffer the client indices are counted and drawn";
}

TEST_F(VertexArrayGLTest, DrawRangeElementsDeclaresTheVerticesItUses) {
  // The indices drawn name vertices 4 to 7 only; a hint of 0 to 4 would let OpenGL fetch the
  // off-screen quad's vertices instead.
  LLVertexArray array(0x420, 8, 8);
  writeQuad(array, 0, false, 0, 1);
  writeQuad(array, 4, true, 1, 0);
  // Slots 0 to 3 name the red quad at vertices 4 to 7, and slots 4 to 7 name the off-screen green
  // one.
  for (uint32_t i = 0; i < 4; ++i) array.indexData[i] = 4 + i;
  for (uint32_t i = 4; i < 8; ++i) array.indexData[i] = i - 4;
  // Drawn from client memory, start 0 and count 4 reach the red quad, so the range declared must
  // cover vertices 4 to 7.
  array.drawRangeElements(GL_QUADS, 0, 4);
  EXPECT_TRUE(centreIsRed());

  glClear(GL_COLOR_BUFFER_BIT);
  for (uint32_t i = 0; i < 8; ++i) array.indexData[i] = i;
  array.solidify(GL_STATIC_DRAW);
  array.drawRangeElements(GL_QUADS, 0, 4);
  EXPECT_TRUE(centreIsBlack()) << "slots 0 to 3 hold the off-screen quad";
  array.drawRangeElements(GL_QUADS, 4, 4);
  EXPECT_TRUE(centreIsRed()) << "start picks the first index slot drawn";

  ErrorCapture errors;
  // Start 6 plus count 4 is 10, past the 8 indices, so the draw is refused.
  array.drawRangeElements(GL_QUADS, 6, 4);
  EXPECT_TRUE(
      errors.saw("Requested drawRangeElements() with a length paramater that is larger than the number of "
                 "indices you actually have, don't do that."));
}

TEST_F(VertexArrayGLTest, MapNestsAndWritesGoStraightToTheBuffer) {
  LLVertexArray array(0x420, 4, 4);
  writeQuad(array, 0, true, 0, 1);
  array.solidify(GL_DYNAMIC_DRAW);

  // Maps count: the second map nests inside the first, and only the matching second unmap releases
  // the buffer.
  array.map(GL_WRITE_ONLY);
  array.map(GL_WRITE_ONLY);
  ASSERT_NE(array.mappedVertices, nullptr);
  EXPECT_TRUE(array.isBound());
  for (int v = 0; v < 4; ++v) {
    // While the buffer is mapped, accC addresses the mapped buffer, so red goes to GL and not to
    // vertexData.
    array.accC(v)[0] = 1;
    array.accC(v)[1] = 0;
  }
  EXPECT_EQ(array.vertexData[1], 1.0f) << "client memory does not see mapped writes";
  array.unmap();
  EXPECT_NE(array.mappedVertices, nullptr) << "still mapped after one of two unmaps";
  array.unmap();
  EXPECT_EQ(array.mappedVertices, nullptr);
  EXPECT_EQ(array.mappedAttributes[5], nullptr);
  EXPECT_FALSE(array.isBound()) << "the map bound the array, so the last unmap unbinds it";

  // Indices written in client memory reach the index buffer only through uploadIndices; the red
  // result then shows that the mapped colour writes reached the vertex buffer.
  for (uint32_t i = 0; i < 4; ++i) *array.accI(i) = i;
  array.uploadIndices(GL_DYNAMIC_DRAW);
  array.drawElements(GL_QUADS, 0, 4);
  EXPECT_TRUE(centreIsRed());
}

TEST_F(VertexArrayGLTest, MappedIndicesAndListFreeingReachTheBuffer) {
  LLVertexArray array(0x420, 4, 8);
  array.solidify(GL_DYNAMIC_DRAW);
  array.mapIndices(GL_WRITE_ONLY);
  for (int i = 0; i < 8; ++i) *array.accI(i) = 10 + i;
  array.unmapIndices();
  EXPECT_EQ(array.mappedIndices, nullptr);

  // Each Range is a first slot and a count: (2,3) zeros slots 2 to 4 and (6,1) zeros slot 6 in the
  // index buffer, leaving 10, 11, 15 and 17.
  array.freeRanges(std::vector<Range>{}, std::vector<Range>{Range(2, 3), Range(6, 1)});
  array.bind();
  std::vector<uint32_t> inBuffer(8);
  glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 32, inBuffer.data());
  LLVertexArray::unbind();
  EXPECT_EQ(inBuffer, (std::vector<uint32_t>{10, 11, 0, 0, 0, 15, 0, 17}));

  // Freeing while the caller holds the indices mapped goes through that mapping.
  array.mapIndices(GL_READ_WRITE);
  array.freeRanges(std::vector<Range>{}, std::vector<Range>{Range(0, 1)});
  array.unmapIndices();
  array.bind();
  glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 32, inBuffer.data());
  LLVertexArray::unbind();
  // Slot 0 is zeroed both in the buffer and in indexData.
  EXPECT_EQ(inBuffer[0], 0u);
  EXPECT_EQ(inBuffer[1], 11u);
  EXPECT_EQ(array.indexData[0], 0u);
}

TEST_F(VertexArrayGLTest, MisuseOfMapsAndPointersIsReported) {
  ErrorCapture errors;
  LLVertexArray array(0x420, 4, 0);
  // Every call here is made out of order on an unsolidified array or repeats a pointer call, and
  // each is reported through errorPrinter.
  array.map(GL_WRITE_ONLY);
  array.unmap();
  array.mapIndices(GL_WRITE_ONLY);
  array.unmapIndices();
  array.unsetPointers();
  array.setPointers();
  array.setPointers();
  // This unset follows a real set, so it clears the client state that TearDown checks.
  array.unsetPointers();
  for (const char* message :
       {"you cannot map a non-solidified LLVA", "there is no need to unmap a non-solidified LLVA",
        "you cannot map the indices of a non-solidified LLVA",
        "there is no need to unmap the indices of a non-solidified LLVA",
        "Unsetting pointers that have not been set, unecessary",
        "Setting pointers when pointers are already set, unecessary"})
    EXPECT_TRUE(errors.saw(message)) << message;
}

TEST_F(VertexArrayGLTest, GrowingWithBuffersUploadsAgain) {
  LLVertexArray array(0x420, 1, 1);
  array.solidify(GL_STATIC_DRAW);
  // Growing past the one slot uploaded remakes the index buffer with usage GL_DYNAMIC_DRAW, sized
  // for at least 1 + 40 = 41 indices of 4 bytes.
  array.allocateIndices(40);
  EXPECT_EQ(array.indexUsage, static_cast<GLenum>(GL_DYNAMIC_DRAW));
  array.bind();
  GLint size = 0;
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_GE(size, 41 * 4);
  LLVertexArray::unbind();

  // With true, the new size of 6 reaches the buffer, which is remade with dynamic usage.
  array.setActiveSize(6, true);
  EXPECT_EQ(array.verticesInBuffer, 6);
  EXPECT_EQ(array.vertexUsage, static_cast<GLenum>(GL_DYNAMIC_DRAW));

  array.clear();
  EXPECT_EQ(array.verticesInBuffer, 0);
}

TEST_F(VertexArrayGLTest, ReleasingForgetsTheNames) {
  LLVertexArray array(0x420, 4, 4);
  array.solidify(GL_STATIC_DRAW);
  const GLuint name = array.vertexBuffer;
  array.releaseGLResources();
  EXPECT_EQ(array.vertexBuffer, 0u);
  EXPECT_EQ(array.indexBuffer, 0u);
  EXPECT_EQ(array.verticesInBuffer, 4) << "releasing the GL resources keeps the counts";
  EXPECT_FALSE(glIsBuffer(name));

  array.solidify(GL_STATIC_DRAW);
  // The array is bound when its buffers are released, so releaseBuffers also clears the static
  // binding, and the counts drop to zero.
  array.bind();
  array.releaseBuffers();
  EXPECT_EQ(array.verticesInBuffer, 0);
  EXPECT_EQ(array.indicesInBuffer, 0);
  EXPECT_EQ(LLVertexArray::boundVertexBuffer, 0u) << "a deleted pair is no longer bound";
}

}  // namespace
