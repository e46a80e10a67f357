// The Setup and About menus: colours, frame size, the About box and the Help box.
#pragma once

#include <cstdint>

#include "ui/about_text.h"

void setup_command(int16_t item);
void about_command(int16_t item);
void about_box();
