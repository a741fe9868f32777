// Writes 8-bit RGBA pictures as PNG files for the resource generators.
// Rows are given top row first, the order in which a PNG file stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// `pixels` holds width x height x 4 bytes, R G B A, top row first.
// Returns false (after printing why on standard error) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels);

}  // namespace tools
