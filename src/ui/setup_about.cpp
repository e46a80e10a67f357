// The Setup and About menus. Their boxes need the dialogs, which are not built yet.
#include "ui/setup_about.h"

void setup_command(int16_t /*item*/) {}
void about_command(int16_t /*item*/) {}
