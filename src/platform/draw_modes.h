// The names of the drawing modes that the screen and the graphics layer share: write
// modes, line styles, image operations and fonts.
#pragma once

enum WriteMode { WRITE_COPY = 0, WRITE_XOR = 1 };
enum LineStyle { LINE_SOLID = 0, LINE_USER_PATTERN = 4 };
enum PutOperation { PUT_COPY = 0, PUT_XOR = 1, PUT_OR = 2, PUT_AND = 3, PUT_NOT = 4 };
enum FontId { FONT_BITMAP = 0, FONT_STROKED = 2 };
