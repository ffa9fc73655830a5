#pragma once
// PNG files of RGB images (screenshots of the composed screen, and the tests' reference images).
#include <cstdint>
#include <string>
#include <vector>

namespace talyx {

// An image of 8-bit red, green and blue, rows from the top.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// What the build or the system lacks to write PNG files ("built without libpng", "libpng16.so.16 cannot be
// loaded: ..."), or nullptr when it can. libpng is opened by the first call of any of these three.
const char* png_missing();

// Writes the image as a PNG file (replacing one of that name). False with error when it cannot.
bool write_png_file(const std::string& path, const RgbImage& image, std::string& error);
// Reads a PNG file as RGB (a palette, grey or alpha converted; 16-bit reduced).
bool read_png_file(const std::string& path, RgbImage& image, std::string& error);

}  // namespace talyx
