// One key/value pair of a KTL definition file, with the place in the parsed text where its key
// began so that errors about it can name the line.
#pragma once

#include <cstdint>
#include <string>

class KTLEntity {
 public:
  KTLEntity(int32_t position, std::string key) : position(position), key(std::move(key)) {}

  int32_t position;
  std::string key;
  std::string value;
};
