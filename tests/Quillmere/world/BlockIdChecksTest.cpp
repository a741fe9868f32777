#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "world/BlockTypes.h"

namespace fs = std::filesystem;
using namespace Quillmere;

// A block added after the coverings (id 11, blockTypeCount 12) leaves the torch and the rail below
// blockTypeCount, so from then on a check written as "id < blockTypeCount" lets a torch into a
// cell, onto a construction or through a saved chunk. Today both coverings lie past the last block
// and such a check works by accident of numbering; no run of today's tables can tell it from
// isBlockId. So the game's sources are read: apart from the tables themselves, no code names a
// table's size, and every kind check goes through isBlockId and isCoveringId (idSpaceSize bounds a
// walk over all ids).
TEST(BlockIdChecks, NoGameCodeOutsideTheTablesNamesATableSize) {
  const fs::path game = fs::path(ORVEL_TEST_SOURCE_DIR) / "Quillmere";
  const fs::path tables = game / "world" / "BlockTypes";
  const std::regex tableSize("\\b(blockTypeCount|coveringTypeCount)\\b");
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    ++files;
    if (fs::path(p).replace_extension() == tables) continue;
    std::ifstream in(p);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (std::regex_search(line, tableSize))
        ADD_FAILURE() << fs::relative(p, game).string() << ":" << number << " names a table size; ask "
                      << "isBlockId or isCoveringId (idSpaceSize bounds a walk over all ids): " << line;
    }
  }
  EXPECT_GT(files, 100u) << "the game's sources are where the test looks for them";
}
