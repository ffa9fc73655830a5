// Compares two PNG images pixel by pixel, leaving out the rectangles given (x,y,w,h), for the window
// test under Xvfb. Exit status 0 when they are equal, 1 when not (the first difference is named), 2
// when one cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "host/png_file.h"

int main(int argc, char** argv) {
    using namespace talyx;
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_compare a.png b.png [x,y,w,h ...]\n");
        return 2;
    }
    RgbImage a, b;
    std::string error;
    for (auto [path, image] : {std::pair{argv[1], &a}, std::pair{argv[2], &b}})
        if (!read_png_file(path, *image, error)) {
            std::fprintf(stderr, "png_compare: %s: %s\n", path, error.c_str());
            return 2;
        }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "png_compare: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> skip;
    for (int i = 3; i < argc; ++i) {
        Rect r{};
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4) skip.push_back(r);
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool skipped = false;
            for (const Rect& r : skip) skipped = skipped || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            const std::size_t at = static_cast<std::size_t>((y * a.width + x) * 3);
            if (!skipped &&
                (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2])) {
                std::fprintf(stderr, "png_compare: the images differ first at (%d, %d)\n", x, y);
                return 1;
            }
        }
    return 0;
}
