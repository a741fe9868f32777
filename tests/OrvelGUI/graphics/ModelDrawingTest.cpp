#include <gtest/gtest.h>

#include <memory>

#include "ModelFixtureFolder.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelAbstractModel.h"
#include "graphics/OrvelModel.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "support/GLTestContext.h"

namespace {

using ModelDrawing = GLTest;

// Draws with an orthographic view of the unit box and answers the pixel at the window's centre.
std::array<unsigned char, 4> centrePixel(const std::function<void()>& draw) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  draw();
  glFinish();
  std::array<unsigned char, 4> pixel{};
  glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               pixel.data());
  return pixel;
}

TEST_F(ModelDrawing, MaterialPassBakesColoursAndPacksTextures) {
  ModelFixtureFolder folder;
  OrvelModel model(folder.model());
  model.load();
  ASSERT_NE(model.atlas, nullptr);
  ASSERT_EQ(model.textures.size(), 1u);
  LLVertexArray& a = *model.vertexArray;
  TextureBlock::TexCoordRect rect = model.atlas->getTextureRect(model.textures[0]);
  for (uint32_t tri = 0; tri < 16; ++tri) {
    for (int k = 0; k < 3; ++k) {
      int v = static_cast<int>(*a.accI(static_cast<int>(tri * 3 + k)));
      const float* c = a.accC(v);
      const float* uv = a.accT(0, v);
      if (tri < 10) {  // planks: white, coordinates inside the atlas rectangle of the image
        EXPECT_EQ(c[0], 1.0f);
        EXPECT_GE(uv[0], rect.x - 1e-6f);
        EXPECT_LE(uv[0], rect.x + rect.width + 1e-6f);
        EXPECT_GE(uv[1], rect.y - 1e-6f);
        EXPECT_LE(uv[1], rect.y + rect.height + 1e-6f);
      } else if (tri < 14) {  // iron: Kd times Ks, no texture
        EXPECT_FLOAT_EQ(c[0], 0.45f);
        EXPECT_FLOAT_EQ(c[2], 0.5f);
        EXPECT_EQ(uv[0], 0.0f);
      } else {  // glass: "d" made both Kd and Ks translucent, and their product is what is baked
        EXPECT_FLOAT_EQ(c[3], 0.25f);
      }
    }
  }
}

TEST_F(ModelDrawing, MaterialsWithoutTexturesBakeTheProductOfDiffuseAndSpecular) {
  ModelFixtureFolder folder;
  folder.write("red.mtl", "newmtl red\nKd 1 0 0\nKs 0.5 0.5 0.5\nnewmtl plain\nKd 0.2 0.4 0.6\n");
  folder.write("red.obj",
               "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0.5 0.5\n"
               "f 1 2 3\nusemtl red\nf 1/1 2/1 3/1\nusemtl plain\nf 2 4 3\n");
  OrvelModel model(folder.model("red"));
  model.load();
  ASSERT_NE(model.atlas, nullptr);  // an atlas of no textures still builds
  LLVertexArray& a = *model.vertexArray;
  auto colourOf = [&](int index) {
    const float* c = a.accC(static_cast<int>(*a.accI(index)));
    return Vertex<4, float>(c[0], c[1], c[2], c[3]);
  };
  EXPECT_EQ(colourOf(3), (Vertex<4, float>(0.5f, 0, 0, 1)));
  // Corners 2 and 3 of the last face were made by the first face, which lies in no range.
  EXPECT_EQ(colourOf(6), (Vertex<4, float>(0.2f, 0.4f, 0.6f, 1)));
  EXPECT_EQ(colourOf(0), (Vertex<4, float>(1, 1, 1, 1)));
  // Without a diffuse map the texture coordinates collapse to (0, 0).
  EXPECT_EQ(a.accT(0, static_cast<int>(*a.accI(3)))[0], 0.0f);
  model.draw();
  Texture::unbind();
}

TEST_F(ModelDrawing, CacheGivesTheSameModelAsAParse) {
  ModelFixtureFolder folder;
  OrvelModel parsed(folder.model());
  parsed.load();
  for (const char* f : {"cottage.obj", "cottage.mtl", "planks.png"}) folder.remove(f);
  OrvelModel cached(folder.model());
  cached.load();
  ASSERT_NE(cached.vertexArray, nullptr);
  EXPECT_EQ(cached.vertexArray->vertexData, parsed.vertexArray->vertexData);
  EXPECT_EQ(cached.vertexArray->indexData, parsed.vertexArray->indexData);
  ASSERT_NE(cached.atlas, nullptr);
  EXPECT_EQ(cached.atlas->width, parsed.atlas->width);
  EXPECT_EQ(0, std::memcmp(cached.atlas->image_data, parsed.atlas->image_data,
                           static_cast<size_t>(parsed.atlas->width) * parsed.atlas->height * 4));
}

TEST_F(ModelDrawing, ModelDrawsWithItsAtlas) {
  ModelFixtureFolder folder;
  OrvelModel model(folder.model());
  model.load();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  // The window's middle lies 0.178 below the model's mean height, scaled by 1 / 1.6.
  auto pixel = centrePixel([&] {
    glTranslatef(0, 0.178f * 0.625f, 0);
    model.draw();
  });
  Texture::unbind();
  // The window is drawn last, over the wall behind it: the glass colour (0.6, 0.8, 1).
  EXPECT_NEAR(pixel[0], 153, 2);
  EXPECT_NEAR(pixel[1], 204, 2);
  EXPECT_NEAR(pixel[2], 255, 2);

  OrvelModel empty(folder.model("absent"));
  empty.load();
  auto nothing = centrePixel([&] { empty.draw(); });
  EXPECT_EQ(nothing[0], 0);
}

