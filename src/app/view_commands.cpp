// The Rotate, Model and Parameter menus. They need the render pipeline, which is not
// built yet, so their items change nothing.
#include "app/view_commands.h"

void rotate_command(int16_t /*item*/) {}
void model_command(int16_t /*item*/) {}
void parameter_command(int16_t /*item*/) {}
void movie_maker() {}
