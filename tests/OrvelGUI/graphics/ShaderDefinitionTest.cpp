// How the shader component reads its definition file, without compiling anything.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "core/KTLParser.h"
#include "graphics/ShaderProgramComponent.h"

namespace {

using Definitions = std::vector<ShaderProgramComponent::Definition>;

Definitions read(const std::string& text) {
  KTLParser parser(text);
  EXPECT_NE(parser.root, nullptr) << text;
  // A parse failure yields no definitions, so the size assertion fails instead of a null root
  // being dereferenced.
  if (!parser.root) return {};
  // Each stage path gets the "R/" prefix.
  return ShaderProgramComponent::readDefinitions(*parser.root, "R/");
}

}  // namespace

TEST(ShaderDefinitions, PathsVariablesApplyToTheShadersAfterThem) {
  Definitions d = read(R"(
    shaders {
      shader { name = "early"; vertexShader = "$s/a.vertex"; fragmentShader = "$s/a.fragment"; }
      paths { s = First; t = Other; }
      shader { name = "middle"; vertexShader = "$s/b.vertex"; fragmentShader = "$t/b.fragment"; }
      paths { s = Second; }
      shader { name = "late"; vertexShader = "$s/c.vertex"; fragmentShader = "$t/c.fragment";
               geometryShader = "$s/c.geometry"; }
      unrelated { name = x; }
    })");
  // The "unrelated" block is skipped, so only the three shader blocks count.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].name, "early");
  // "early" comes before any paths block, so "$s" stays literal.
  EXPECT_EQ(d[0].vertexPath, "R/$s/a.vertex");
  // A stage that is not given stays empty and gets no prefix.
  EXPECT_EQ(d[0].geometryPath, "");
  EXPECT_EQ(d[1].vertexPath, "R/First/b.vertex");
  EXPECT_EQ(d[1].fragmentPath, "R/Other/b.fragment");
  EXPECT_EQ(d[2].vertexPath, "R/Second/c.vertex");
  // The second paths block replaces the whole variable set: s becomes Second and t is no longer
  // defined, so "$t" stays literal.
  EXPECT_EQ(d[2].fragmentPath, "R/$t/c.fragment");
  EXPECT_EQ(d[2].geometryPath, "R/Second/c.geometry");
}

TEST(ShaderDefinitions, NamesAndKeysIgnoreCaseAndBlanksAndTheLastKeyCounts) {
  Definitions d = read(R"(
    shaders {
      PATHS { dir = S; }
      Shader {
        VERTEXSHADER = "$dir/v1";
        vertex shader = "$dir/v2";
        FragmentShader = "$dir/f";
        name = "Keeps Its Blanks";
      }
      shader { vertexShader = v; fragmentShader = f; }
    })");
  ASSERT_EQ(d.size(), 2u);
  // "vertex shader" with a blank matches the same key as "VERTEXSHADER", and the later value, v2,
  // wins.
  EXPECT_EQ(d[0].vertexPath, "R/S/v2");
  EXPECT_EQ(d[0].fragmentPath, "R/S/f");
  // Values keep their case and blanks; only keys and block names are matched loosely.
  EXPECT_EQ(d[0].name, "Keeps Its Blanks");
  // A shader without a name is still kept, with an empty name.
  EXPECT_EQ(d[1].name, "");
}

TEST(ShaderDefinitions, DefaultVariableTypesAndValues) {
  Definitions d;
  PrinterCapture errors(errorPrinter);
  d = read(R"(
    shaders {
      shader {
        name = s; vertexShader = v; fragmentShader = f;
        defaultVariable { name = a; type = int; value = 2.9; }
        defaultVariable { name = b; type = float; value = 0.5; }
        defaultVariable { name = c; type = f; value = -1.25; }
        defaultVariable { name = d; type = Float; value = 3.7; }
        defaultVariable { name = e; type = vec3; value = -2.6; }
        defaultVariable { name = first; name = second; type = i; value = 4; }
        defaultVariable { name = noValue; type = i; }
        defaultVariable { name = wordy; type = i; value = lots; }
        DEFAULTVARIABLE { name = upper; type = f; value = 1; }
        other { name = ignored; type = i; value = 1; }
      }
    })");
  ASSERT_EQ(d.size(), 1u);
  const std::vector<DefaultVariable>& v = d[0].defaultVariables;
  // Of ten blocks, "noValue" and "wordy" are dropped with errors and "other" is ignored. That
  // leaves seven: a, b, c, d, e, first and upper.
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[0].name, "a");
  EXPECT_EQ(v[0].kind, DefaultVariable::Int);
  // Int values drop the fraction: 2.9 becomes 2, and 3.7 at 341 becomes 3.
  EXPECT_EQ(v[0].values[0].i, 2);
  EXPECT_EQ(v[1].kind, DefaultVariable::Float);
  EXPECT_FLOAT_EQ(v[1].values[0].f, 0.5f);
  EXPECT_EQ(v[2].kind, DefaultVariable::Float);
  EXPECT_FLOAT_EQ(v[2].values[0].f, -1.25f);
  // Type names other than the four listed count as integers.
  EXPECT_EQ(v[3].kind, DefaultVariable::Int);
  EXPECT_EQ(v[3].values[0].i, 3);
  EXPECT_EQ(v[4].kind, DefaultVariable::Int);
  // -2.6 becomes -2, so the fraction is cut toward zero.
  EXPECT_EQ(v[4].values[0].i, -2);
  // For a repeated name inside a defaultVariable the first one counts, unlike repeated keys in a
  // shader block.
  EXPECT_EQ(v[5].name, "first");
  EXPECT_EQ(v[6].name, "upper");
  EXPECT_TRUE(errors.contains("A defaultVariable needs \"name\", \"type\" and \"value\""));
  EXPECT_TRUE(errors.contains("has a value that is not a number"));
}
