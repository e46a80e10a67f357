// The Object menu. The primitives are not built yet, so its items change nothing.
#include "scene/object_commands.h"

void object_command(int16_t /*item*/) {}
