// PNG files through libpng.
#include "host/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef TALYX_WITH_PNG
#include <png.h>
#endif

namespace talyx {

const char* png_missing() {
#ifdef TALYX_WITH_PNG
    return nullptr;
#else
    return "built without libpng";
#endif
}

#ifdef TALYX_WITH_PNG
namespace {

// libpng reports its errors through a long jump; these carry the file for the caller's message.
void png_failed(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error != nullptr) *error = message;
    png_longjmp(png, 1);
}
void png_warned(png_structp, png_const_charp) {}

}  // namespace

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        error = "the image is empty";
        return false;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_failed, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png,
                          image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "cannot be written";
        std::remove(path.c_str());
    }
    return ok;
}

bool read_png_file(const std::string& path, RgbImage& image, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_failed, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, in);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        if (image.width > 16384 || image.height > 16384 ||
            png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width) * 3)
            png_error(png, "is no RGB image of a size this program reads");
        image.rgb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, 0);
        for (int y = 0; y < image.height; ++y)
            png_read_row(png,
                         image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3,
                         nullptr);
    } else {
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return ok;
}

#else

bool write_png_file(const std::string&, const RgbImage&, std::string& error) {
    error = png_missing();
    return false;
}

bool read_png_file(const std::string&, RgbImage&, std::string& error) {
    error = png_missing();
    return false;
}

#endif

}  // namespace talyx
