// The Setup and About menus.
#pragma once

#include <cstdint>

void setup_command(int16_t item);
void about_command(int16_t item);
