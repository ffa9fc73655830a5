// PNG files through libpng, which is opened when the first PNG is read or written (or a run that will
// write them checks for it): a start that writes none does not load it.
#include "host/png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#ifdef TALYX_WITH_PNG
#include <png.h>

#include "host/shared_library.h"
#endif

namespace talyx {

#ifdef TALYX_WITH_PNG
namespace {

// libpng's functions by their names without "png_": png.write_row is png_write_row.
// clang-format off
#define TALYX_PNG_FUNCTIONS(F) \
    F(create_write_struct) \
    F(create_read_struct) \
    F(create_info_struct) \
    F(destroy_write_struct) \
    F(destroy_read_struct) \
    F(set_longjmp_fn) \
    F(longjmp) \
    F(error) \
    F(get_error_ptr) \
    F(init_io) \
    F(set_IHDR) \
    F(write_info) \
    F(write_row) \
    F(write_end) \
    F(read_info) \
    F(set_expand) \
    F(set_strip_16) \
    F(set_strip_alpha) \
    F(set_gray_to_rgb) \
    F(read_update_info) \
    F(get_image_width) \
    F(get_image_height) \
    F(get_rowbytes) \
    F(read_row)
// clang-format on

struct PngLibrary {
// Each slot takes its type from png.h, so calls through the table are checked by the compiler.
// decltype does not evaluate its operand, so no slot makes the program link against libpng.
#define TALYX_PNG_SLOT(name) decltype(&::png_##name) name = nullptr;
    TALYX_PNG_FUNCTIONS(TALYX_PNG_SLOT)
#undef TALYX_PNG_SLOT
};

// The library of the headers the program is built with, as Debian's libpng16-16 installs it.
static_assert(PNG_LIBPNG_VER_MAJOR == 1 && PNG_LIBPNG_VER_MINOR == 6);
constexpr const char* png_library_file = "libpng16.so.16";

PngLibrary png;
bool png_loaded = false;
// Doubles as the mark of a failed attempt: once it holds text, load_png_library gives up at once
// instead of trying again.
std::string png_load_error;

bool load_png_library() {
    if (png_loaded) return true;
    if (!png_load_error.empty()) return false;
    void* library = open_shared_library(png_library_file, png_load_error);
    if (library == nullptr) return false;
    // Filled as a local first, so png is replaced only when every function was found and never
    // holds a partial table.
    PngLibrary table;
#define TALYX_PNG_FIND(name) \
    if (!find_function(library, png_library_file, "png_" #name, table.name, png_load_error)) return false;
    TALYX_PNG_FUNCTIONS(TALYX_PNG_FIND)
#undef TALYX_PNG_FIND
    png = table;
    png_loaded = true;
    return true;
}

// png_jmpbuf of png.h, through the table.
std::jmp_buf& png_jump_buffer(png_structp p) { return *png.set_longjmp_fn(p, std::longjmp, sizeof(std::jmp_buf)); }

// libpng reports its errors through a long jump; these carry the file for the caller's message.
void png_failed(png_structp p, png_const_charp message) {
    // The pointer is the &error that was given to create_write_struct or create_read_struct.
    auto* error = static_cast<std::string*>(png.get_error_ptr(p));
    if (error != nullptr) *error = message;
    // libpng requires that its error function does not return; the jump lands at the setjmp of the
    // call in progress.
    png.longjmp(p, 1);
}
// An empty handler keeps libpng's default one from printing warnings on stderr.
void png_warned(png_structp, png_const_charp) {}

}  // namespace

const char* png_missing() { return load_png_library() ? nullptr : png_load_error.c_str(); }

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    if (!load_png_library()) {
        error = png_load_error;
        return false;
    }
    // The rows are addressed by width and height alone, so the buffer must have exactly this size.
    // The product is formed in size_t so that it does not overflow int. The check comes before
    // fopen, which would already empty an existing file.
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
    png_structp p = png.create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_failed, png_warned);
    png_infop info = p != nullptr ? png.create_info_struct(p) : nullptr;
    bool ok = p != nullptr && info != nullptr;
    // setjmp returns 0 at first; an error in any libpng call below returns here again with another
    // value and takes the else branch. p, info and ok are not changed in between, so they keep
    // their values. Create no object with a destructor in this block: the jump would skip it.
    if (ok && setjmp(png_jump_buffer(p)) == 0) {
        png.init_io(p, out);
        png.set_IHDR(p, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png.write_info(p, info);
        for (int y = 0; y < image.height; ++y)
            png.write_row(p,
                          image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3);
        png.write_end(p, nullptr);
    } else {
        ok = false;
    }
    // Both paths meet here. This frees libpng's structures but not the stream, which is closed
    // separately.
    png.destroy_write_struct(&p, &info);
    // Buffered data is written out by fclose, so a full disk may show only now. An earlier libpng
    // message is kept, since it names the first cause.
    if (std::fclose(out) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "cannot be written";
        // A partly written file is not left behind.
        std::remove(path.c_str());
    }
    return ok;
}

bool read_png_file(const std::string& path, RgbImage& image, std::string& error) {
    if (!load_png_library()) {
        error = png_load_error;
        return false;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    png_structp p = png.create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_failed, png_warned);
    png_infop info = p != nullptr ? png.create_info_struct(p) : nullptr;
    bool ok = p != nullptr && info != nullptr;
    if (ok && setjmp(png_jump_buffer(p)) == 0) {
        png.init_io(p, in);
        png.read_info(p, info);
        // The conversions bring every colour type to 8-bit RGB: palettes and small greys are
        // expanded, 16 bits reduced, alpha dropped, grey tripled. They must be set before
        // read_update_info, which makes get_rowbytes describe the converted rows.
        png.set_expand(p);
        png.set_strip_16(p);
        png.set_strip_alpha(p);
        png.set_gray_to_rgb(p);
        png.read_update_info(p, info);
        image.width = static_cast<int>(png.get_image_width(p, info));
        image.height = static_cast<int>(png.get_image_height(p, info));
        // read_row writes get_rowbytes bytes into each row, so this must equal width * 3 or it
        // would run past the buffer. The side limit bounds the allocation. png.error leaves by the
        // jump, with the new width and height already stored in image.
        if (image.width > 16384 || image.height > 16384 ||
            png.get_rowbytes(p, info) != static_cast<std::size_t>(image.width) * 3)
            png.error(p, "is no RGB image of a size this program reads");
        image.rgb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, 0);
        for (int y = 0; y < image.height; ++y)
            png.read_row(p, image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3,
                         nullptr);
    } else {
        ok = false;
    }
    png.destroy_read_struct(&p, &info, nullptr);
    std::fclose(in);
    return ok;
}

#else

// The three functions stay in such a build and fail with this one message, so callers need no
// condition of their own.
constexpr const char* built_without_png = "built without libpng";

const char* png_missing() { return built_without_png; }

bool write_png_file(const std::string&, const RgbImage&, std::string& error) {
    error = built_without_png;
    return false;
}

bool read_png_file(const std::string&, RgbImage&, std::string& error) {
    error = built_without_png;
    return false;
}

#endif

}  // namespace talyx
