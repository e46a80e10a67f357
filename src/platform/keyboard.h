// The keyboard as the program sees it: a queue of key bytes filled by the backend.
#pragma once

#include <cstdint>

// Blocks until a key byte is waiting and returns it (0 to 255).
int kbd_read();
// True when a key byte is waiting; never blocks. The backend presents the picture.
bool kbd_hit();

// For the backends: append key bytes to the queue.
void kbd_push(uint8_t byte);
void kbd_push_extended(uint8_t scan_code);
bool kbd_queue_empty();
void kbd_reset();
