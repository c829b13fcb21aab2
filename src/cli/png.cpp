// encode_png: an RGB picture as a PNG file, by libpng.
#include "density.h"

#include <png.h>

#include <csetjmp>

namespace vqcli {

namespace {

// libpng's sink: appends to the std::string passed as its io pointer.
void append(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::string *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), length);
}

void flush(png_structp) {}

} // namespace

std::string encode_png(const rgb_picture &p, std::string &file)
{
    file.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return "cannot start the PNG encoder (out of memory)";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot start the PNG encoder (out of memory)";
    }
    // libpng reports its errors by longjmp to here; nothing with a
    // destructor is created between this point and the calls that may jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.clear();
        return "the PNG encoder failed";
    }
    png_set_write_fn(png, &file, append, flush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < p.height; r++)
        png_write_row(png, const_cast<png_bytep>(&p.pixels[std::size_t(r) * std::size_t(p.width) * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return "";
}

} // namespace vqcli
