// The type table: the codes saves already hold, the class each code builds, how the player
// handles each type's item, and the pictures each type needs from textures.ktl.
#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "MechanismFixture.h"
#include "core/KTLEntity.h"
#include "core/KTLParser.h"
#include "core/KTLStructure.h"
#include "mechanisms/MechanismTypes.h"

using namespace Quillmere;

namespace {

// The class name of the object's dynamic type, without the namespace.
std::string dynamicClassOfMechanism(Mechanism& m) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(m).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(m).name();
  std::free(demangled);
  const std::string prefix = "Quillmere::";
  return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

}  // namespace

// Worlds saved before hold these codes: each must go on building the same class, and the player
// must go on handling its item the same way (only the thrown torch and the cube fly free, and
// neither comes with the other mechanisms).
TEST_F(MechanismTest, SavedCodesBuildTheSameClassesAndItemsBehaveAsBefore) {
  const struct {
    int64_t code;
    const char* className;
    bool freeBody;
    bool given;
  } saved[] = {
      {0, "Lever", false, true},          {1, "Door", false, true},
      {2, "VariableTorch", false, true},  {3, "MovingPlatform", false, true},
      {4, "ThrowableTorch", true, false}, {5, "ArithmeticGate", false, true},
      {6, "LogicGate", false, true},      {7, "TimerMechanism", false, true},
      {8, "ConstantGate", false, true},   {9, "CompanionCube", true, false},
      {10, "HomeBeacon", false, true},    {11, "Balloon", false, true},
      {12, "Lodestone", false, true},     {13, "Propeller", false, true},
      {14, "MountedGrappleGun", false, true}, {15, "SteeringSeat", false, true},
  };
  ASSERT_GE(mechanismTypes().size(), std::size(saved));
  for (const auto& row : saved) {
    const MechanismDescriptor* descriptor = mechanismDescriptor(row.code);
    ASSERT_NE(descriptor, nullptr) << row.className;
    EXPECT_EQ(descriptor->code, row.code);
    EXPECT_STREQ(descriptor->className, row.className);
    EXPECT_EQ(descriptor->isFreeBody(), row.freeBody) << row.className;
    EXPECT_EQ(descriptor->isGiven(), row.given) << row.className;
    Mechanism* placed = place(row.code);
    ASSERT_NE(placed, nullptr) << row.className;
    EXPECT_EQ(dynamicClassOfMechanism(*placed), row.className);
    EXPECT_EQ(placed->type, row.code);
    EXPECT_EQ(placed->isFreeBody(), row.freeBody) << row.className;
    std::unique_ptr<Mechanism> empty(createMechanismOfType(row.code, 0, 0, 0, -1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dynamicClassOfMechanism(*empty), row.className);
    EXPECT_EQ(empty->type, row.code);
  }
}

// Every row stands at its code, names the class the factory builds and answers as the table says,
// so the readers that walk the table (prototypes, icons, help, supply) cover each type once.
TEST_F(MechanismTest, EveryRowStandsAtItsCodeAndBuildsTheClassItNames) {
  const std::vector<MechanismDescriptor>& rows = mechanismTypes();
  for (size_t k = 0; k < rows.size(); ++k) {
    const MechanismDescriptor& row = rows[k];
    EXPECT_EQ(row.code, int64_t(k));
    EXPECT_EQ(mechanismDescriptor(row.code), &row);
    Mechanism* placed = place(row.code, 165 + int64_t(k % 20), 165, 330);
    ASSERT_NE(placed, nullptr) << row.className;
    EXPECT_EQ(dynamicClassOfMechanism(*placed), row.className);
    EXPECT_EQ(placed->type, row.code);
    EXPECT_EQ(placed->isFreeBody(), row.isFreeBody());
  }
  for (int64_t outside : {int64_t(-1), int64_t(rows.size()), int64_t(1) << 40})
    EXPECT_EQ(mechanismDescriptor(outside), nullptr) << outside;
}

// A key missing from textures.ktl draws the type with the blank picture and no message.
TEST(MechanismTypeTable, EveryPictureATypeDrawsWithIsDefinedInTheTextureList) {
  KTLParser parser;
  ASSERT_TRUE(parser.parseFile(std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/textures.ktl"));
  ASSERT_TRUE(parser.root);
  for (const MechanismDescriptor& row : mechanismTypes())
    for (const char* key : row.textureKeys) EXPECT_NE(parser.root->lookup(key), nullptr) << row.className << ": " << key;
}