TEST_F(ModelDrawing, AbstractModelBuildsItsListsOnce) {
  OrvelAbstractModel m;
  EXPECT_TRUE(m.geometryChanged);
  centrePixel([&] { m.draw(true, true, true); });
  EXPECT_NE(m.displayLists, 0u);
  EXPECT_FALSE(m.geometryChanged);
  EXPECT_TRUE(glIsList(m.displayLists) && glIsList(m.displayLists + 1) && glIsList(m.displayLists + 2));

  int32_t a = m.addVertex(Vertex<3, float>(-0.5f, -0.5f, 0));
  int32_t b = m.addVertex(Vertex<3, float>(0.5f, -0.5f, 0));
  int32_t c = m.addVertex(Vertex<3, float>(0, 0.5f, 0));
  m.addFace(a, c, b);
  EXPECT_TRUE(m.geometryChanged);
  // Unlit drawing shows the vertex colours: full ambient light and colour-tracking materials.
  const float white[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
  glEnable(GL_COLOR_MATERIAL);
  auto pixel = centrePixel([&] { m.draw(true, false, false); });
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  // The face normal is (p0 - p1) x (p2 - p1), stored at every corner.
  for (const auto& n : m.faces[0].normals) EXPECT_EQ(n, (Vertex<3, float>(0, 0, 1)));
  EXPECT_EQ(m.faces[0].colors[1], (Vertex<4, float>(0.8f, 0.8f, 0.8f, 0.5f)));
  EXPECT_EQ(m.faces[0].texCoords[2], (Vertex<2, float>(-1, -1)));
  EXPECT_GT(pixel[0], 150);

  // A texture added by path is read, kept in memory and uploaded at once.
  ModelFixtureFolder folder;
  int32_t planks = m.addTexture(folder.file("planks.png"));
  EXPECT_EQ(planks, 0);
  Texture* added = m.getTexture(planks);
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added->id, 0u);
  EXPECT_TRUE(added->keepData);
  EXPECT_EQ(added->width, 16);
  m.setFaceTexture(0, planks);
  m.draw(true, false, false);
  m.removeTexture(planks, true);
  EXPECT_EQ(m.faces[0].texture, -1);

  uint32_t lists = m.displayLists;
  m.releaseGLResources();
  EXPECT_EQ(m.displayLists, 0u);
  EXPECT_FALSE(glIsList(lists));
  m.draw(false, false, true);
  m.drawSkeleton();
  EXPECT_NE(m.displayLists, 0u);
}

TEST_F(ModelDrawing, AbstractModelKeepsTheTextureTrackerTrue) {
  auto* red = new unsigned char[4]{255, 0, 0, 255};
  Texture texture(1, 1, red);
  texture.upload();
  Texture other(1, 1);
  other.upload();

  OrvelAbstractModel m;
  for (int i = 0; i < 3; ++i)
    m.addVertex(Vertex<3, float>(static_cast<float>(i), static_cast<float>(i % 2), 0));
  m.addFace(0, 1, 2);
  m.addFace(2, 1, 0);
  m.addTexture(&texture);
  m.setFaceTexture(0, 0);
  auto bound = [] {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<uint32_t>(name);
  };
  // Whatever was bound before the lists were compiled, they bind what each face needs, and the
  // tracker agrees with OpenGL afterwards.
  Texture::unbind();
  for (int round = 0; round < 2; ++round) {
    m.draw(true, false, false);
    EXPECT_EQ(Texture::boundTextureIds[0], bound());
    EXPECT_EQ(bound(), 0u);  // the last face has no texture
    m.setFaceTexture(1, 0);
    m.draw(true, true, false);
    EXPECT_EQ(Texture::boundTextureIds[0], bound());
    EXPECT_EQ(bound(), texture.id);
    m.setFaceTexture(1, -1);
    other.bind();
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  Texture::unbind();
}

TEST_F(ModelDrawing, UntexturedFacesStayUntexturedWhateverIsBound) {
  auto* red = new unsigned char[4]{255, 0, 0, 255};
  Texture texture(1, 1, red);
  texture.upload();
  OrvelAbstractModel m;
  m.addVertex(Vertex<3, float>(-1, -1, 0));
  m.addVertex(Vertex<3, float>(1, -1, 0));
  m.addVertex(Vertex<3, float>(0, 1, 0));
  m.addFace(0, 1, 2);
  m.faces[0].colors[0] = m.faces[0].colors[1] = m.faces[0].colors[2] = Vertex<4, float>(1, 1, 1, 1);

  const float white[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  Texture::unbind();
  centrePixel([&] { m.draw(true, false, false); });  // compiles the lists while nothing is bound
  texture.bind();
  auto pixel = centrePixel([&] { m.draw(true, false, false); });
  EXPECT_EQ(pixel[1], 255) << "the face was drawn with the texture bound before the draw";
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  Texture::unbind();
}

}  // namespace
