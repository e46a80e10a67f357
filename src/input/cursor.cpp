// The 3D cursor. Its images are not made yet, so start-up has nothing to prepare.
#include "input/cursor.h"

void cursor_init() {}
