// Pictures as indexed PNG files with the 16-colour palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height palette indices (row by row) as an 8-bit indexed PNG, through a
// temporary file renamed over path (never through a link there); why names the reason
// of a failure, which leaves path as it was.
bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height, std::string& why);
bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height);
// Writes the screen as it is now.
bool png_write_screen(const std::string& path, std::string& why);
bool png_write_screen(const std::string& path);
// Reads a PNG as palette indices: indexed files directly, RGB files by matching each
// pixel with the palette. False when the file is missing, broken or off-palette.
bool png_read_indexed(const std::string& path, std::vector<uint8_t>& pixels, int& width,
                      int& height);
