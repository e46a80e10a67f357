// Indexed PNG files through libpng's simplified interface.
#include "files/png_io.h"

#include <png.h>

#include <cstring>

#include "platform/palette.h"
#include "files/safe_file.h"
#include "files/save_target.h"

namespace {

// Far more than any picture of the screen takes.
constexpr size_t PNG_MAX_FILE_BYTES = size_t{64} << 20;

}  // namespace

bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = PALETTE_SIZE;
    uint8_t colormap[PALETTE_SIZE * 3];
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        colormap[3 * i] = palette[i].r;
        colormap[3 * i + 1] = palette[i].g;
        colormap[3 * i + 2] = palette[i].b;
    }
    // The picture is made in memory first, so that the file is written only through a
    // new temporary of the program's own.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    bool ok = png_image_write_get_memory_size(image, size, 0, pixels, width, colormap) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, width, colormap) != 0;
    }
    png_image_free(&image);
    if (!ok) {
        why = "the picture cannot be encoded";
        return false;
    }
    return write_file_replacing(path, bytes.data(), size, why);
}

namespace {

int palette_index(const uint8_t* rgb) {
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        if (palette[i].r == rgb[0] && palette[i].g == rgb[1] && palette[i].b == rgb[2]) return i;
    }
    return -1;
}

}  // namespace

bool png_read_indexed(const std::string& path, std::vector<uint8_t>& pixels, int& width,
                      int& height) {
    // Read whole first, as every file from outside is: a pipe or an endless device at
    // the name is refused instead of waited on.
    std::vector<uint8_t> file;
    std::string why;
    if (!read_regular_file(path, PNG_MAX_FILE_BYTES, file, why)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int index = palette_index(&rgb[3 * i]);
        if (index < 0) return false;
        pixels[i] = static_cast<uint8_t>(index);
    }
    return true;
}
