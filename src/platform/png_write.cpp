// The shorter ways of writing a picture, shared by both PNG encoders.
#include "files/png_io.h"
#include "platform/screen.h"

bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height) {
    std::string why;
    return png_write_indexed(path, pixels, width, height, why);
}

bool png_write_screen(const std::string& path, std::string& why) {
    return png_write_indexed(path, &screen.pixels[0][0], SCREEN_WIDTH, SCREEN_HEIGHT, why);
}

bool png_write_screen(const std::string& path) {
    std::string why;
    return png_write_screen(path, why);
}
