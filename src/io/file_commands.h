// The File menu: Load, Save and Exit.
#pragma once

#include <cstdint>

void file_command(int16_t item);
