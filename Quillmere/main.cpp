// Entry point of the game. Until the application object exists it only says what it is.
#include <cstdio>

#include "shell/GameInfo.h"

int main(int argc, char** argv) {
  std::printf("%s\n", Quillmere::gameTitle().c_str());
  return 0;
}
