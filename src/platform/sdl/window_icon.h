// The window's icon: the program's own, drawn and cut at build time (packaging/icons).
#pragma once

// WINDOW_ICON_SIZE x WINDOW_ICON_SIZE pixels, four bytes each: red, green, blue, alpha.
extern const int WINDOW_ICON_SIZE;
extern const unsigned char WINDOW_ICON_RGBA[];
