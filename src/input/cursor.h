// The 3D cursor that picks points in space with the keyboard.
#pragma once

// Prepares the cursor images at start-up.
void cursor_init();
