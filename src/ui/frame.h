// The colour scheme, the work area, framed boxes, the title bar and the status line.
#pragma once

#include <cstdint>

struct ColorScheme {
    int16_t frame;
    int16_t window;
    int16_t title;
    int16_t status;
    int16_t background;
    int16_t line;
};

// The rectangle left for the scene; all edges inclusive.
struct WorkArea {
    int16_t left;
    int16_t right;
    int16_t top;
    int16_t bottom;
};

enum BoxStyle { BOX_TITLED = 0, BOX_FRAMED = 1, BOX_PLAIN = 2 };

// The title of the program's own title strip and the maker line of the status line.
inline constexpr const char* PROGRAM_TITLE = "Kestrovarinda 2.3";
inline constexpr const char* MAKER_LINE = "(c) 1994 Kestrel Software";

void init_color_scheme();
void draw_box(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* title,
              int16_t style);
void draw_title_bar();
void show_prompt(const char* text);
void show_idle_status();
