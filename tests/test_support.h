// Helpers shared by the test suites: screen rows as text and a fresh program state.
#pragma once

#include <string>
#include <vector>

// The pixels of columns x0..x1 on rows y0..y1, one string per row: "." for colour 0,
// and the hexadecimal digit of the colour otherwise ("1".."9", "a".."f").
std::vector<std::string> screen_rows(int x0, int y0, int x1, int y1);
std::string screen_row(int y, int x0, int x1);

// Counts pixels of the whole screen that differ from a saved copy.
struct ScreenCopy {
    std::vector<unsigned char> pixels;
};
ScreenCopy copy_screen();
int count_changed_pixels(const ScreenCopy& before);

// Pixels of the rectangle x0..x1, y0..y1 (inclusive) that have the colour.
int count_color(int x0, int y0, int x1, int y1, int color);

// Fills the whole screen (or the rectangle from (x0, y0) to (x1, y1)) with a repeatable
// pattern of all sixteen colours.
void fill_screen_pattern();
void fill_screen_pattern(int x0, int y0, int x1, int y1);
